#include "mapdrawing.h"

#include "maplayout.h"
#include "printlayout.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vexo {
namespace {

bool placed(const Point& p) {
    return !std::isnan(p.x) && !std::isnan(p.y);
}

} // namespace

QPointF MapTransform::toDevice(const Point& map) const {
    return {origin.x() + map.x * scale, origin.y() - map.y * scale};
}

Point MapTransform::toMap(const QPointF& device) const {
    return {(device.x() - origin.x()) / scale, (origin.y() - device.y()) / scale};
}

bool MapDrawing::shows(const Point& lo, const Point& hi) const {
    for (const Segment& s : lines())
        if (segmentMeetsRect(s.a.x, s.a.y, s.b.x, s.b.y, lo.x, lo.y, hi.x, hi.y))
            return true;
    for (const Point& p : points())
        if (placed(p) && p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y)
            return true;
    return false;
}

std::vector<Segment> MapDrawing::deviceLines(const MapTransform& transform) const {
    std::vector<Segment> out;
    out.reserve(lines().size());
    for (const Segment& s : lines()) {
        const QPointF a = transform.toDevice(s.a);
        const QPointF b = transform.toDevice(s.b);
        out.push_back({{a.x(), a.y()}, {b.x(), b.y()}});
    }
    return out;
}

MapTransform MapDrawing::fit(const QRectF& area) const {
    const Point lo = min();
    const Point hi = max();
    const double extent = std::max((hi.x - lo.x) / std::max(area.width(), 1.0),
                                   (hi.y - lo.y) / std::max(area.height(), 1.0));
    MapTransform t;
    t.scale = extent > 0.0 ? 1.0 / extent : 10.0;
    const Point centre{(lo.x + hi.x) / 2.0, (lo.y + hi.y) / 2.0};
    t.origin = area.center() - QPointF(centre.x * t.scale, -centre.y * t.scale);
    return t;
}

QRectF clearSpot(const QRectF& wanted, const QPointF& step, int tries,
                 std::span<const Segment> lines, std::span<const Box> reserved) {
    for (int k = 0; k <= tries; ++k)
        for (const int sign : {1, -1}) {
            const QRectF box = wanted.translated(step * (sign * k));
            const Box b{box.left(), box.top(), box.width(), box.height()};
            const bool crossed = std::any_of(lines.begin(), lines.end(), [&](const Segment& s) {
                return segmentMeetsRect(s.a.x, s.a.y, s.b.x, s.b.y, box.left(), box.top(),
                                        box.right(), box.bottom());
            });
            if (!crossed && std::none_of(reserved.begin(), reserved.end(),
                                         [&](const Box& r) { return r.overlaps(b); }))
                return box;
            if (k == 0)
                break;
        }
    return wanted;
}

QString gridCoordinate(double metres, double step, bool east) {
    const double size = std::fabs(metres);
    QString text = QString::fromStdString(tickText(size, step));
    if (size < step * 1e-6)
        return text;
    return text + u' ' + (east ? (metres > 0 ? u'E' : u'W') : (metres > 0 ? u'N' : u'S'));
}

std::vector<Box> paintGrid(QPainter& painter, const MapTransform& transform, const QRectF& area,
                           const DrawingStyle& style, double metres, std::span<const Box> avoid) {
    std::vector<Box> boxes;
    if (!(metres > 0.0))
        return boxes;
    painter.save();
    painter.setClipRect(area);
    const Point topLeft = transform.toMap(area.topLeft());
    const Point bottomRight = transform.toMap(area.bottomRight());
    const QFontMetricsF metrics = style.metrics();
    const double pad = 2.0 * style.unit;
    const double h = metrics.height();
    painter.setFont(style.font);
    const auto label = [&](const QRectF& box, const QString& text) {
        const Box b{box.left(), box.top(), box.width(), box.height()};
        if (std::any_of(avoid.begin(), avoid.end(), [&](const Box& a) { return a.overlaps(b); }))
            return;
        painter.setPen(style.secondary);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
        boxes.push_back({box.left(), box.top(), box.width(), box.height()});
    };
    // Every line's coordinate where they have room, else every 2nd, 5th, 10th line's.
    const double widest = metrics.horizontalAdvance(
        gridCoordinate(std::max({std::fabs(topLeft.x), std::fabs(bottomRight.x),
                                 std::fabs(topLeft.y), std::fabs(bottomRight.y)}) +
                           metres,
                       metres, true));
    int every = 1;
    for (const int k : {1, 2, 5, 10, 20, 50}) {
        every = k;
        if (k * metres * transform.scale >= widest + 3 * pad)
            break;
    }
    const auto labelled = [&](double k) {
        return std::fmod(std::fabs(k), static_cast<double>(every)) == 0.0;
    };
    for (double k = std::ceil(topLeft.x / metres); k * metres <= bottomRight.x; k += 1.0) {
        const double x = transform.toDevice({k * metres, 0.0}).x();
        painter.setPen(QPen(style.grid, 0.5 * style.unit));
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        const QString text = gridCoordinate(k * metres, metres, true);
        const double width = metrics.horizontalAdvance(text);
        // Where the whole of it fits: the area's edge would cut it off.
        if (labelled(k) && x + pad + width <= area.right())
            label(QRectF(x + pad, area.top() + pad, width, h), text);
    }
    for (double k = std::ceil(bottomRight.y / metres); k * metres <= topLeft.y; k += 1.0) {
        const double y = transform.toDevice({0.0, k * metres}).y();
        painter.setPen(QPen(style.grid, 0.5 * style.unit));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        const QString text = gridCoordinate(k * metres, metres, false);
        const double width = metrics.horizontalAdvance(text);
        // Below the top edge's row of coordinates, and not past the right edge.
        if (!labelled(k) || y - pad - h < area.top() + h + 2 * pad ||
            area.left() + pad + width > area.right())
            continue;
        label(QRectF(area.left() + pad, y - pad - h, width, h), text);
    }
    painter.restore();
    return boxes;
}

QString northText(std::optional<double> declination) {
    if (!declination)
        return QStringLiteral("magnetic north");
    return QStringLiteral("true north (declination %1°)")
        .arg(QString::number(*declination, 'f', 1));
}

Box northArrowBox(const QPointF& tip, double length, const DrawingStyle& style,
                  const QString& text) {
    const QFontMetricsF metrics = style.metrics();
    const double half = std::max(6.0 * style.unit, metrics.horizontalAdvance(text) / 2.0);
    return {tip.x() - half, tip.y(), 2.0 * half, length + style.unit + metrics.height()};
}

void paintNorthArrow(QPainter& painter, const QPointF& tip, double length,
                     const DrawingStyle& style, const QString& text) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double u = style.unit;
    const QPointF base = tip + QPointF(0, length);
    painter.setPen(QPen(style.text, 2.0 * u));
    painter.drawLine(base, tip + QPointF(0, 6 * u));
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.text);
    painter.drawPolygon(
        QPolygonF({tip, tip + QPointF(-5 * u, 10 * u), tip + QPointF(5 * u, 10 * u)}));
    painter.setFont(style.font);
    painter.setPen(style.text);
    const Box box = northArrowBox(tip, length, style, text);
    const double h = style.metrics().height();
    painter.drawText(QRectF(box.left, base.y() + u, box.width, h), Qt::AlignCenter, text);
    painter.restore();
}

Box scaleBarBox(const QPointF& left, double metres, double scale, const DrawingStyle& style) {
    const QFontMetricsF metrics = style.metrics();
    const double u = style.unit;
    const double width = std::max(
        metres * scale, metrics.horizontalAdvance(QString::fromStdString(metresText(metres))));
    const double top = left.y() - 8 * u - metrics.ascent();
    return {left.x() - u, top, width + 2 * u, left.y() + 5 * u - top};
}

void paintScaleBar(QPainter& painter, const QPointF& left, double metres, double scale,
                   const DrawingStyle& style) {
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

const std::vector<double>& MapDrawing::labelWidths(const DrawingStyle& style) const {
    const QString font =
        style.font.key() + u'@' + QString::number(reinterpret_cast<quintptr>(style.device));
    const std::size_t count = points().size();
    if (font != m_widthsFont || m_widths.size() != count) {
        const QFontMetricsF metrics = style.metrics();
        m_widths.clear();
        m_widths.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            m_widths.push_back(metrics.horizontalAdvance(labelText(i)));
        m_widthsFont = font;
    }
    return m_widths;
}

std::vector<StationLabel> MapDrawing::placeLabels(const MapTransform& transform, const QRectF& area,
                                                  const DrawingStyle& style,
                                                  std::span<const Box> reserved) const {
    std::vector<Point> at;
    at.reserve(points().size());
    for (const Point& p : points()) {
        const QPointF d = placed(p) ? transform.toDevice(p) : QPointF(NAN, NAN);
        at.push_back({d.x(), d.y()});
    }
    return placeStationLabels(
        at, labelWidths(style), style.metrics().height(), kLabelGap * style.unit, reserved,
        Box{area.left(), area.top(), area.width(), area.height()}, deviceLines(transform));
}

void MapDrawing::paintLabels(QPainter& painter, const MapTransform& transform,
                             const std::vector<StationLabel>& labels, const DrawingStyle& style,
                             const std::function<QColor(std::size_t)>& dot) const {
    painter.setPen(Qt::NoPen);
    for (const StationLabel& label : labels) {
        painter.setBrush(dot(label.station));
        painter.drawEllipse(transform.toDevice(points()[label.station]), kStationDot * style.unit,
                            kStationDot * style.unit);
    }
    painter.setPen(style.secondary);
    for (const StationLabel& label : labels)
        painter.drawText(QRectF(label.box.left, label.box.top, label.box.width, label.box.height),
                         Qt::AlignCenter, labelText(label.station));
}

} // namespace vexo
