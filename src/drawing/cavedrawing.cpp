#include "cavedrawing.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace vexo {
namespace {

bool placed(const Point& p) {
    return !std::isnan(p.x) && !std::isnan(p.y);
}

std::string surveyOf(const std::string& station) {
    const auto dot = station.rfind('.');
    return dot == std::string::npos ? station : station.substr(0, dot);
}

// Half the side of a tie's square, in screen pixels: inside the labels' gap, so that a tied
// station keeps its name.
constexpr double kTieMark = 3.5;

} // namespace

StationPositions positionsByName(const cave::Network& network,
                                 const std::vector<cave::Position>& positions) {
    StationPositions named;
    for (std::size_t i = 0; i < network.stations.size() && i < positions.size(); ++i)
        named.emplace(network.stations[i], positions[i]);
    return named;
}

QColor surveyColour(std::size_t index) {
    // Material 700 and 800 shades: at least 4.5:1 against white.
    static const QColor colours[] = {
        QColor(0x15, 0x65, 0xC0), QColor(0xC6, 0x28, 0x28), QColor(0x2E, 0x7D, 0x32),
        QColor(0x6A, 0x1B, 0x9A), QColor(0xE6, 0x51, 0x00), QColor(0x00, 0x69, 0x5C),
        QColor(0xAD, 0x14, 0x57), QColor(0x4E, 0x34, 0x2E), QColor(0x28, 0x35, 0x93),
        QColor(0x82, 0x77, 0x17), QColor(0x00, 0x83, 0x8F), QColor(0x45, 0x5A, 0x64)};
    return colours[index % std::size(colours)];
}

CaveDrawing::CaveDrawing(const cave::Network& network, const StationPositions& positions)
    : m_names(network.stations) {
    std::unordered_map<std::string, std::size_t> index;
    std::unordered_map<std::string, std::size_t> surveyIndex;
    m_points.reserve(m_names.size());
    bool any = false;
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        index.emplace(m_names[i], i);
        const std::string survey = surveyOf(m_names[i]);
        if (surveyIndex.emplace(survey, m_surveys.size()).second)
            m_surveys.push_back(survey);
        const auto found = positions.find(m_names[i]);
        const Point p = found == positions.end() ? Point{NAN, NAN}
                                                 : Point{found->second.east, found->second.north};
        m_points.push_back(p);
        if (!placed(p))
            continue;
        m_min = any ? Point{std::min(m_min.x, p.x), std::min(m_min.y, p.y)} : p;
        m_max = any ? Point{std::max(m_max.x, p.x), std::max(m_max.y, p.y)} : p;
        any = true;
    }
    m_paths.resize(m_surveys.size());
    for (const cave::NetworkLeg& leg : network.legs) {
        const auto from = index.find(leg.from);
        const auto to = index.find(leg.to);
        if (from == index.end() || to == index.end())
            continue;
        const Point& a = m_points[from->second];
        const Point& b = m_points[to->second];
        if (!placed(a) || !placed(b))
            continue;
        auto survey = surveyIndex.find(leg.survey);
        if (survey == surveyIndex.end()) {
            survey = surveyIndex.emplace(leg.survey, m_surveys.size()).first;
            m_surveys.push_back(leg.survey);
            m_paths.emplace_back();
        }
        QPainterPath& path = m_paths[survey->second];
        if (path.isEmpty() || path.currentPosition() != QPointF(a.x, a.y))
            path.moveTo(a.x, a.y);
        path.lineTo(b.x, b.y);
        m_lines.push_back({a, b});
    }
    for (const cave::Tie& tie : network.ties) {
        const auto a = index.find(tie.a);
        const auto b = index.find(tie.b);
        if (a != index.end() && b != index.end())
            m_ties.emplace_back(a->second, b->second);
    }
}

std::vector<LegendEntry> CaveDrawing::legend(const DrawingStyle&) const {
    std::vector<LegendEntry> entries;
    entries.reserve(m_surveys.size());
    for (std::size_t i = 0; i < m_surveys.size(); ++i)
        entries.push_back({QString::fromStdString(m_surveys[i]), surveyColour(i)});
    return entries;
}

QColor CaveDrawing::colourOf(const std::string& survey) const {
    const auto found = std::find(m_surveys.begin(), m_surveys.end(), survey);
    return found == m_surveys.end()
               ? QColor()
               : surveyColour(static_cast<std::size_t>(found - m_surveys.begin()));
}

std::optional<std::size_t> CaveDrawing::stationAt(const MapTransform& transform,
                                                  const QPointF& device, double radius) const {
    std::optional<std::size_t> nearest;
    double best = radius * radius;
    for (std::size_t i = 0; i < m_points.size(); ++i) {
        if (!placed(m_points[i]))
            continue;
        const QPointF d = transform.toDevice(m_points[i]) - device;
        const double squared = d.x() * d.x() + d.y() * d.y();
        if (squared <= best) {
            best = squared;
            nearest = i;
        }
    }
    return nearest;
}

std::vector<Box> CaveDrawing::tieMarks(const MapTransform& transform,
                                       const DrawingStyle& style) const {
    std::vector<Box> marks;
    const double half = kTieMark * style.unit;
    for (const auto& [a, b] : m_ties)
        for (const std::size_t i : {a, b}) {
            if (!placed(m_points[i]))
                continue;
            const QPointF at = transform.toDevice(m_points[i]);
            marks.push_back({at.x() - half, at.y() - half, 2 * half, 2 * half});
        }
    return marks;
}

std::vector<StationLabel> CaveDrawing::labels(const MapTransform& transform, const QRectF& area,
                                              const DrawingStyle& style,
                                              std::span<const Box> reserved) const {
    std::vector<Box> kept(reserved.begin(), reserved.end());
    for (const Box& mark : tieMarks(transform, style))
        kept.push_back(mark);
    return placeLabels(transform, area, style, kept);
}

void CaveDrawing::paint(QPainter& painter, const MapTransform& transform, const QRectF& area,
                        const DrawingStyle& style, double gridMetres,
                        std::span<const Box> reserved) const {
    painter.save();
    painter.setClipRect(area);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(style.font);
    std::vector<Box> kept = paintGrid(painter, transform, area, style, gridMetres);
    kept.insert(kept.end(), reserved.begin(), reserved.end());

    painter.save();
    painter.translate(transform.origin);
    painter.scale(transform.scale, -transform.scale);
    painter.setBrush(Qt::NoBrush);
    for (std::size_t i = 0; i < m_paths.size(); ++i) {
        // One screen pixel wide: on the screen the fast path that needs no stroker.
        QPen pen(surveyColour(i), 1.0 * style.unit);
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.drawPath(m_paths[i]);
    }
    painter.restore();

    // A tie is a square on each of its stations, joined where the two stand apart (a loop's
    // misclosure).
    painter.setPen(QPen(style.text, 1.0 * style.unit));
    painter.setBrush(Qt::NoBrush);
    for (const auto& [a, b] : m_ties)
        if (placed(m_points[a]) && placed(m_points[b]))
            painter.drawLine(transform.toDevice(m_points[a]), transform.toDevice(m_points[b]));
    for (const Box& mark : tieMarks(transform, style))
        painter.drawRect(QRectF(mark.left, mark.top, mark.width, mark.height));

    paintLabels(painter, transform, labels(transform, area, style, kept), style,
                [&](std::size_t station) { return colourOf(surveyOf(m_names[station])); });
    painter.restore();
}

SectionGeometry surveyProfile(const cave::Network& network, const StationPositions& positions,
                              const std::string& survey) {
    std::vector<const cave::NetworkLeg*> legs;
    for (const cave::NetworkLeg& leg : network.legs)
        if (leg.survey == survey)
            legs.push_back(&leg);
    std::sort(legs.begin(), legs.end(),
              [](const auto* a, const auto* b) { return a->index < b->index; });
    SectionGeometry g;
    const auto at = [&](const std::string& station) -> std::optional<cave::Position> {
        const auto found = positions.find(station);
        return found == positions.end() ? std::nullopt : std::optional(found->second);
    };
    const auto add = [&](const cave::Position& p, double distance) {
        g.profile.push_back({distance, p.depth});
        const Point map{p.east, p.north};
        g.min =
            g.stations.empty() ? map : Point{std::min(g.min.x, map.x), std::min(g.min.y, map.y)};
        g.max =
            g.stations.empty() ? map : Point{std::max(g.max.x, map.x), std::max(g.max.y, map.y)};
        g.stations.push_back(map);
    };
    double distance = 0.0;
    for (const cave::NetworkLeg* leg : legs) {
        const auto from = at(leg->from);
        const auto to = at(leg->to);
        if (!from || !to)
            continue;
        if (g.profile.empty())
            add(*from, 0.0);
        distance += std::hypot(to->east - from->east, to->north - from->north);
        add(*to, distance);
        g.totalLength += leg->tape;
        ++g.shots;
    }
    if (g.profile.empty()) {
        const auto only = at(survey + ".0");
        if (!only)
            return g;
        add(*only, 0.0);
    }
    g.horizontalLength = distance;
    for (std::size_t i = 0; i < g.profile.size(); ++i)
        if (g.profile[i].depth > g.profile[g.deepest].depth)
            g.deepest = i;
    g.maxDepth = g.profile[g.deepest].depth;
    return g;
}

} // namespace vexo
