#include "planview.h"

#include "text.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace vexo {
namespace {

constexpr double kMargin = 32.0;
constexpr double kPickRadius = 8.0;

QString metres(double value) {
    return QString::number(value, 'f', 1);
}

QPointF northTip(const QWidget& view) {
    return {view.width() - 28.0, 12.0};
}
constexpr double kArrowLength = 30.0;

QPointF scaleBarAt(const QWidget& view) {
    return {16.0, view.height() - 18.0};
}

} // namespace

PlanView::PlanView(const SectionGeometry& geometry, QWidget* parent)
    : QWidget(parent)
    , m_geometry(geometry)
    , m_drawing(geometry) {
    exposeDrawingsAsGraphics();
    setAccessibleName(QStringLiteral("Plan view"));
    setAccessibleDescription(
        QStringLiteral("Plan, north up: %1 m east to west by %2 m north to south, %3 stations; "
                       "deepest point %4 m at station %5")
            .arg(metres(geometry.max.x - geometry.min.x), metres(geometry.max.y - geometry.min.y))
            .arg(geometry.stations.size())
            .arg(QString::fromStdString(formatNumber(geometry.maxDepth)))
            .arg(geometry.deepest));
    setCursor(Qt::OpenHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(160, 96);
}

QRectF PlanView::drawingArea() const {
    return QRectF(rect());
}

QPointF PlanView::toScreen(const Point& map) const {
    return m_transform.toDevice(map);
}

ZoomLimits PlanView::zoomLimits() const {
    // The qualified name is needed because the member hides the free function. Dividing by 25.4
    // turns dots per inch into pixels per millimetre: 96 gives about 3.78.
    return vexo::zoomLimits(m_fitScale, logicalDpiX() / 25.4);
}

void PlanView::fit() {
    m_transform = m_drawing.fit(drawingArea().adjusted(kMargin, kMargin, -kMargin, -kMargin));
    m_fitScale = m_transform.scale;
    m_fitted = true;
    update();
}

void PlanView::zoomAbout(const QPointF& anchor, double factor) {
    m_fitted = false;
    const double scale = clampZoom(m_transform.scale * factor, zoomLimits());
    m_transform.origin = zoomedOrigin(anchor, m_transform.origin, scale / m_transform.scale);
    m_transform.scale = scale;
    update();
}

void PlanView::panBy(const QPointF& delta) {
    m_fitted = false;
    m_transform.origin += delta;
    update();
}

double PlanView::scaleBarLength() const {
    return scaleBar(width() / m_transform.scale);
}

std::vector<Box> PlanView::furniture(const DrawingStyle& style) const {
    // The start word and the numbers keep clear of the arrow and the bar.
    return {northArrowBox(northTip(*this), kArrowLength, style),
            scaleBarBox(scaleBarAt(*this), scaleBarLength(), m_transform.scale, style)};
}

std::vector<StationLabel> PlanView::stationLabels() const {
    const DrawingStyle style = screenStyle(font());
    return m_drawing.labels(m_transform, drawingArea(), style, furniture(style));
}

std::vector<Box> PlanView::startMark() const {
    const DrawingStyle style = screenStyle(font());
    return m_drawing.startMark(m_transform, drawingArea(), style, furniture(style));
}

void PlanView::resizeEvent(QResizeEvent*) {
    // A fitted plan stays fitted to what is shown of it as the window or a splitter changes
    // its size; once zoomed or panned, it stays where the user put it.
    if (m_fitted)
        fit();
}

void PlanView::wheelEvent(QWheelEvent* event) {
    // A usual wheel notch of 120 gives 1.0015^120, about 1.2. A notch back gives the inverse, so
    // the two cancel unless a limit cuts in.
    zoomAbout(event->position(), std::pow(1.0015, event->angleDelta().y()));
    event->accept();
}

void PlanView::mousePressEvent(QMouseEvent* event) {
    m_dragFrom = event->position();
    setFocus(Qt::MouseFocusReason);
    if (const auto station = stationNear(event->position()))
        setStationCursor(*station);
}

std::optional<std::size_t> PlanView::stationNear(const QPointF& at) const {
    std::optional<std::size_t> nearest;
    double best = kPickRadius;
    for (std::size_t i = 0; i < m_geometry.stations.size(); ++i) {
        const QPointF d = m_transform.toDevice(m_geometry.stations[i]) - at;
        if (const double distance = std::hypot(d.x(), d.y()); distance <= best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

void PlanView::setStationCursor(std::size_t station) {
    if (station >= m_geometry.stations.size())
        return;
    m_cursor = station;
    setAccessibleDescription(accessibleDescription().section(QStringLiteral("; cursor at"), 0, 0) +
                             QStringLiteral("; cursor at station %1").arg(station));
    update();
}

void PlanView::contextMenuEvent(QContextMenuEvent* event) {
    const auto station =
        event->reason() == QContextMenuEvent::Mouse ? stationNear(event->pos()) : m_cursor;
    if (!station)
        return;
    setStationCursor(*station);
    emit stationMenuRequested(*station, event->globalPos());
}

void PlanView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    panBy(event->position() - m_dragFrom);
    // Moving the start along makes the next delta a single step; otherwise the whole drag would be
    // added again at each move.
    m_dragFrom = event->position();
}

void PlanView::keyPressEvent(QKeyEvent* event) {
    const std::size_t last = m_geometry.stations.empty() ? 0 : m_geometry.stations.size() - 1;
    switch (event->key()) {
    case Qt::Key_PageDown:
        setStationCursor(m_cursor ? std::min(*m_cursor + 1, last) : 0);
        return;
    case Qt::Key_PageUp:
        setStationCursor(m_cursor && *m_cursor > 0 ? *m_cursor - 1 : 0);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_cursor)
            emit stationMenuRequested(
                *m_cursor,
                mapToGlobal(m_transform.toDevice(m_geometry.stations[*m_cursor]).toPoint()));
        return;
    default:
        break;
    }
    if (!handleKey(*this, *event))
        QWidget::keyPressEvent(event);
}

void PlanView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const DrawingStyle style = screenStyle(font());
    painter.fillRect(rect(), style.background);
    m_drawing.paint(painter, m_transform, drawingArea(), style, 0.0, furniture(style));
    paintNorthArrow(painter, northTip(*this), kArrowLength, style);
    paintScaleBar(painter, scaleBarAt(*this), scaleBarLength(), m_transform.scale, style);
    if (m_cursor) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(style.line, 2.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(m_transform.toDevice(m_geometry.stations[*m_cursor]), 7.0, 7.0);
    }
    paintFocusRing(painter, *this);
}

} // namespace vexo
