#pragma once

#include "drawingstyle.h"

#include <QPointF>

class QKeyEvent;
class QPainter;
class QWidget;

namespace vexo {

// What the plan and the profile share on the screen: the window's colours, the keys, the focus
// ring.
DrawingStyle screenStyle(const QFont& font);

// The keys of a drawing: + and − zoom about the centre, the arrows pan by a tenth of the view,
// 0 fits. Returns whether the key was one of them.
class DrawingKeys {
public:
    virtual ~DrawingKeys() = default;
    virtual void zoomAbout(const QPointF& anchor, double factor) = 0;
    virtual void panBy(const QPointF& delta) = 0;
    virtual void fit() = 0;

protected:
    bool handleKey(QWidget& view, QKeyEvent& event);
};

// Where the origin goes when the scale is multiplied by `factor` keeping the point under `anchor`
// in place.
QPointF zoomedOrigin(const QPointF& anchor, const QPointF& origin, double factor);

// The ring the focused drawing shows.
void paintFocusRing(QPainter& painter, const QWidget& view);

// Makes assistive technology present the plan and the profile as graphics with their names and
// descriptions, rather than as an empty filler.
void exposeDrawingsAsGraphics();

} // namespace vexo
