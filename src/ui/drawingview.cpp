#include "drawingview.h"

#include "theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

namespace vexo {

DrawingStyle screenStyle(const QFont& font) {
    DrawingStyle s{Theme::surface,
                   Theme::primaryDark,
                   Theme::textPrimary,
                   Theme::textSecondary,
                   QColor(0x2E, 0x7D, 0x32),
                   QColor(0xC6, 0x28, 0x28),
                   Theme::divider,
                   font,
                   1.0,
                   nullptr};
    // The caller's font keeps its family and style; only its size is replaced.
    s.font.setPixelSize(Theme::smallTextPixels);
    return s;
}

bool DrawingKeys::handleKey(QWidget& view, QKeyEvent& event) {
    constexpr double kZoomStep = 1.25;
    const QPointF centre(view.width() / 2.0, view.height() / 2.0);
    const QPointF step(view.width() / 10.0, view.height() / 10.0);
    switch (event.key()) {
    // Equal and Underscore share keys with plus and minus on common layouts, so zooming works with
    // or without Shift.
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomAbout(centre, kZoomStep);
        return true;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        zoomAbout(centre, 1.0 / kZoomStep);
        return true;
    case Qt::Key_0:
        fit();
        return true;
    // An arrow moves the view that way over the drawing.
    case Qt::Key_Left:
        panBy({step.x(), 0.0});
        return true;
    case Qt::Key_Right:
        panBy({-step.x(), 0.0});
        return true;
    case Qt::Key_Up:
        panBy({0.0, step.y()});
        return true;
    case Qt::Key_Down:
        panBy({0.0, -step.y()});
        return true;
    default:
        return false;
    }
}

QPointF zoomedOrigin(const QPointF& anchor, const QPointF& origin, double factor) {
    // With anchor 100, origin 40 and factor 2, the distance of 60 becomes 120 and the origin moves
    // to -20.
    return anchor - (anchor - origin) * factor;
}

void paintFocusRing(QPainter& painter, const QWidget& view) {
    if (!view.hasFocus())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Theme::primaryDark, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(view.rect()).adjusted(1, 1, -1, -1));
    painter.restore();
}

namespace {

QAccessibleInterface* graphicFactory(const QString& key, QObject* object) {
    if (key != QLatin1String("vexo::PlanView") && key != QLatin1String("vexo::ProfileView"))
        return nullptr;
    auto* widget = qobject_cast<QWidget*>(object);
    return widget ? new QAccessibleWidget(widget, QAccessible::Graphic) : nullptr;
}

} // namespace

void exposeDrawingsAsGraphics() {
    static const bool installed = [] {
        QAccessible::installFactory(graphicFactory);
        return true;
    }();
    (void)installed;
}

} // namespace vexo
