#include "myhomepage.h"

#include "cavepage.h"
#include "cavesession.h"
#include "clipage.h"
#include "datapage.h"
#include "emptystate.h"
#include "liveregion.h"
#include "myhomepagestate.h"
#include "qtsavedialog.h"
#include "recentdownloadsmenu.h"
#include "settingspage.h"
#include "simulatedrun.h"
#include "snackbar.h"
#include "suggestingsavedialog.h"
#include "theme.h"
#include "titlebar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace vexo {

namespace {

// %1: the app bar's colour, which the tabs share; %2: the text of the tabs not selected.
const char* const tabStyle = R"(
QTabBar { background: %1; }
QTabBar::tab {
    color: %2; background: %1; border: none;
    border-bottom: 2px solid %1; padding: 12px 16px; font-size: 14px; font-weight: 600;
}
QTabBar::tab:selected { color: white; border-bottom: 2px solid white; }
QTabBar::tab:hover:!selected { color: white; }
)";
// Added while the tab bar has the keyboard focus: a white ring around the selected tab.
const char* const focusedTabStyle = R"(
QTabBar::tab:selected { border: 2px solid white; border-radius: 4px; }
)";

QString tabStyleSheet() {
    return QString::fromLatin1(tabStyle).arg(Theme::primaryDark.name(),
                                             Theme::onPrimaryMuted.name());
}

// The app bar's shadow, laid over the top edge of the body.
class HeaderShadow final : public QWidget {
public:
    explicit HeaderShadow(QWidget* parent)
        : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedHeight(6);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QLinearGradient fade(0, 0, 0, height());
        fade.setColorAt(0, QColor(0, 0, 0, 50));
        fade.setColorAt(1, QColor(0, 0, 0, 0));
        painter.fillRect(rect(), fade);
    }
};

// Names what the Data page shows, the opened file or the download by its time of day, before
// the application's name; the name alone while nothing is shown.
QString windowTitleFor(const MyHomePageState& state, const QString& name) {
    const QString dash = QStringLiteral(" \u2014 ");
    const QString title = isSimulatedRun() ? name + dash + QStringLiteral("simulated Vexo") : name;
    if (state.sectionList.sections.empty())
        return title;
    if (!state.openedDump.isEmpty())
        return state.openedDump + dash + title;
    if (const auto& at = state.downloadedAt)
        return QString::asprintf("Download %02d:%02d", at->hour, at->minute) + dash + title;
    return title;
}

// Shown over the body while files are dragged over the window: where to drop, or why a drop
// would open nothing.
class DropOverlay final : public QLabel {
public:
    explicit DropOverlay(QWidget* parent)
        : QLabel(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAlignment(Qt::AlignCenter);
        setWordWrap(true);
        setMargin(24);
        QFont bigger = font();
        bigger.setPixelSize(Theme::titleTextPixels);
        setFont(bigger);
        QPalette text = palette();
        text.setColor(QPalette::WindowText, Theme::primaryDarker);
        setPalette(text);
        hide();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        QColor wash = Theme::primaryLight;
        wash.setAlpha(220);
        painter.fillRect(rect(), wash);
        painter.setPen(QPen(Theme::primaryDark, 3, Qt::DashLine));
        painter.drawRoundedRect(QRectF(rect()).adjusted(12, 12, -12, -12), 8, 8);
        painter.end();
        QLabel::paintEvent(event);
    }
};

} // namespace

MyHomePage::MyHomePage(std::unique_ptr<SerialBackend> serial, std::unique_ptr<Clock> clock,
                       std::unique_ptr<SaveDialog> saveDialog, QWidget* parent)
    : QWidget(parent) {
    if (!saveDialog)
        saveDialog = std::make_unique<QtSaveDialog>(this);
    // Asked only once the state exists.
    saveDialog = std::make_unique<SuggestingSaveDialog>(
        std::move(saveDialog), [this] { return suggestedSaveName(*m_state); });
    m_state = std::make_unique<MyHomePageState>(std::move(serial), std::move(clock),
                                                std::move(saveDialog));
    setWindowTitle(windowTitleFor(*m_state, title));
    fitToScreen();

    m_repaintTimer.setSingleShot(true);
    connect(&m_repaintTimer, &QTimer::timeout, this, &MyHomePage::updateFromState);
    connect(m_state.get(), &MyHomePageState::refreshRequested, this, &MyHomePage::scheduleRepaint);

    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("header"));
    m_header->setAttribute(Qt::WA_StyledBackground);
    m_header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_header->setStyleSheet(
        QStringLiteral("#header { background: %1; }").arg(Theme::primaryDark.name()));
    m_titleBar = new TitleBar(title, m_header);
    auto* headerLayout = new QVBoxLayout(m_header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(0);
    headerLayout->addWidget(m_titleBar);

    // Without the instrument: the request to connect it, and a way to work on saved dumps.
    m_notConnectedArea = new EmptyState(*m_state, this);
    m_notConnected = m_notConnectedArea->connectRequest();
    m_openSaved = m_notConnectedArea->openButton();
    // The key belongs here only while the Data toolbar, which has it too, is gone: two visible
    // owners would cancel each other out.
    m_openSaved->setShortcut(QKeySequence::Open);
    m_recentDownloads = m_notConnectedArea->recentButton();
    m_notConnectedNotice = new QLabel(m_notConnectedArea);
    m_notConnectedNotice->setTextFormat(Qt::PlainText);
    m_notConnectedNotice->setAlignment(Qt::AlignCenter);
    m_notConnectedNotice->setWordWrap(true);
    m_notConnectedNotice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_notConnectedArea->addLine(m_notConnectedNotice);
    m_openCave = new QPushButton(QStringLiteral("Open cave…"), m_notConnectedArea);
    m_openCave->setAccessibleName(QStringLiteral("Open cave…"));
    m_notConnectedArea->addLine(m_openCave);
    connect(m_openCave, &QPushButton::clicked, this,
            [this] { m_state->launch(m_state->cave().onOpenCave()); });
    // A cave opened from the start, where no tab is shown yet, is shown on its tab.
    connect(&m_state->cave(), &CaveSession::opened, this, [this] {
        if (m_tabBar)
            return;
        updateFromState();
        m_tabBar->setCurrentIndex(m_tabBar->count() - 1);
    });
    setAcceptDrops(true);
    m_dropOverlay = new DropOverlay(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_notConnectedArea, 1);

    m_headerShadow = new HeaderShadow(this);
    m_header->installEventFilter(this);

    m_snackbar = new Snackbar(this);
    connect(m_state.get(), &MyHomePageState::notice, m_snackbar, &Snackbar::showMessage);

    // The usual keys of tabbed desktop applications, forwards and back, wrapping around.
    const std::pair<QKeySequence, int> tabKeys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1},
    };
    for (const auto& [keys, step] : tabKeys)
        connect(new QShortcut(keys, this), &QShortcut::activated, this,
                [this, step = step] { stepTab(step); });

    m_openShortcut = new QShortcut(QKeySequence::Open, this);
    m_openShortcut->setEnabled(false);
    connect(m_openShortcut, &QShortcut::activated, this, &MyHomePage::openFromAnyTab);
    // A control that Tab reaches inside a scrolled page is scrolled into view, also when
    // the focus wraps round from the other end of the window.
    qApp->installEventFilter(this);

    // The start-up hook runs before the first drawing: the port is settled by then and the
    // name query, if any, is under way.
    m_state->initState();
    updateFromState();
}

MyHomePage::~MyHomePage() {
    m_repaintTimer.stop();
    qApp->removeEventFilter(this);
    disconnect(m_state.get(), nullptr, this, nullptr);
    // The pages refer to the state, which goes before the child widgets would.
    dropTabs();
}

bool MyHomePage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        auto* widget = static_cast<QWidget*>(watched);
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) &&
            widget->window() == this)
            for (QWidget* up = widget->parentWidget(); up && up != this; up = up->parentWidget())
                if (auto* area = qobject_cast<QScrollArea*>(up)) {
                    area->ensureWidgetVisible(widget);
                    break;
                }
    }
    if (watched == m_tabBar &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        QString style = tabStyleSheet();
        if (event->type() == QEvent::FocusIn)
            style += QString::fromLatin1(focusedTabStyle);
        m_tabBar->setStyleSheet(style);
    }
    if (watched == m_header && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        m_headerShadow->setGeometry(0, m_header->geometry().bottom() + 1, width(),
                                    m_headerShadow->height());
        m_headerShadow->raise();
    }
    return QWidget::eventFilter(watched, event);
}

void MyHomePage::fitToScreen() {
    // The free area excludes panels but not the window's own frame; leave room for that.
    const QSize frame(16, 48);
    const QSize available = screen()->availableGeometry().size() - frame;
    setMinimumSize(minimumWindowSize.boundedTo(available));
    resize(preferredWindowSize.boundedTo(available).expandedTo(minimumSize()));
}

void MyHomePage::scheduleRepaint() {
    // When an exchange starts, its controls are disabled at once: a second click within the
    // frame must not find them enabled; when it ends they are back before its outcome is told.
    if (m_state->busy != m_drawnBusy && m_state->isConnected && m_tabBar) {
        updateFromState();
        return;
    }
    if (m_repaintTimer.isActive())
        return;
    const qint64 since = m_sinceRepaint.isValid() ? m_sinceRepaint.elapsed() : frameMs;
    m_repaintTimer.start(static_cast<int>(std::max<qint64>(0, frameMs - since)));
}

void MyHomePage::closeEvent(QCloseEvent* event) {
    if (!m_state->downloading()) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    if (!m_askingToClose)
        m_state->launch(askToStopDownload());
}

QCoro::Task<> MyHomePage::askToStopDownload() {
    m_askingToClose = true;
    QPointer<MyHomePage> self(this);
    const bool stop = co_await m_state->files().dialog().confirm(
        QStringLiteral("Close Vexo Link"),
        QStringLiteral("A download is under way. Stop it and keep what arrived?"),
        QStringLiteral("Stop and keep"));
    if (!self)
        co_return;
    m_askingToClose = false;
    if (!stop)
        co_return;
    m_closeWhenDownloadEnds = true;
    m_state->onCancelDownload();
    // It may have ended while the question was open.
    scheduleRepaint();
}

void MyHomePage::updateFromState() {
    if (m_closeWhenDownloadEnds && !m_state->downloading()) {
        m_closeWhenDownloadEnds = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
    m_repaintTimer.stop();
    m_sinceRepaint.start();
    ++m_repaints;
    m_drawnBusy = m_state->busy;
    m_titleBar->refreshFromState(*m_state);
    if (const QString shown = windowTitleFor(*m_state, title); windowTitle() != shown)
        setWindowTitle(shown);
    const bool withInstrument = m_state->isConnected;
    // Sections shown (downloaded before the instrument went, or opened) stay on the Data tab.
    const bool somethingShown = !m_state->openedDump.isEmpty() ||
                                !m_state->sectionList.sections.empty() || m_state->cave().isOpen();
    if (!withInstrument && !somethingShown) {
        hideTabs();
        m_notConnectedArea->show();
        m_notConnectedArea->refreshFromState();
        if (m_notConnectedNotice->text() != m_state->dataNotice) {
            m_notConnectedNotice->setText(m_state->dataNotice);
            announceText(m_notConnectedNotice, m_state->dataNotice);
        }
        m_notConnectedNotice->setVisible(!m_state->dataNotice.isEmpty());
        return;
    }
    if (!m_tabBar)
        buildTabs(withInstrument);
    else if (m_tabsWithInstrument != withInstrument)
        setInstrumentTabs(withInstrument);
    showTabs();
    noteFocusBeforeCommand();
    m_data->refreshFromState();
    if (m_tabsWithInstrument) {
        m_settings->refreshFromState();
        m_cli->refreshFromState();
    }
    m_cavePage->refreshFromState();
    restoreFocusAfterCommand();
}

void MyHomePage::noteFocusBeforeCommand() {
    if (m_state->busy && !m_commandShown)
        m_focusBeforeCommand = focusWidget();
}

void MyHomePage::restoreFocusAfterCommand() {
    if (m_state->busy && !m_commandShown) {
        m_commandShown = true;
        m_focusDuringCommand = focusWidget();
    } else if (!m_state->busy && m_commandShown) {
        m_commandShown = false;
        QWidget* before = m_focusBeforeCommand;
        if (before && before != m_focusDuringCommand && focusWidget() == m_focusDuringCommand &&
            before->isEnabled() && before->isVisibleTo(this))
            before->setFocus(Qt::OtherFocusReason);
    }
}

void MyHomePage::openFile(const QString& path) {
    if (path.endsWith(QString::fromLatin1(cave::kCaveSuffix), Qt::CaseInsensitive)) {
        if (m_state->cave().openCave(path)) {
            updateFromState();
            m_tabBar->setCurrentIndex(m_tabBar->count() - 1);
        }
        return;
    }
    m_state->launch(m_state->openDumpFile(path));
}

namespace {

// Local files only: a dump is opened from the disk.
bool allLocalFiles(const QList<QUrl>& urls) {
    return !urls.isEmpty() &&
           std::all_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

} // namespace

QString MyHomePage::dropOutcome(qsizetype files) const {
    if (files > 1)
        return QStringLiteral("Nothing opened: %1 files were dropped, drop one dump at a time")
            .arg(files);
    if (m_state->busy)
        return QStringLiteral("Nothing opened: another operation is under way");
    return {};
}

void MyHomePage::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!allLocalFiles(urls))
        return;
    // Accepted also when it cannot open, so that the drop can say why.
    event->acceptProposedAction();
    const QString refusal = dropOutcome(urls.size());
    m_dropOverlay->setText(refusal.isEmpty() ? QStringLiteral("Drop the dump here to open it")
                                             : refusal);
    m_dropOverlay->setGeometry(rect().adjusted(0, m_header->height(), 0, 0));
    m_dropOverlay->show();
    m_dropOverlay->raise();
}

void MyHomePage::dragLeaveEvent(QDragLeaveEvent*) {
    m_dropOverlay->hide();
}

void MyHomePage::dropEvent(QDropEvent* event) {
    m_dropOverlay->hide();
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!allLocalFiles(urls))
        return;
    event->acceptProposedAction();
    if (const QString refusal = dropOutcome(urls.size()); !refusal.isEmpty()) {
        m_snackbar->showMessage(refusal);
        return;
    }
    if (m_tabBar)
        m_tabBar->setCurrentIndex(0);
    openFile(urls.first().toLocalFile());
}

void MyHomePage::buildTabs(bool withInstrument) {
    m_notConnectedArea->hide();
    m_tabsWithInstrument = withInstrument;
    if (!withInstrument)
        m_selectedTab = 0;
    m_tabBar = new QTabBar(m_header);
    m_tabBar->setStyleSheet(tabStyleSheet());
    m_tabBar->setExpanding(true);
    m_tabBar->setDocumentMode(true);
    m_tabBar->setDrawBase(false);
    // Reached with Tab; a click on a tab leaves the focus where it was.
    m_tabBar->setFocusPolicy(Qt::TabFocus);
    m_tabBar->setAccessibleName(QStringLiteral("Pages"));
    m_tabBar->installEventFilter(this);
    // Material tabs are 48 high; a fixed height also keeps the layout independent of when the
    // style sheet reaches the bar.
    m_tabBar->setFixedHeight(48);
    m_header->layout()->addWidget(m_tabBar);

    m_pages = new QStackedWidget(this);
    m_data = new DataPage(*m_state, m_pages);
    m_pages->addWidget(m_data);
    addPageTab(0, QStringLiteral("Data"), m_data);
    m_cavePage = new CavePage(*m_state, m_pages);
    m_pages->addWidget(m_cavePage);
    addPageTab(1, QStringLiteral("Cave"), m_cavePage);
    if (withInstrument)
        setInstrumentTabs(true);
    static_cast<QVBoxLayout*>(layout())->addWidget(m_pages, 1);

    m_tabBar->setCurrentIndex(m_selectedTab);
    m_pages->setCurrentWidget(pageOfTab(m_selectedTab));
    connect(m_tabBar, &QTabBar::currentChanged, this, &MyHomePage::selectTab);
    m_headerShadow->raise();
    m_snackbar->raise();
}

void MyHomePage::showTabs() {
    m_tabBar->setVisible(m_tabBar->count() > 1);
    if (m_tabsShown)
        return;
    m_tabsShown = true;
    m_notConnectedArea->hide();
    m_pages->show();
    m_openShortcut->setEnabled(m_selectedTab != 0);
}

void MyHomePage::hideTabs() {
    if (!m_tabsShown)
        return;
    if (m_tabsWithInstrument)
        setInstrumentTabs(false);
    m_tabsShown = false;
    m_openShortcut->setEnabled(false);
    m_tabBar->hide();
    m_pages->hide();
}

void MyHomePage::setInstrumentTabs(bool withInstrument) {
    m_tabsWithInstrument = withInstrument;
    if (withInstrument) {
        // Made once: while the instrument is away they wait in the stack, hidden. Their tabs
        // go before the Cave tab, which stays last.
        if (!m_settings) {
            m_settings = new SettingsPage(*m_state, m_pages);
            m_cli = new CliPage(*m_state, m_pages);
            m_pages->addWidget(m_settings);
            m_pages->addWidget(m_cli);
        }
        const QSignalBlocker quiet(m_tabBar);
        addPageTab(1, QStringLiteral("Settings"), m_settings);
        addPageTab(2, QStringLiteral("CLI"), m_cli);
        m_tabBar->show();
        selectTab(m_tabBar->currentIndex());
        return;
    }
    const bool focusLost = (m_settings && m_settings->isAncestorOf(focusWidget())) ||
                           (m_cli && m_cli->isAncestorOf(focusWidget()));
    const bool onCave = m_pages->currentWidget() == m_cavePage;
    m_tabBar->setCurrentIndex(0);
    m_tabBar->removeTab(2);
    m_tabBar->removeTab(1);
    if (onCave)
        m_tabBar->setCurrentIndex(1);
    if (focusLost)
        m_data->openButton()->setFocus(Qt::OtherFocusReason);
}

void MyHomePage::dropTabs() {
    m_openShortcut->setEnabled(false);
    delete m_tabBar;
    delete m_pages;
    m_tabBar = nullptr;
    m_pages = nullptr;
    m_data = nullptr;
    m_settings = nullptr;
    m_cli = nullptr;
    m_cavePage = nullptr;
}

void MyHomePage::stepTab(int step) {
    if (!m_tabBar)
        return;
    const int count = m_tabBar->count();
    m_tabBar->setCurrentIndex((m_tabBar->currentIndex() + step + count) % count);
}

void MyHomePage::openFromAnyTab() {
    if (!m_tabBar || m_state->busy)
        return;
    // The dump opens into the Data tab: show it there.
    m_tabBar->setCurrentIndex(0);
    m_state->launch(m_state->onOpenDMP());
}

void MyHomePage::addPageTab(int index, const QString& text, QWidget* page) {
    m_tabBar->insertTab(index, text);
    m_tabBar->setTabData(index, QVariant::fromValue(static_cast<QObject*>(page)));
}

QWidget* MyHomePage::pageOfTab(int index) const {
    return qobject_cast<QWidget*>(m_tabBar->tabData(index).value<QObject*>());
}

void MyHomePage::selectTab(int index) {
    m_selectedTab = index;
    m_pages->setCurrentWidget(pageOfTab(index));
    m_openShortcut->setEnabled(index != 0);
    if (m_cli && m_pages->currentWidget() == m_cli)
        m_cli->focusCommandField();
}

} // namespace vexo
