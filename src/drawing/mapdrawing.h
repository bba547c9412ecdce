#pragma once

#include "drawingstyle.h"
#include "mapsurvey.h"
#include "stationlabels.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>
#include <span>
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

// A survey and the colour it is drawn in, as the legend names it.
struct LegendEntry {
    QString name;
    QColor colour;
};

// A map drawn to scale (one section's plan, the whole cave's): what a screen and a printed page
// need to know of it. Map units are metres, x east and y north.
class MapDrawing {
public:
    virtual ~MapDrawing() = default;

    // The survey lines and the stations, in map metres.
    virtual std::span<const Segment> lines() const = 0;
    virtual std::span<const Point> points() const = 0;
    // The extent of every placed station.
    virtual Point min() const = 0;
    virtual Point max() const = 0;
    virtual std::vector<LegendEntry> legend(const DrawingStyle& style) const = 0;
    // Draws the map into `area`; no station label covers a box of `reserved` (device units)
    // or a survey line. `gridMetres` 0 draws no grid, else a grid with its coordinates at the
    // area's edges.
    virtual void paint(QPainter& painter, const MapTransform& transform, const QRectF& area,
                       const DrawingStyle& style, double gridMetres = 0.0,
                       std::span<const Box> reserved = {}) const = 0;

    // Whether any line or station lies in the map rectangle from `lo` to `hi`.
    bool shows(const Point& lo, const Point& hi) const;
    // The lines in device units, for labels and marks to keep clear of.
    std::vector<Segment> deviceLines(const MapTransform& transform) const;
    // The transform that shows every station inside `area`, centred.
    MapTransform fit(const QRectF& area) const;

protected:
    // What station `station` of points() is called on the map.
    virtual QString labelText(std::size_t station) const = 0;
    // Where the stations' labels stand inside `area`, clear of `reserved` and of the lines.
    std::vector<StationLabel> placeLabels(const MapTransform& transform, const QRectF& area,
                                          const DrawingStyle& style,
                                          std::span<const Box> reserved) const;
    // Each label with its station's dot, the dot in `dot(station)`.
    void paintLabels(QPainter& painter, const MapTransform& transform,
                     const std::vector<StationLabel>& labels, const DrawingStyle& style,
                     const std::function<QColor(std::size_t)>& dot) const;

private:
    // The width of each station's label, measured once per font: a repaint of thousands of
    // stations need not measure them again.
    const std::vector<double>& labelWidths(const DrawingStyle& style) const;

    mutable std::vector<double> m_widths;
    mutable QString m_widthsFont;
};

// The grid every `metres` over `area`, each line's coordinate written at the area's top and
// left edges ("20 m E", "10 m S") where it covers no box of `avoid` (the scale bar, the arrow);
// returns the boxes of those coordinates.
std::vector<Box> paintGrid(QPainter& painter, const MapTransform& transform, const QRectF& area,
                           const DrawingStyle& style, double metres,
                           std::span<const Box> avoid = {});

// The first of `wanted` moved by 0, +`step`, −`step`, +2 `step`, … (at most `tries` steps either
// way) that meets neither a line nor a reserved box: where a mark at a page's edge reads clear
// of the drawing; `wanted` itself when none is free.
QRectF clearSpot(const QRectF& wanted, const QPointF& step, int tries,
                 std::span<const Segment> lines, std::span<const Box> reserved);

// "20 m E", "0 m", "15 m S": a grid coordinate, whole metres or as many decimals as `step`
// needs.
QString gridCoordinate(double metres, double step, bool east);

// What the arrow points to: "magnetic north", or "true north (declination 2.5°)" once the
// headings are turned by a known declination.
QString northText(std::optional<double> declination);

// An arrow pointing up with `text` under it ("N" on the screen), `length` device units long,
// its tip at `tip`; and the box it covers.
void paintNorthArrow(QPainter& painter, const QPointF& tip, double length,
                     const DrawingStyle& style, const QString& text = QStringLiteral("N"));
Box northArrowBox(const QPointF& tip, double length, const DrawingStyle& style,
                  const QString& text = QStringLiteral("N"));
// A bar of `metres` at `scale` device units per metre from `left` (its left end, on the base
// line), labelled with its length; and the box it covers.
void paintScaleBar(QPainter& painter, const QPointF& left, double metres, double scale,
                   const DrawingStyle& style);
Box scaleBarBox(const QPointF& left, double metres, double scale, const DrawingStyle& style);

// The gap between a station and its label, and a station's dot, in screen pixels.
constexpr double kLabelGap = 4.0;
constexpr double kStationDot = 2.5;

} // namespace vexo
