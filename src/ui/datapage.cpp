#include "datapage.h"

#include "myhomepagestate.h"
#include "sectioncard.h"
#include "toolbar.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

DataPage::DataPage(MyHomePageState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state) {
    auto* bar = new ToolBar(this);
    bar->layout()->addStretch(1);
    m_read = bar->addIconButton(MaterialIcon::Refresh, QStringLiteral("Read Data from Device"));
    m_save = bar->addIconButton(MaterialIcon::Save, QStringLiteral("Save as DMP"));
    m_export = bar->addIconButton(MaterialIcon::SaveAlt, QStringLiteral("Export as XLS"));
    // The handlers start the operation and return; the page does not wait for it.
    connect(m_read, &QToolButton::clicked, this, [this] { m_state.onReadData(); });
    connect(m_save, &QToolButton::clicked, this, [this] { m_state.launch(m_state.onSaveDMP()); });
    connect(m_export, &QToolButton::clicked, this,
            [this] { m_state.launch(m_state.onExportXLS()); });

    auto* content = new QWidget;
    m_cardLayout = new QVBoxLayout(content);
    m_cardLayout->setContentsMargins(12, 8, 12, 8);
    m_cardLayout->setSpacing(2);
    m_cardLayout->addStretch(1);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(content);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_scroll, 1);
}

void DataPage::refreshFromState() {
    const bool idle = !m_state.busy;
    m_read->setEnabled(idle);
    m_save->setEnabled(idle);
    m_export->setEnabled(idle);
    syncCards();
}

void DataPage::syncCards() {
    const auto& sections = m_state.sectionList.sections;
    std::size_t kept = 0;
    while (kept < m_cards.size() && kept < sections.size() && m_cards[kept]->shows(sections[kept]))
        ++kept;
    const std::size_t changes = (m_cards.size() - kept) + (sections.size() - kept);
    if (changes == 0)
        return;
    // Showing or removing a card in a visible list lays the whole list out again; with the list
    // hidden meanwhile, a batch of cards costs one layout instead of one per card.
    QWidget* content = m_scroll->widget();
    const bool batch = changes > 1 && content->isVisible();
    if (batch)
        content->hide();
    for (std::size_t i = kept; i < m_cards.size(); ++i)
        delete m_cards[i];
    m_cards.resize(kept);
    for (std::size_t i = kept; i < sections.size(); ++i) {
        auto* card = new SectionCard(sections[i], content);
        m_cardLayout->insertWidget(static_cast<int>(i), card);
        card->show();
        m_cards.push_back(card);
    }
    if (batch)
        content->show();
}

} // namespace vexo
