#include "datapage.h"

#include "cancelkey.h"
#include "cavesession.h"
#include "cavestationmenu.h"
#include "emptystate.h"
#include "excelexport.h"
#include "liveregion.h"
#include "myhomepage.h"
#include "myhomepagestate.h"
#include "planprofileexport.h"
#include "recentdownloadsmenu.h"
#include "sectionlistmodel.h"
#include "sectionlistview.h"
#include "sectionview.h"
#include "text.h"
#include "theme.h"
#include "toolbar.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>

#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vexo {

DataPage::DataPage(MyHomePageState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state) {
    auto* bar = new ToolBar(this);
    m_progress = new QLabel(bar);
    m_progress->setTextFormat(Qt::PlainText);
    QPalette secondary = m_progress->palette();
    secondary.setColor(QPalette::WindowText, Theme::textSecondary);
    m_progress->setPalette(secondary);
    m_progress->hide();
    bar->layout()->addWidget(m_progress);
    // Beside the progress while a download runs; Esc does the same from anywhere in the window.
    m_cancel = new QToolButton(bar);
    m_cancel->setText(QStringLiteral("Cancel download"));
    m_cancel->setAccessibleName(m_cancel->text());
    m_cancel->setToolTip(QStringLiteral("Cancel download (Esc)"));
    m_cancel->setCursor(Qt::PointingHandCursor);
    m_cancel->setFocusPolicy(Qt::StrongFocus);
    m_cancel->hide();
    bar->layout()->addWidget(m_cancel);
    m_cancelKey = new CancelKey(m_state, this);
    connect(m_cancel, &QToolButton::clicked, this, [this] { m_state.onCancelUnderWay(); });
    m_backKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_backKey->setContext(Qt::WidgetWithChildrenShortcut);
    m_backKey->setEnabled(false);
    connect(m_backKey, &QShortcut::activated, this, &DataPage::showList);
    // What of the list to show, at the start of the toolbar where it takes no height of the
    // cards' (a download's progress takes its place).
    m_filter = new QLineEdit(bar);
    m_filter->setPlaceholderText(QStringLiteral("Filter sections"));
    m_filter->setAccessibleName(QStringLiteral("Filter sections"));
    m_filter->setToolTip(QStringLiteral(
        "Shows the sections whose name or date (yyyy-MM-dd) holds every word typed; \"in\" or "
        "\"out\" for the direction"));
    m_filter->setClearButtonEnabled(true);
    m_filter->setMinimumWidth(120);
    m_filter->setMaximumWidth(320);
    m_filter->hide();
    m_filter->installEventFilter(this);
    bar->layout()->addWidget(m_filter);
    m_count = new QLabel(bar);
    m_count->setTextFormat(Qt::PlainText);
    QPalette countText = m_count->palette();
    countText.setColor(QPalette::WindowText, Theme::textSecondary);
    m_count->setPalette(countText);
    m_count->hide();
    bar->layout()->addWidget(m_count);
    bar->layout()->addStretch(1);
    m_open = bar->addIconButton(MaterialIcon::FolderOpen, QStringLiteral("Open DMP"),
                                QKeySequence::Open);
    m_recent = bar->addIconButton(MaterialIcon::History, QStringLiteral("Recent downloads"));
    m_recent->setPopupMode(QToolButton::InstantPopup);
    m_recent->setMenu(new RecentDownloadsMenu(m_state, m_recent));
    m_read = bar->addIconButton(MaterialIcon::Refresh, QStringLiteral("Read Data from Device"));
    m_save = bar->addIconButton(MaterialIcon::Save, QStringLiteral("Save as DMP"));
    m_export = bar->addIconButton(MaterialIcon::SaveAlt, QStringLiteral("Export as XLS"));
    m_surveyExport =
        bar->addIconButton(MaterialIcon::Map, QStringLiteral("Export for survey software"));
    m_surveyExport->setPopupMode(QToolButton::InstantPopup);
    auto* formats = new QMenu(m_surveyExport);
    const std::pair<const char*, SurveyFormat> entries[] = {
        {"Survex (.svx)", SurveyFormat::Survex},
        {"Therion (.th + .thconfig)", SurveyFormat::Therion},
        {"CSV (.csv)", SurveyFormat::Csv},
        {"Compass (.dat + .mak)", SurveyFormat::Compass}};
    for (const auto& [text, format] : entries)
        connect(formats->addAction(QString::fromLatin1(text)), &QAction::triggered, this,
                [this, format] { m_state.launch(m_state.onExportSurvey(format)); });
    formats->addSeparator();
    formats->addMenu(makePlanProfileMenu(formats, [this](PrintOptions options) {
        m_state.launch(exportPlanProfile(m_state, m_state.sectionList, options));
    }));
    formats->addSeparator();
    connect(formats->addAction(QStringLiteral("Declination\u2026")), &QAction::triggered, this,
            &DataPage::askDeclination);
    m_surveyExport->setMenu(formats);
    m_addToCave = bar->addIconButton(MaterialIcon::LibraryAdd, QStringLiteral("Add to cave"));
    connect(m_addToCave, &QToolButton::clicked, this, &DataPage::addToCave);
    m_caveStations = new CaveStationMenu(m_state, this);
    connect(m_open, &QToolButton::clicked, this, [this] { m_state.launch(m_state.onOpenDMP()); });
    // The handlers start the operation and return; the page does not wait for it.
    connect(m_read, &QToolButton::clicked, this, [this] { m_state.onReadData(); });
    connect(m_save, &QToolButton::clicked, this, [this] { m_state.launch(m_state.onSaveDMP()); });
    connect(m_export, &QToolButton::clicked, this,
            [this] { m_state.launch(m_state.onExportXLS()); });
    // As often as the window repaints; the total is not known in advance.
    m_progressTimer.setInterval(MyHomePage::frameMs);
    connect(&m_progressTimer, &QTimer::timeout, this, &DataPage::showProgress);

    m_notice = new QLabel(this);
    // A file name or a message from the instrument is text, never markup.
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    m_notice->setContentsMargins(16, 8, 16, 8);
    m_notice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_notice->hide();

    m_model = new SectionListModel(m_state.sectionList, m_state.sectionIsNew, this);
    m_list = new SectionListView(this);
    m_list->setSections(m_model);
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_list->setFilterText(text);
        showCount();
    });
    // At once, not at the next repaint: a notice shown first may paint the list.
    connect(&m_state, &MyHomePageState::sectionsChanged, this, &DataPage::syncSections);
    connect(m_list, &SectionListView::activated, this, [this](const QModelIndex& index) {
        showSection(static_cast<std::size_t>(m_list->sectionRow(index)));
    });
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_list);
    m_empty = new EmptyState(state, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_notice);
    layout->addWidget(m_stack, 1);
    layout->addWidget(m_empty, 1);
}

void DataPage::askDeclination() {
    const auto& current = m_state.surveyDeclination;
    bool accepted = false;
    const QString text = QInputDialog::getText(
        this, QStringLiteral("Declination"),
        QStringLiteral("Magnetic declination for the survey exports, in degrees, east "
                       "positive.\nLeave it empty when it is not known."),
        QLineEdit::Normal, current ? QString::fromStdString(formatNumber(*current)) : QString(),
        &accepted);
    // Cancelling also returns an empty string, so the flag is what tells it from an entry left
    // empty on purpose. The latter is passed on, the former leaves the state alone.
    if (accepted)
        m_state.onDeclinationEntered(text);
}

void DataPage::addToCave() {
    // Where the bytes came from: the opened file, or the download and its instrument.
    cave::DumpOrigin origin;
    if (!m_state.openedDump.isEmpty()) {
        origin.fileName = QFileInfo(m_state.openedDump).fileName().toStdString();
    } else {
        origin.downloadedAt = m_state.downloadedAt;
        origin.serialNumber = m_state.usbSerialNumber().toStdString();
    }
    m_state.launch(m_state.cave().onAddDump(m_state.dumpToSave(), std::move(origin)));
}

QMenu* DataPage::sectionStationMenu(std::size_t station) {
    const QString survey =
        m_sectionView ? m_state.cave().surveyOf(m_sectionView->section()) : QString();
    if (survey.isEmpty()) {
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(m_state.cave().isOpen()
                            ? QStringLiteral("Not in the open cave: add it with \"Add to cave\"")
                            : QStringLiteral("No cave is open: \"Add to cave\" makes or opens one"))
            ->setEnabled(false);
        return menu;
    }
    return m_caveStations->menu(survey + u'.' + QString::number(station));
}

void DataPage::refreshFromState() {
    const bool idle = !m_state.busy;
    m_open->setEnabled(idle);
    // Without the instrument there is nothing to read from: the tooltip says so.
    m_read->setEnabled(idle && m_state.isConnected);
    const QString readTip = m_state.isConnected
                                ? QStringLiteral("Read Data from Device")
                                : QStringLiteral("Read Data from Device: no Vexo detected. Connect "
                                                 "the Vexo to your computer");
    if (m_read->toolTip() != readTip)
        m_read->setToolTip(readTip);
    m_recent->setEnabled(idle);
    // Nothing to save or export until a dump is shown: an empty file must not replace a good one.
    const bool hasSections = !m_state.sectionList.sections.empty();
    const bool canSave = hasSections && !m_state.dumpToSave().empty();
    const auto setTip = [](QToolButton* button, bool possible, const QString& action) {
        const QString tip = possible ? action : action + QStringLiteral(": nothing to save yet");
        if (button->toolTip() != tip)
            button->setToolTip(tip);
    };
    setTip(m_save, canSave, QStringLiteral("Save as DMP"));
    setTip(m_export, hasSections, QStringLiteral("Export as XLS"));
    setTip(m_surveyExport, hasSections, QStringLiteral("Export for survey software"));
    m_save->setEnabled(idle && canSave);
    const QString addTip = canSave ? QStringLiteral("Add to cave")
                                   : QStringLiteral("Add to cave: no section is shown");
    if (m_addToCave->toolTip() != addTip)
        m_addToCave->setToolTip(addTip);
    m_addToCave->setEnabled(idle && canSave);
    m_export->setEnabled(idle && hasSections);
    // A download is under way while its echo is the console's last line (from here or from
    // the CLI tab): the channel adds nothing else until the answer is complete.
    const bool downloadStarted = m_state.busy && !m_state.consoleLines.isEmpty() &&
                                 m_state.consoleLines.back() == QLatin1String("getdata");
    if ((downloadStarted || (m_state.busy && m_state.exportProgress)) &&
        !m_progressTimer.isActive()) {
        m_downloadClock.start();
        m_progressTimer.start();
    }
    showProgress();
    m_surveyExport->setEnabled(idle && hasSections);
    if (m_notice->text() != m_state.dataNotice) {
        m_notice->setText(m_state.dataNotice);
        announceText(m_notice, m_state.dataNotice);
    }
    m_notice->setVisible(!m_state.dataNotice.isEmpty());
    syncSections();
    // The ways to a survey take the list's place while it has nothing to show. The list gets
    // its size at once, so that its first frame and its scroll range are drawn at that size.
    const bool nothingShown = m_state.sectionList.sections.empty();
    const bool swapped = m_stack->isVisibleTo(this) == nothingShown;
    m_stack->setVisible(!nothingShown);
    m_empty->setVisible(nothingShown);
    if (swapped)
        layout()->activate();
    m_empty->refreshFromState();
    m_list->settle();
}

void DataPage::syncSections() {
    const std::size_t kept = m_model->sync();
    showCount();
    // The section in detail belongs to the list being replaced.
    if (m_sectionView && m_shownSection >= kept)
        showList();
    // Another list altogether starts at its top, also when the one left was scrolled.
    if (kept == 0)
        m_list->scrollToTop();
}

void DataPage::showProgress() {
    // Any command's answer can be stopped the same way as a download's, and so can an export.
    const bool exporting = m_state.exportProgress.has_value();
    const bool cancellable = m_state.cancellable() || exporting;
    const QString cancelText = exporting ? QStringLiteral("Cancel export")
                               : m_state.downloading() || m_state.waitingForDownload()
                                   ? QStringLiteral("Cancel download")
                                   : QStringLiteral("Cancel");
    if (m_cancel->text() != cancelText) {
        m_cancel->setText(cancelText);
        m_cancel->setAccessibleName(cancelText);
        m_cancel->setToolTip(cancelText + QStringLiteral(" (Esc)"));
    }
    if (m_cancel->isHidden() == cancellable)
        m_cancel->setVisible(cancellable);
    // One owner of Esc at a time: two would cancel each other out.
    m_cancelKey->refreshFromState();
    m_backKey->setEnabled(m_sectionView && !cancellable);
    const bool progress = m_state.busy && m_progressTimer.isActive();
    // The filter and the count go with the list they are about.
    const bool listShown = !m_sectionView && !m_state.sectionList.sections.empty() && !progress;
    if (m_filter->isHidden() == listShown) {
        m_filter->setVisible(listShown);
        m_count->setVisible(listShown);
    }
    if (!progress) {
        m_progressTimer.stop();
        m_progress->hide();
        return;
    }
    // A download started while a PDF is written shows its own progress.
    const auto& now = m_state.exportProgress;
    if (now && now->writing && !m_state.downloading()) {
        const std::size_t done = now->done;
        m_progress->setText(done < now->total
                                ? QStringLiteral("Exporting %1 %2 of %3")
                                      .arg(now->counted, QLocale().toString(qulonglong(done + 1)),
                                           QLocale().toString(qulonglong(now->total)))
                                : QStringLiteral("Writing the ") + now->document);
        m_progress->show();
        return;
    }
    const auto received = static_cast<qint64>(m_state.transferBuffer.size());
    const double seconds = std::max<qint64>(m_downloadClock.elapsed(), 1) / 1000.0;
    const QLocale locale;
    m_progress->setText(QStringLiteral("Received %1 (%2/s)")
                            .arg(locale.formattedDataSize(received, 1, QLocale::DataSizeSIFormat),
                                 locale.formattedDataSize(static_cast<qint64>(received / seconds),
                                                          1, QLocale::DataSizeSIFormat)));
    m_progress->show();
}

bool DataPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_filter && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter) &&
            m_list->model()->rowCount() > 0) {
            if (!m_list->currentIndex().isValid())
                m_list->setCurrentIndex(m_list->model()->index(0, 0));
            m_list->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DataPage::showCount() {
    const QLocale locale;
    const int all = m_model->rowCount();
    const QString sections = all == 1 ? QStringLiteral("section") : QStringLiteral("sections");
    const QString text = m_filter->text().trimmed().isEmpty()
                             ? QStringLiteral("%1 %2").arg(locale.toString(all), sections)
                             : QStringLiteral("%1 of %2 %3")
                                   .arg(locale.toString(m_list->model()->rowCount()),
                                        locale.toString(all), sections);
    if (m_count->text() != text)
        m_count->setText(text);
}

void DataPage::showSection(std::size_t index) {
    if (index >= m_state.sectionList.sections.size())
        return;
    if (!m_sectionView)
        m_listScroll = m_list->verticalScrollBar()->value();
    else
        m_splitters = m_sectionView->splitterPositions();
    delete m_sectionView;
    m_shownSection = index;
    m_sectionView = new SectionView(m_state.sectionList.sections[index], m_stack, m_splitters);
    // The page's Esc answers for the whole page, the view inside it included.
    m_sectionView->escapeShortcut()->setEnabled(false);
    connect(m_sectionView, &SectionView::backRequested, this, &DataPage::showList);
    connect(m_sectionView, &SectionView::exportRequested, this, [this](PrintOptions options) {
        m_state.launch(
            exportPlanProfile(m_state, SectionList{{m_sectionView->section()}}, options));
    });
    connect(
        m_sectionView, &SectionView::stationMenuRequested, this,
        [this](std::size_t station, const QPoint& at) { sectionStationMenu(station)->popup(at); });
    m_stack->addWidget(m_sectionView);
    m_stack->setCurrentWidget(m_sectionView);
    m_sectionView->backButton()->setFocus();
    showProgress();
}

void DataPage::showList() {
    if (!m_sectionView)
        return;
    m_stack->setCurrentWidget(m_list);
    m_splitters = m_sectionView->splitterPositions();
    m_sectionView->deleteLater();
    m_sectionView = nullptr;
    m_backKey->setEnabled(false);
    m_list->setCurrentRow(static_cast<int>(m_shownSection));
    m_list->verticalScrollBar()->setValue(m_listScroll);
    m_list->setFocus();
    showProgress();
}

} // namespace vexo
