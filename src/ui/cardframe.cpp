/*
 * Paints rounded cards with a soft shadow of stacked translucent shapes, either straight onto a
 * painter or through a pixmap kept in QPixmapCache. The shadow margins must stay at least as wide
 * as the layers paintCard draws outside the card, since both the widget and the cached picture
 * reserve just that room.
 */
#include "cardframe.h"

#include "theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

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
    // The widest and faintest layer goes first and the inner ones add up over it: at elevation 2
    // the alphas are 4, 9, 14 and 19 towards the card.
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

void paintCachedCard(QPainter& painter, const QRect& card, int elevation) {
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QRect outer = card.marginsAdded(cardShadowMargins(elevation));
    // The key holds size, elevation and pixel ratio, but not the position: the picture is painted
    // relative to its own corner, so equal cards share it anywhere.
    const QString key = QStringLiteral("vexo-card-%1x%2-%3@%4")
                            .arg(card.width())
                            .arg(card.height())
                            .arg(elevation)
                            .arg(dpr);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap((QSizeF(outer.size()) * dpr).toSize());
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        QPainter frame(&pixmap);
        paintCard(frame, card.translated(-outer.topLeft()), elevation);
        frame.end();
        QPixmapCache::insert(key, pixmap);
    }
    painter.drawPixmap(outer.topLeft(), pixmap);
}

// An elevation below 1 is raised to 1, for the margins and the painting alike.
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
