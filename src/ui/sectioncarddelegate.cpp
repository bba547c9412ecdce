#include "sectioncarddelegate.h"

#include "sectioncard.h"
#include "sectionfiltermodel.h"
#include "sectionlistmodel.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace vexo {

namespace {

// The section list and the row of its section under a view index: of the list itself, or of
// the filter over it.
std::pair<const SectionListModel*, int> sectionOf(const QModelIndex& index) {
    if (const auto* sections = qobject_cast<const SectionListModel*>(index.model()))
        return {sections, index.row()};
    if (const auto* filter = qobject_cast<const SectionFilterModel*>(index.model()))
        return {&filter->sections(), filter->mapToSource(index).row()};
    return {nullptr, -1};
}

} // namespace

QRect SectionCardDelegate::cardRect(const QRect& itemRect) {
    return itemRect.adjusted(sideMargin, halfGap, -sideMargin, -halfGap);
}

void SectionCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const auto [model, row] = sectionOf(index);
    if (!model || !model->has(row))
        return;
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    SectionCard::paint(*painter, cardRect(option.rect), option.font, model->section(row),
                       model->card(row).thumbnailPixmap(dpr), model->isNew(row),
                       option.state.testFlag(QStyle::State_HasFocus));
}

QSize SectionCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {SectionCard::width() + 2 * sideMargin, SectionCard::height() + 2 * halfGap};
}

bool SectionCardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                    const QStyleOptionViewItem& option, const QModelIndex& index) {
    const auto [model, row] = sectionOf(index);
    if (!model || row < 0 || event->type() != QEvent::ToolTip)
        return QAbstractItemDelegate::helpEvent(event, view, option, index);
    // The "#" says what it counts; the rest of the card speaks for itself.
    const Section& section = model->section(row);
    const QRect count = SectionCard::countRect(cardRect(option.rect), option.font, section);
    if (count.contains(event->pos())) {
        QToolTip::showText(event->globalPos(), SectionCard::countText(section), view, count);
        return true;
    }
    QToolTip::hideText();
    return true;
}

} // namespace vexo
