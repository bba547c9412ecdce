#include "cardframe.h"

#include "theme.h"

#include <QPainter>
#include <QPainterPath>

namespace vexo {

namespace {
constexpr qreal cornerRadius = 4.0;
}

CardFrame::CardFrame(QWidget* parent, int elevation)
    : QFrame(parent)
    , m_elevation(qMax(1, elevation)) {
    // Room for the shadow, which falls a little downwards as under a light from above.
    const int spread = m_elevation + 2;
    setContentsMargins(spread, spread - 1, spread, spread + m_elevation);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

QRect CardFrame::cardRect() const {
    return contentsRect();
}

void CardFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF card = cardRect();

    // Layered translucent outlines approximate a blurred ambient and key shadow.
    const int layers = m_elevation + 2;
    for (int i = layers; i >= 1; --i) {
        const qreal grow = i;
        QRectF r = card.adjusted(-grow, -grow + 1, grow, grow + m_elevation * 0.5);
        const int alpha = 4 + (layers - i) * 5;
        painter.setBrush(QColor(0, 0, 0, alpha));
        painter.drawRoundedRect(r, cornerRadius + grow, cornerRadius + grow);
    }
    painter.setBrush(Theme::surface);
    painter.drawRoundedRect(card, cornerRadius, cornerRadius);
}

} // namespace vexo
