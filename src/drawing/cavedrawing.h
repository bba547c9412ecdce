#pragma once

#include "drawingstyle.h"
#include "mapdrawing.h"
#include "network.h"
#include "sectiongeometry.h"
#include "stationlabels.h"

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <map>
#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace vexo {

// Where each station of the cave stands, by name ("ENT.5"); a station missing here is not
// drawn.
using StationPositions = std::map<std::string, cave::Position>;

// The positions given one per Network::stations (as a layout of the cave gives them) by name;
// stations beyond `positions` get none.
StationPositions positionsByName(const cave::Network& network,
                                 const std::vector<cave::Position>& positions);

// The colour of the `index`th survey: dark, distinct hues that read on white paper and on the
// window's surface, repeating after a dozen.
QColor surveyColour(std::size_t index);

// The plan of the whole cave, north up: each survey's legs in its own colour, the ties marked,
// the station names (thinned so that none overlap, clear of the lines) as the section's plan
// writes its numbers. The north arrow and the scale bar are the surface's, as for a section.
class CaveDrawing : public MapDrawing {
public:
    CaveDrawing(const cave::Network& network, const StationPositions& positions);

    std::span<const Segment> lines() const override { return m_lines; }
    std::span<const Point> points() const override { return m_points; }
    Point min() const override { return m_min; }
    Point max() const override { return m_max; }
    // Every survey with its colour, in the cave's order.
    std::vector<LegendEntry> legend(const DrawingStyle& style) const override;

    // The surveys in the cave's order, and the colour each is drawn in.
    const std::vector<std::string>& surveys() const { return m_surveys; }
    QColor colourOf(const std::string& survey) const;
    // The stations as Network::stations orders them, and their map positions (NaN where the
    // positions have none).
    const std::vector<std::string>& stations() const { return m_names; }
    // The station whose dot is nearest `device` within `radius` device units.
    std::optional<std::size_t> stationAt(const MapTransform& transform, const QPointF& device,
                                         double radius) const;
    // The ties' marks in device units: one box per tie station placed.
    std::vector<Box> tieMarks(const MapTransform& transform, const DrawingStyle& style) const;
    // The labels `paint` writes; StationLabel::station indexes stations().
    std::vector<StationLabel> labels(const MapTransform& transform, const QRectF& area,
                                     const DrawingStyle& style,
                                     std::span<const Box> reserved = {}) const;
    void paint(QPainter& painter, const MapTransform& transform, const QRectF& area,
               const DrawingStyle& style, double gridMetres = 0.0,
               std::span<const Box> reserved = {}) const override;

protected:
    QString labelText(std::size_t station) const override {
        return QString::fromStdString(m_names[station]);
    }

private:
    std::vector<std::string> m_names;
    std::vector<Point> m_points;
    std::vector<std::string> m_surveys;
    std::vector<QPainterPath> m_paths; // per survey, in map metres
    std::vector<Segment> m_lines;
    std::vector<std::pair<std::size_t, std::size_t>> m_ties; // station indexes
    Point m_min{0.0, 0.0};
    Point m_max{0.0, 0.0};
};

// The depth profile of one survey of the cave, as a section's: horizontal distance along its
// legs from its station 0 and the stations' depths from `positions`, with the figures the
// title block gives (legs, length along the legs and on the level, deepest station). An
// unknown survey gives an empty profile.
SectionGeometry surveyProfile(const cave::Network& network, const StationPositions& positions,
                              const std::string& survey);

} // namespace vexo
