#include "cardframe.h"

#include "theme.h"

#include <QPainter>
#include <QPainterPath>

namespace vexo {

namespace {
constexpr qreal cornerRadius = 4.0;
}

QMargins cardShadowMargins(int elevation) {
    const int spread = elevation + 2;
    return {spread, spread - 1, spread, spread + elevation};
}

void paintCard(QPainter& painter, const QRectF& card, int elevation) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Layered translucent outlines approximate a blurred ambient and key shadow.
    const int layers = elevation + 2;
    for (int i = layers; i >= 1; --i) {
        const qreal grow = i;
        QRectF r = card.adjusted(-grow, -grow + 1, grow, grow + elevation * 0.5);
        const int alpha = 4 + (layers - i) * 5;
        painter.setBrush(QColor(0, 0, 0, alpha));
        painter.drawRoundedRect(r, cornerRadius + grow, cornerRadius + grow);
    }
    painter.setBrush(Theme::surface);
    painter.drawRoundedRect(card, cornerRadius, cornerRadius);
    painter.restore();
}

CardFrame::CardFrame(QWidget* parent, int elevation)
    : QFrame(parent)
    , m_elevation(qMax(1, elevation)) {
    setContentsMargins(cardShadowMargins(m_elevation));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

QRect CardFrame::cardRect() const {
    return contentsRect();
}

void CardFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintCard(painter, cardRect(), m_elevation);
}

} // namespace vexo
