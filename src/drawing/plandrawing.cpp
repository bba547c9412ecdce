#include "plandrawing.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vexo {
namespace {

bool placed(const Point& p) {
    return !std::isnan(p.x) && !std::isnan(p.y);
}

constexpr double kStartRing = 7.0; // radius, in screen pixels

QString startWord() {
    return QStringLiteral("start");
}

} // namespace

PlanDrawing::PlanDrawing(const SectionGeometry& geometry, QString name)
    : m_geometry(geometry)
    , m_name(std::move(name)) {
    bool drawing = false;
    for (std::size_t i = 0; i < geometry.stations.size(); ++i) {
        const Point& p = geometry.stations[i];
        if (!placed(p)) {
            drawing = false;
            continue;
        }
        if (drawing) {
            m_traverse.lineTo(p.x, p.y);
            m_lines.push_back({geometry.stations[i - 1], p});
        } else {
            m_traverse.moveTo(p.x, p.y);
        }
        drawing = true;
    }
}

std::vector<LegendEntry> PlanDrawing::legend(const DrawingStyle& style) const {
    return {{m_name, style.line}};
}

std::vector<Box> PlanDrawing::startMark(const MapTransform& transform, const DrawingStyle& style,
                                        std::span<const Box> reserved) const {
    if (m_geometry.stations.empty() || !placed(m_geometry.stations.front()))
        return {};
    const QPointF at = transform.toDevice(m_geometry.stations.front());
    const double ring = kStartRing * style.unit;
    const QFontMetricsF metrics = style.metrics();
    const double width = metrics.horizontalAdvance(startWord());
    const double h = metrics.height();
    const Box ringBox{at.x() - ring, at.y() - ring, 2 * ring, 2 * ring};
    // Below left of the ring, where a station number seldom goes first; else another corner,
    // so that the scale bar or the arrow never crosses it.
    const Box sides[] = {{at.x() - ring - width, at.y() + ring, width, h},
                         {at.x() - ring - width, at.y() - ring - h, width, h},
                         {at.x() + ring, at.y() + ring, width, h},
                         {at.x() + ring, at.y() - ring - h, width, h}};
    for (const Box& word : sides)
        if (std::none_of(reserved.begin(), reserved.end(),
                         [&](const Box& r) { return r.overlaps(word); }))
            return {ringBox, word};
    return {ringBox, sides[0]};
}

const std::vector<double>& PlanDrawing::labelWidths(const DrawingStyle& style) const {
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
                                              const DrawingStyle& style,
                                              std::span<const Box> reserved) const {
    return placeLabels(transform, area, style, reserved);
}

std::vector<StationLabel> PlanDrawing::placeLabels(const MapTransform& transform,
                                                   const QRectF& area, const DrawingStyle& style,
                                                   std::span<const Box> reserved) const {
    std::vector<Point> at;
    at.reserve(m_geometry.stations.size());
    for (const Point& p : m_geometry.stations) {
        const QPointF d = placed(p) ? transform.toDevice(p) : QPointF(NAN, NAN);
        at.push_back({d.x(), d.y()});
    }
    std::vector<Box> kept(reserved.begin(), reserved.end());
    for (const Box& box : startMark(transform, style, reserved))
        kept.push_back(box);
    return mapLabels(at, labelWidths(style), style, kept, area, deviceLines(transform));
}

void PlanDrawing::paint(QPainter& painter, const MapTransform& transform, const QRectF& area,
                        const DrawingStyle& style, double gridMetres,
                        std::span<const Box> reserved) const {
    painter.save();
    painter.setClipRect(area);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(style.font);

    std::vector<Box> kept = paintGrid(painter, transform, area, style, gridMetres);
    kept.insert(kept.end(), reserved.begin(), reserved.end());

    // The traverse as one path in metres under the map's transform.
    painter.save();
    painter.translate(transform.origin);
    painter.scale(transform.scale, -transform.scale);
    // Cosmetic: as wide at any zoom, and on the screen the fast one-pixel path.
    QPen traverse(style.line, 1.0 * style.unit);
    traverse.setCosmetic(true);
    painter.setPen(traverse);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(m_traverse);
    painter.restore();

    const std::vector<StationLabel> placedLabels = placeLabels(transform, area, style, kept);
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.line);
    for (const StationLabel& label : placedLabels)
        painter.drawEllipse(transform.toDevice(m_geometry.stations[label.station]),
                            kStationDot * style.unit, kStationDot * style.unit);
    painter.setPen(style.secondary);
    for (const StationLabel& label : placedLabels)
        painter.drawText(QRectF(label.box.left, label.box.top, label.box.width, label.box.height),
                         Qt::AlignCenter, QString::number(label.station));

    const std::vector<Box> start = startMark(transform, style, kept);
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

} // namespace vexo
