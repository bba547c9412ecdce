#pragma once

#include <QFrame>
#include <QMargins>

class QPainter;
class QRect;

namespace vexo {

// The room a card of `elevation` leaves around itself for its shadow, which falls a little
// downwards as under a light from above.
QMargins cardShadowMargins(int elevation);
// Paints a raised card on `card` with its shadow around it, in the shadow margins.
void paintCard(QPainter& painter, const QRectF& card, int elevation);
// The same card from a picture of it kept for its size: a list paints many cards of one size,
// and filling the translucent shadow layers anew for each was a large part of its repaint.
void paintCachedCard(QPainter& painter, const QRect& card, int elevation);

// A raised Material card: white, rounded, with a soft shadow painted in its margins. Cheaper
// than a QGraphicsDropShadowEffect, which would re-render every card offscreen on each paint.
// Lay children out inside contentsRect(); the shadow margins are already set.
class CardFrame : public QFrame {
    Q_OBJECT
public:
    explicit CardFrame(QWidget* parent = nullptr, int elevation = 2);

    int elevation() const { return m_elevation; }
    // The card's own rectangle, inside the shadow margins.
    QRect cardRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_elevation;
};

} // namespace vexo
