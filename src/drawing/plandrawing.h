#pragma once

#include "drawingstyle.h"
#include "sectiongeometry.h"
#include "stationlabels.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

class QPainter;

namespace vexo {

// Where the map is drawn: `scale` device units per metre, `origin` the device position of the
// map's (0, 0). North is up: a larger map y is drawn higher.
struct MapTransform {
    double scale = 1.0;
    QPointF origin;

    QPointF toDevice(const Point& map) const;
    Point toMap(const QPointF& device) const;
};

// The plan of one section: the traverse, the stations with their numbers (thinned so that none
// overlap), the start marked, and on request a grid. The north arrow and the scale bar are
// separate so that each surface puts them where it has room.
class PlanDrawing {
public:
    explicit PlanDrawing(const SectionGeometry& geometry);

    // The transform that shows every station inside `area`, centred.
    MapTransform fit(const QRectF& area) const;
    // The labels `paint` would write for `area` under `transform`.
    std::vector<StationLabel> labels(const MapTransform& transform, const QRectF& area,
                                     const DrawingStyle& style) const;
    // `gridMetres` 0 draws no grid.
    void paint(QPainter& painter, const MapTransform& transform, const QRectF& area,
               const DrawingStyle& style, double gridMetres = 0.0) const;

private:
    // The start ring and the word beside it, in device units.
    std::vector<Box> startMark(const MapTransform& transform, const DrawingStyle& style) const;

    // The width of each station's number, measured once per font: a repaint of thousands of
    // stations need not measure them again.
    const std::vector<double>& labelWidths(const DrawingStyle& style) const;

    const SectionGeometry& m_geometry;
    QPainterPath m_traverse; // in map metres, y up
    mutable std::vector<double> m_widths;
    mutable QString m_widthsFont;
};

// An arrow pointing up with "N" under it, `length` device units long, its tip at `tip`.
void paintNorthArrow(QPainter& painter, const QPointF& tip, double length,
                     const DrawingStyle& style);
// A bar of `metres` at `scale` device units per metre from `left` (its left end, on the base
// line), labelled with its length.
void paintScaleBar(QPainter& painter, const QPointF& left, double metres, double scale,
                   const DrawingStyle& style);

} // namespace vexo
