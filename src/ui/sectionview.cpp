#include "sectionview.h"

#include "planview.h"
#include "profileview.h"
#include "shottablemodel.h"
#include "text.h"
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
            m_copy();
            event->accept();
            return;
        }
        QTableView::keyPressEvent(event);
    }

private:
    std::function<void()> m_copy;
};

} // namespace

SectionView::SectionView(const Section& section, QWidget* parent)
    : QWidget(parent)
    , m_section(section)
    , m_geometry(sectionGeometry(m_section)) {
    auto* bar = new ToolBar(this);
    m_back = bar->addIconButton(MaterialIcon::ArrowBack, QStringLiteral("Back to the list"));
    m_header = new QLabel(headerText(), bar);
    m_header->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_header->setAccessibleName(QStringLiteral("Section"));
    bar->layout()->addWidget(m_header, 1);
    m_fit = bar->addIconButton(MaterialIcon::ZoomOutMap, QStringLiteral("Fit the plan"));
    connect(m_back, &QToolButton::clicked, this, &SectionView::backRequested);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &SectionView::backRequested);

    m_plan = new PlanView(m_geometry, this);
    m_profile = new ProfileView(m_geometry, this);
    connect(m_fit, &QToolButton::clicked, m_plan, &PlanView::fit);

    m_model = new ShotTableModel(m_section, this);
    m_table =
        new ShotTable([this] { QApplication::clipboard()->setText(selectedRowsText()); }, this);
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setAccessibleName(QStringLiteral("Shots"));
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->verticalHeader()->setDefaultSectionSize(24);

    auto* drawings = new QSplitter(Qt::Horizontal, this);
    drawings->addWidget(m_plan);
    drawings->addWidget(m_profile);
    drawings->setStretchFactor(0, 3);
    drawings->setStretchFactor(1, 2);
    auto* body = new QSplitter(Qt::Vertical, this);
    body->addWidget(drawings);
    body->addWidget(m_table);
    body->setStretchFactor(0, 3);
    body->setStretchFactor(1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(body, 1);
}

SectionView::~SectionView() = default;

QString SectionView::headerText() const {
    const LocalDateTime& d = m_section.dateSurvey;
    QString name =
        QString::fromUtf8(m_section.name.data(), static_cast<qsizetype>(m_section.name.size()));
    name.remove(QChar(0));
    return QStringLiteral("%1 · %2 · %3 %4:%5 · %6 shots · %7 m total · deepest %8 m")
        .arg(name, QString::fromLatin1(vexo::name(m_section.direction)),
             QString::fromStdString(formatDate(d)))
        .arg(d.hour, 2, 10, QLatin1Char('0'))
        .arg(d.minute, 2, 10, QLatin1Char('0'))
        .arg(m_section.shots.size())
        .arg(QString::number(m_geometry.totalLength, 'f', 2),
             QString::fromStdString(formatNumber(m_geometry.maxDepth)));
}

QString SectionView::selectedRowsText() const {
    QList<int> rows;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        rows << index.row();
    return m_model->copyText(rows);
}

} // namespace vexo
