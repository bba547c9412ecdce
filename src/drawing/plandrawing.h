#pragma once

#include "drawingstyle.h"
#include "mapdrawing.h"
#include "sectiongeometry.h"
#include "stationlabels.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

class QPainter;

namespace vexo {

// The plan of one section: the traverse, the stations with their numbers (thinned so that none
// overlap, clear of the lines), the start marked, and on request a grid. The north arrow and
// the scale bar are separate so that each surface puts them where it has room; the boxes they
// cover are passed as `reserved`.
class PlanDrawing : public MapDrawing {
public:
    // `name` is what the legend calls the section.
    explicit PlanDrawing(const SectionGeometry& geometry, QString name = {});

    std::span<const Segment> lines() const override { return m_lines; }
    std::span<const Point> points() const override { return m_geometry.stations; }
    Point min() const override { return m_geometry.min; }
    Point max() const override { return m_geometry.max; }
    std::vector<LegendEntry> legend(const DrawingStyle& style) const override;

    // The labels `paint` would write for `area` under `transform`.
    std::vector<StationLabel> labels(const MapTransform& transform, const QRectF& area,
                                     const DrawingStyle& style,
                                     std::span<const Box> reserved = {}) const;
    // The start ring and the word "start" beside it (on the first side inside `area` and clear
    // of `reserved`, the ring alone when no side is), in device units; none when the first
    // station has no place in `area`.
    std::vector<Box> startMark(const MapTransform& transform, const QRectF& area,
                               const DrawingStyle& style, std::span<const Box> reserved = {}) const;
    void paint(QPainter& painter, const MapTransform& transform, const QRectF& area,
               const DrawingStyle& style, double gridMetres = 0.0,
               std::span<const Box> reserved = {}) const override;

protected:
    QString labelText(std::size_t station) const override { return QString::number(station); }

private:
    const SectionGeometry& m_geometry;
    QString m_name;
    QPainterPath m_traverse; // in map metres, y up
    std::vector<Segment> m_lines;
};

} // namespace vexo
