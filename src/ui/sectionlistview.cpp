#include "sectionlistview.h"

#include "sectioncard.h"
#include "sectioncarddelegate.h"
#include "sectionfiltermodel.h"
#include "sectionlistmodel.h"

#include <QKeyEvent>

#include <algorithm>

namespace vexo {

SectionListView::SectionListView(QWidget* parent)
    : QListView(parent) {
    setItemDelegate(new SectionCardDelegate(this));
    // Every card is as tall as the others: the view places rows by arithmetic, not by asking
    // each one its size.
    setUniformItemSizes(true);
    // Rows of cards of one width, as many side by side as fit, filled left to right.
    setFlow(LeftToRight);
    setWrapping(true);
    setResizeMode(Adjust);
    // Even so the view walks every row when it lays them out: a long list is laid out a batch
    // at a time between other events, so opening 100,000 sections does not hold the window.
    setLayoutMode(Batched);
    setBatchSize(5000);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setFrameShape(NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Sections"));
    // The cards lie on the page's background, a little apart from the toolbar and the bottom.
    viewport()->setAutoFillBackground(false);
    setViewportMargins(0, 7, 0, 7);
}

void SectionListView::setSections(SectionListModel* sections) {
    m_sections = sections;
    delete m_filter;
    m_filter = new SectionFilterModel(*sections, this);
    show(sections);
}

void SectionListView::setFilterText(const QString& text) {
    if (!m_filter)
        return;
    const bool filtering = !text.trimmed().isEmpty();
    m_filter->setFilterText(text);
    // Unused, the filter follows nothing: a list of 100,000 sections opens as fast as without.
    if (filtering) {
        m_filter->setSourceModel(m_sections);
        show(m_filter);
    } else {
        show(m_sections);
        m_filter->setSourceModel(nullptr);
    }
}

void SectionListView::show(QAbstractItemModel* shown) {
    if (model() == shown)
        return;
    const int current = sectionRow(currentIndex());
    QItemSelectionModel* old = selectionModel();
    setModel(shown);
    delete old;
    const QModelIndex kept = indexOfSection(current);
    if (const QModelIndex index = kept.isValid() ? kept : shown->index(0, 0); index.isValid())
        setCurrentIndex(index);
}

QModelIndex SectionListView::indexOfSection(int sectionRow) const {
    if (!m_sections || sectionRow < 0)
        return {};
    const QModelIndex index = m_sections->index(sectionRow);
    return model() == m_filter ? m_filter->mapFromSource(index) : index;
}

int SectionListView::sectionRow(const QModelIndex& index) const {
    if (!index.isValid())
        return -1;
    return index.model() == m_filter ? m_filter->mapToSource(index).row() : index.row();
}

void SectionListView::setCurrentRow(int sectionRow) {
    const QModelIndex index = indexOfSection(sectionRow);
    if (!index.isValid())
        return;
    setCurrentIndex(index);
    scrollTo(index);
}

int SectionListView::columns() const {
    return std::max(1, viewport()->width() / SectionCard::width());
}

void SectionListView::keyPressEvent(QKeyEvent* event) {
    // Activation by Enter is left to the platform's style otherwise; here it always opens.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        currentIndex().isValid()) {
        emit activated(currentIndex());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

QModelIndex SectionListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // A page is as many whole rows of cards as the view shows, and at least one: in a low
    // window a card is taller than half the view, and Page Down would otherwise not move.
    if ((action != MovePageUp && action != MovePageDown) || !model() || model()->rowCount() == 0)
        return QListView::moveCursor(action, modifiers);
    const int rowHeight = std::max(1, sizeHintForRow(0));
    const int page = std::max(1, viewport()->height() / rowHeight) * columns();
    const int from = std::max(0, currentIndex().row());
    const int to = action == MovePageUp ? from - page : from + page;
    return model()->index(std::clamp(to, 0, model()->rowCount() - 1), 0);
}

} // namespace vexo
