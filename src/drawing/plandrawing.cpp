/*
 * Draws a section's plan with QPainter: an optional grid, the traverse, station dots with their
 * numbers and the start mark, plus a free-standing north arrow and scale bar. The traverse is
 * built once as a path in metres and drawn under the map transform, while dots, ring and text are
 * placed in device units, so their size does not follow the zoom. A caller takes a transform from
 * fit or fills in its own and hands it to paint, which gets its numbers from labels. The geometry
 * is held by reference and must outlive the drawing.
 */
#include "plandrawing.h"

#include "maplayout.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vexo {
namespace {

// One NaN coordinate is enough to count a station as having no position.
bool placed(const Point& p) {
    return !std::isnan(p.x) && !std::isnan(p.y);
}

constexpr double kStartRing = 7.0; // radius, in screen pixels
constexpr double kDot = 2.5;
constexpr double kLabelGap = 4.0;

QString startWord() {
    return QStringLiteral("start");
}

} // namespace

QPointF MapTransform::toDevice(const Point& map) const {
    return {origin.x() + map.x * scale, origin.y() - map.y * scale};
}

// Inverse of toDevice, so scale must not be zero. With scale 10 and origin (100, 200), map (3, 4)
// is device (130, 160), and (200 - 160) / 10 gives 4 again.
Point MapTransform::toMap(const QPointF& device) const {
    return {(device.x() - origin.x()) / scale, (origin.y() - device.y()) / scale};
}

PlanDrawing::PlanDrawing(const SectionGeometry& geometry)
    : m_geometry(geometry) {
    // False until a placed station has begun a subpath. An unplaced one resets it, so the gap is
    // not bridged: A, B, NaN, D, E gives the lines A-B and D-E.
    bool drawing = false;
    for (const Point& p : geometry.stations) {
        if (!placed(p)) {
            drawing = false;
            continue;
        }
        if (drawing)
            m_traverse.lineTo(p.x, p.y);
        else
            m_traverse.moveTo(p.x, p.y);
        drawing = true;
    }
}

MapTransform PlanDrawing::fit(const QRectF& area) const {
    const double dx = m_geometry.max.x - m_geometry.min.x;
    const double dy = m_geometry.max.y - m_geometry.min.y;
    // Metres per device unit in the tighter direction. 40 m by 10 m in an area of 400 by 200 gives
    // max(0.1, 0.05), hence scale 10. The lower bound of 1 keeps an empty area from dividing by
    // zero.
    const double extent =
        std::max(dx / std::max(area.width(), 1.0), dy / std::max(area.height(), 1.0));
    MapTransform t;
    // Stations all on one spot have no extent, so a fixed scale stands in for the division by
    // zero.
    t.scale = extent > 0.0 ? 1.0 / extent : 10.0;
    const Point centre{(m_geometry.min.x + m_geometry.max.x) / 2.0,
                       (m_geometry.min.y + m_geometry.max.y) / 2.0};
    // Solves toDevice(centre) = area.center() for the origin; the minus on y matches the upward
    // map axis.
    t.origin = area.center() - QPointF(centre.x * t.scale, -centre.y * t.scale);
    return t;
}

// Either empty, when the first station is missing or unplaced, or exactly two boxes, ring first
// and word second; paint relies on that order.
std::vector<Box> PlanDrawing::startMark(const MapTransform& transform,
                                        const DrawingStyle& style) const {
    if (m_geometry.stations.empty() || !placed(m_geometry.stations.front()))
        return {};
    const QPointF at = transform.toDevice(m_geometry.stations.front());
    const double ring = kStartRing * style.unit;
    const QFontMetricsF metrics = style.metrics();
    const double width = metrics.horizontalAdvance(startWord());
    // The word below left of the ring, where a station number seldom goes first.
    return {Box{at.x() - ring, at.y() - ring, 2 * ring, 2 * ring},
            Box{at.x() - ring - width, at.y() + ring, width, metrics.height()}};
}

// Fills the cache although const, so one drawing must not be used from two threads at once. The
// returned reference shows new values after a call with another font or device.
const std::vector<double>& PlanDrawing::labelWidths(const DrawingStyle& style) const {
    // The device is part of the key because the same font has other widths at another resolution.
    const QString font =
        style.font.key() + u'@' + QString::number(reinterpret_cast<quintptr>(style.device));
    if (font != m_widthsFont || m_widths.size() != m_geometry.stations.size()) {
        const QFontMetricsF metrics = style.metrics();
        m_widths.clear();
        m_widths.reserve(m_geometry.stations.size());
        for (std::size_t i = 0; i < m_geometry.stations.size(); ++i)
            m_widths.push_back(metrics.horizontalAdvance(QString::number(i)));
        m_widthsFont = font;
    }
    return m_widths;
}

std::vector<StationLabel> PlanDrawing::labels(const MapTransform& transform, const QRectF& area,
                                              const DrawingStyle& style) const {
    std::vector<Point> at;
    at.reserve(m_geometry.stations.size());
    for (const Point& p : m_geometry.stations) {
        // Unplaced stations stay in the list as NaN, so that a position's index remains the
        // station number.
        const QPointF d = placed(p) ? transform.toDevice(p) : QPointF(NAN, NAN);
        at.push_back({d.x(), d.y()});
    }
    const std::vector<Box> reserved = startMark(transform, style);
    return placeStationLabels(at, labelWidths(style), style.metrics().height(),
                              kLabelGap * style.unit, reserved,
                              Box{area.left(), area.top(), area.width(), area.height()});
}

void PlanDrawing::paint(QPainter& painter, const MapTransform& transform, const QRectF& area,
                        const DrawingStyle& style, double gridMetres) const {
    painter.save();
    painter.setClipRect(area);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(style.font);

    if (gridMetres > 0.0) {
        // The top left corner has the smallest x but the largest y, hence the second loop runs
        // from the bottom edge up.
        const Point topLeft = transform.toMap(area.topLeft());
        const Point bottomRight = transform.toMap(area.bottomRight());
        painter.setPen(QPen(style.grid, 0.5 * style.unit));
        // Starts at the first grid multiple inside the edge: from 23 m with a 10 m grid, ceil(2.3)
        // * 10 = 30. Lines are thus tied to map coordinates and not to the area.
        for (double e = std::ceil(topLeft.x / gridMetres) * gridMetres; e <= bottomRight.x;
             e += gridMetres) {
            const double x = transform.toDevice({e, 0.0}).x();
            painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        }
        for (double n = std::ceil(bottomRight.y / gridMetres) * gridMetres; n <= topLeft.y;
             n += gridMetres) {
            const double y = transform.toDevice({0.0, n}).y();
            painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        }
    }

    // The traverse as one path in metres under the map's transform.
    painter.save();
    // Translation must come before scaling, or the origin would be scaled too. The negative y
    // scale would mirror text, so this transform is restored before anything is written.
    painter.translate(transform.origin);
    painter.scale(transform.scale, -transform.scale);
    // Cosmetic: as wide at any zoom, and on the screen the fast one-pixel path.
    QPen traverse(style.line, 1.0 * style.unit);
    traverse.setCosmetic(true);
    painter.setPen(traverse);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(m_traverse);
    painter.restore();

    // Dots follow the labels: a station whose number was thinned out gets no dot either.
    const std::vector<StationLabel> placedLabels = labels(transform, area, style);
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.line);
    for (const StationLabel& label : placedLabels)
        painter.drawEllipse(transform.toDevice(m_geometry.stations[label.station]),
                            kDot * style.unit, kDot * style.unit);
    painter.setPen(style.secondary);
    for (const StationLabel& label : placedLabels)
        painter.drawText(QRectF(label.box.left, label.box.top, label.box.width, label.box.height),
                         Qt::AlignCenter, QString::number(label.station));

    const std::vector<Box> start = startMark(transform, style);
    if (!start.empty()) {
        const QPointF at = transform.toDevice(m_geometry.stations.front());
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(style.start, 2.0 * style.unit));
        painter.drawEllipse(at, kStartRing * style.unit, kStartRing * style.unit);
        painter.setPen(style.start);
        const Box& word = start[1];
        painter.drawText(QRectF(word.left, word.top, word.width, word.height), Qt::AlignCenter,
                         startWord());
    }
    painter.restore();
}

void paintNorthArrow(QPainter& painter, const QPointF& tip, double length,
                     const DrawingStyle& style) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double u = style.unit;
    const QPointF base = tip + QPointF(0, length);
    painter.setPen(QPen(style.text, 2.0 * u));
    // The shaft stops 6 units below the tip, inside the 10 unit high head, so its thick end does
    // not blunt the point.
    painter.drawLine(base, tip + QPointF(0, 6 * u));
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.text);
    painter.drawPolygon(
        QPolygonF({tip, tip + QPointF(-5 * u, 10 * u), tip + QPointF(5 * u, 10 * u)}));
    painter.setFont(style.font);
    painter.setPen(style.text);
    const double h = style.metrics().height();
    painter.drawText(QRectF(tip.x() - 2 * h, base.y() + u, 4 * h, h), Qt::AlignCenter,
                     QStringLiteral("N"));
    painter.restore();
}

void paintScaleBar(QPainter& painter, const QPointF& left, double metres, double scale,
                   const DrawingStyle& style) {
    // Written as a negation so that NaN is turned away along with zero and negative lengths.
    if (!(metres > 0.0))
        return;
    painter.save();
    const double u = style.unit;
    const double length = metres * scale;
    painter.setPen(QPen(style.text, 2.0 * u));
    painter.drawLine(left, left + QPointF(length, 0));
    painter.drawLine(left + QPointF(0, -5 * u), left + QPointF(0, 5 * u));
    painter.drawLine(left + QPointF(length, -5 * u), left + QPointF(length, 5 * u));
    painter.setFont(style.font);
    painter.drawText(left + QPointF(0, -8 * u), QString::fromStdString(metresText(metres)));
    painter.restore();
}

} // namespace vexo
