#include "plandrawing.h"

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

std::vector<Box> PlanDrawing::startMark(const MapTransform& transform, const QRectF& area,
                                        const DrawingStyle& style,
                                        std::span<const Box> reserved) const {
    if (m_geometry.stations.empty() || !placed(m_geometry.stations.front()))
        return {};
    const QPointF at = transform.toDevice(m_geometry.stations.front());
    // On another page, or out of view: nothing to mark here.
    if (!area.contains(at))
        return {};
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
        if (area.contains(QRectF(word.left, word.top, word.width, word.height)) &&
            std::none_of(reserved.begin(), reserved.end(),
                         [&](const Box& r) { return r.overlaps(word); }))
            return {ringBox, word};
    // No side free: the ring alone says it.
    return {ringBox};
}

std::vector<StationLabel> PlanDrawing::labels(const MapTransform& transform, const QRectF& area,
                                              const DrawingStyle& style,
                                              std::span<const Box> reserved) const {
    std::vector<Box> kept(reserved.begin(), reserved.end());
    for (const Box& box : startMark(transform, area, style, reserved))
        kept.push_back(box);
    return placeLabels(transform, area, style, kept);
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

    paintLabels(painter, transform, labels(transform, area, style, kept), style,
                [&](std::size_t) { return style.line; });

    const std::vector<Box> start = startMark(transform, area, style, kept);
    if (!start.empty()) {
        const QPointF at = transform.toDevice(m_geometry.stations.front());
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(style.start, 2.0 * style.unit));
        painter.drawEllipse(at, kStartRing * style.unit, kStartRing * style.unit);
    }
    if (start.size() > 1) {
        painter.setPen(style.start);
        const Box& word = start[1];
        painter.drawText(QRectF(word.left, word.top, word.width, word.height), Qt::AlignCenter,
                         startWord());
    }
    painter.restore();
}

} // namespace vexo
