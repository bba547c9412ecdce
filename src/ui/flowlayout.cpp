/*
 * Wraps items into lines with one routine, arrange(), which both measures and places, so the
 * height promised by heightForWidth() matches what setGeometry() lays out for the same width.
 * Items marked empty, such as hidden widgets, take no room in any of the calculations. Sizes are
 * computed afresh on each call; only the item list is kept.
 */
#include "flowlayout.h"

#include <QWidget>

#include <algorithm>

namespace vexo {

FlowLayout::FlowLayout(QWidget* parent, int spacing)
    : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(spacing);
}

FlowLayout::~FlowLayout() {
    // The layout owns its items until takeAt() hands one to the caller. Deleting a widget's item
    // leaves the widget itself to its parent.
    for (QLayoutItem* item : m_items)
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
    m_items.push_back(item);
}

int FlowLayout::count() const {
    return static_cast<int>(m_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? m_items[std::size_t(index)] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    // Null past the end is what Qt's loops over a layout's items stop at.
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem* item = m_items[std::size_t(index)];
    m_items.erase(m_items.begin() + index);
    return item;
}

Qt::Orientations FlowLayout::expandingDirections() const {
    return {};
}

bool FlowLayout::hasHeightForWidth() const {
    return true;
}

int FlowLayout::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    // Every item can have a line to itself, so the largest single minimum is enough, not the sum.
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    int width = 0;
    int height = 0;
    bool first = true;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += hint.width() + (first ? 0 : spacing());
        height = std::max(height, hint.height());
        first = false;
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    bool lineEmpty = true;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const bool spacer = item->widget() == nullptr && item->layout() == nullptr;
        const QSize hint = item->sizeHint();
        const int gap = lineEmpty ? 0 : spacing();
        // QRect::right() is the last pixel inside, hence the + 1. With an area 100 wide from x = 0
        // and spacing 8, two items of 46 end at exactly 100 and share a line; two of 47 would need
        // 102 and wrap. An item that starts a line is never wrapped, even when wider than the
        // area.
        if (!lineEmpty && x + gap + hint.width() > area.right() + 1) {
            x = area.x();
            y += lineHeight + spacing();
            lineHeight = 0;
            lineEmpty = true;
        }
        // Skipped before x moves, so the next item still starts at the left edge.
        if (lineEmpty && spacer)
            continue;
        x += lineEmpty ? 0 : spacing();
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width();
        lineHeight = std::max(lineHeight, hint.height());
        lineEmpty = false;
    }
    const QMargins m = contentsMargins();
    // y already includes the top margin; subtracting rect.y() makes the height independent of
    // where the rectangle lies.
    return y + lineHeight - rect.y() + m.bottom();
}

} // namespace vexo
