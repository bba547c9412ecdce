#include "datapage.h"

#include "cardlist.h"
#include "myhomepagestate.h"
#include "sectioncard.h"
#include "toolbar.h"

#include <QHBoxLayout>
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
    syncCards();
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
