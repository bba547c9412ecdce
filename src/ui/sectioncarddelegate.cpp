#include "sectioncarddelegate.h"

#include "sectioncard.h"
#include "sectionlistmodel.h"

#include <QPainter>

namespace vexo {

void SectionCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const auto* model = qobject_cast<const SectionListModel*>(index.model());
    const int row = index.row();
    if (!model || !model->has(row))
        return;
    const QRect card = option.rect.adjusted(sideMargin, halfGap, -sideMargin, -halfGap);
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    SectionCard::paint(*painter, card, option.font, model->section(row),
                       model->card(row).thumbnailPixmap(dpr), model->isNew(row),
                       option.state.testFlag(QStyle::State_HasFocus));
}

QSize SectionCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {SectionCard::minimumWidth() + 2 * sideMargin, SectionCard::height() + 2 * halfGap};
}

} // namespace vexo
