#pragma once

#include <QAbstractItemDelegate>

namespace vexo {

// Paints the rows of a SectionListModel, or of the filter over it, as section cards, each with the
// card the model keeps for it, so that a list of any length costs only the cards on screen.
class SectionCardDelegate : public QAbstractItemDelegate {
    Q_OBJECT
public:
    // Around each card: the list's side margins, and half the gap between two cards.
    static constexpr int sideMargin = 12;
    static constexpr int halfGap = 1;

    using QAbstractItemDelegate::QAbstractItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The tooltip of the card's "#": what it counts.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    // Where the card is painted within the view's item.
    static QRect cardRect(const QRect& itemRect);
};

} // namespace vexo
