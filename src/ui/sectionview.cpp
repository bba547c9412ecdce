#include "sectionview.h"

#include "planprofileexport.h"
#include "planview.h"
#include "profileview.h"
#include "sectiontext.h"
#include "shottablemodel.h"
#include "theme.h"
#include "toolbar.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace vexo {
namespace {

// Ctrl+C (the platform's copy keys) hands the selection to `copy` instead of the view's own
// single-cell copy.
class ShotTable final : public QTableView {
public:
    ShotTable(std::function<void()> copy, QWidget* parent)
        : QTableView(parent)
        , m_copy(std::move(copy)) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Copy)) {
            // The callback replaces the base class's handling, which would put its own text on the
            // clipboard.
            m_copy();
            event->accept();
            return;
        }
        QTableView::keyPressEvent(event);
    }

private:
    std::function<void()> m_copy;
};

// Two panes sharing the room three to two; neither can be dragged away altogether.
QSplitter* splitter(Qt::Orientation orientation, const QString& name, QWidget* first,
                    QWidget* second) {
    auto* splitter = new QSplitter(orientation, first->parentWidget());
    splitter->setAccessibleName(name);
    splitter->addWidget(first);
    splitter->addWidget(second);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setChildrenCollapsible(false);
    return splitter;
}

} // namespace

SectionView::SectionView(const Section& section, QWidget* parent,
                         const SplitterPositions& positions)
    : QWidget(parent)
    , m_section(section)
    , m_geometry(sectionGeometry(m_section)) {
    auto* bar = new ToolBar(this);
    m_back = bar->addIconButton(MaterialIcon::ArrowBack, QStringLiteral("Back to the list"));
    // Wrapped rather than cut in a narrow window; a screen reader hears what is shown.
    m_header = new QLabel(headerText(), bar);
    m_header->setTextFormat(Qt::PlainText);
    m_header->setWordWrap(true);
    m_header->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_header->setAccessibleName(headerText());
    m_header->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->layout()->addWidget(m_header, 1);
    m_fit = bar->addIconButton(MaterialIcon::ZoomOutMap, QStringLiteral("Fit the plan"));
    m_print = bar->addIconButton(MaterialIcon::Print,
                                 QStringLiteral("Export plan and profile (PDF) (Ctrl+P)"));
    m_print->setAccessibleName(QStringLiteral("Export plan and profile (PDF)"));
    m_print->setPopupMode(QToolButton::InstantPopup);
    m_print->setMenu(makePlanProfileMenu(
        m_print, [this](PrintOptions options) { emit exportRequested(options); }));
    auto* print = new QShortcut(QKeySequence::Print, this);
    print->setContext(Qt::WidgetWithChildrenShortcut);
    connect(print, &QShortcut::activated, m_print, &QToolButton::showMenu);
    connect(m_back, &QToolButton::clicked, this, &SectionView::backRequested);
    m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(m_escape, &QShortcut::activated, this, &SectionView::backRequested);

    m_plan = new PlanView(m_geometry, this);
    m_profile = new ProfileView(m_geometry, this);
    connect(m_fit, &QToolButton::clicked, m_plan, &PlanView::fit);
    connect(m_plan, &PlanView::stationMenuRequested, this, &SectionView::stationMenuRequested);

    m_model = new ShotTableModel(m_section, this);
    m_table =
        new ShotTable([this] { QApplication::clipboard()->setText(selectedRowsText()); }, this);
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setAccessibleName(QStringLiteral("Shots"));
    // Tab leaves the table; the arrows move within it.
    m_table->setTabKeyNavigation(false);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->verticalHeader()->setDefaultSectionSize(24);
    // The header and a row or so even in the lowest window; the plan takes the rest.
    m_table->setMinimumHeight(56);

    m_drawings = splitter(Qt::Horizontal, QStringLiteral("Plan and profile"), m_plan, m_profile);
    m_body = splitter(Qt::Vertical, QStringLiteral("Drawings and shots"), m_drawings, m_table);
    m_drawings->restoreState(positions.drawings);
    m_body->restoreState(positions.body);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_body, 1);
}

SectionView::SplitterPositions SectionView::splitterPositions() const {
    return {m_drawings->saveState(), m_body->saveState()};
}

void SectionView::resizeEvent(QResizeEvent* event) {
    // The splitter keeps the share of the drawings above this however low the window or
    // wherever the user drags it.
    m_drawings->setMinimumHeight(static_cast<int>(std::ceil(minimumDrawingsShare * height())));
    QWidget::resizeEvent(event);
}

SectionView::~SectionView() = default;

QString SectionView::headerText() const {
    return sectionSummary(m_section, m_geometry);
}

// Rows are passed on in the order the selection model lists them, which need not be top to bottom;
// with no selection the list is empty.
QString SectionView::selectedRowsText() const {
    QList<int> rows;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        rows << index.row();
    return m_model->copyText(rows);
}

} // namespace vexo
