#include "datapage.h"

#include "cardlist.h"
#include "myhomepage.h"
#include "myhomepagestate.h"
#include "sectioncard.h"
#include "theme.h"
#include "toolbar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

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
    bar->layout()->addStretch(1);
    m_read = bar->addIconButton(MaterialIcon::Refresh, QStringLiteral("Read Data from Device"));
    m_save = bar->addIconButton(MaterialIcon::Save, QStringLiteral("Save as DMP"));
    m_export = bar->addIconButton(MaterialIcon::SaveAlt, QStringLiteral("Export as XLS"));
    // The handlers start the operation and return; the page does not wait for it.
    connect(m_read, &QToolButton::clicked, this, [this] { m_state.onReadData(); });
    // As often as the window repaints; the total is not known in advance.
    m_progressTimer.setInterval(MyHomePage::frameMs);
    connect(&m_progressTimer, &QTimer::timeout, this, &DataPage::showProgress);
    connect(m_save, &QToolButton::clicked, this, [this] { m_state.launch(m_state.onSaveDMP()); });
    connect(m_export, &QToolButton::clicked, this,
            [this] { m_state.launch(m_state.onExportXLS()); });

    m_list = new CardList(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_list, 1);
}

void DataPage::refreshFromState() {
    const bool idle = !m_state.busy;
    m_read->setEnabled(idle);
    m_save->setEnabled(idle);
    m_export->setEnabled(idle);
    // A download is under way while its echo is the console's last line (from here or from
    // the CLI tab): the channel adds nothing else until the answer is complete.
    const bool downloadStarted = m_state.busy && !m_state.consoleLines.isEmpty() &&
                                 m_state.consoleLines.back() == QLatin1String("getdata");
    if (downloadStarted && !m_progressTimer.isActive()) {
        m_downloadClock.start();
        m_progressTimer.start();
    }
    showProgress();
    syncCards();
}

void DataPage::showProgress() {
    if (!m_state.busy || !m_progressTimer.isActive()) {
        m_progressTimer.stop();
        m_progress->hide();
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

void DataPage::syncCards() {
    const auto& sections = m_state.sectionList.sections;
    std::size_t kept = 0;
    while (kept < m_cards.size() && kept < sections.size() && m_cards[kept]->shows(sections[kept]))
        ++kept;
    if (kept == m_cards.size() && kept == sections.size())
        return;
    m_list->edit([&] {
        for (std::size_t i = kept; i < m_cards.size(); ++i)
            delete m_cards[i];
        m_cards.resize(kept);
        for (std::size_t i = kept; i < sections.size(); ++i) {
            auto* card = new SectionCard(sections[i], m_list->column());
            m_list->insertCard(static_cast<int>(i), card);
            m_cards.push_back(card);
        }
    });
}

} // namespace vexo
