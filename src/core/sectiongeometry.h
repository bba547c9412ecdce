#pragma once

#include "mapsurvey.h"
#include "section.h"

#include <cstddef>
#include <vector>

namespace vexo {

// One station of the depth profile: horizontal distance along the traverse from the first
// station, and depth (metres, growing downward).
struct ProfilePoint {
    double distance;
    double depth;
};

// What the section view and the printed plan draw: the stations as a map, the depth profile and
// the figures of the header and the title block.
struct SectionGeometry {
    MapSurvey plan; // the card's plan positions, station 0 at the origin, one station per shot
    // The same stations as a map: x grows to the east, y to the north (metres). The card's
    // thumbnail keeps its own orientation; every drawing to scale uses these.
    std::vector<Point> stations; // station 0 to the last measured shot's end, placed by legOf
    Point min{0.0, 0.0};         // map extents
    Point max{0.0, 0.0};
    std::vector<ProfilePoint>
        profile;                   // one per station: depthIn of the first shot, then each depthOut
    std::size_t deepest = 0;       // station of the largest depth
    std::size_t shots = 0;         // the measured shots: the record that closes a section is none
    bool closingRecord = false;    // the section ends with that record
    double totalLength = 0.0;      // sum of the shots' length magnitudes, along the slope
    double horizontalLength = 0.0; // the profile's distance: the shots projected on the level
    double maxDepth = 0.0;
};

// A shot whose depth change reaches its length is a vertical leg, as every export writes it: in
// the map its end stands on its start, in the profile it adds no distance. The EOC record that
// closes a section is left out of the profile and the figures.
SectionGeometry sectionGeometry(const Section& section);

// The map turned by `degrees` clockwise about station 0 (a declination east turns magnetic
// headings to true ones), its extents with it; the profile is unchanged.
SectionGeometry turnedMap(SectionGeometry geometry, double degrees);

// A plan position of MapSurvey as a map position: heading 0 points north (+y) and heading 900
// east (+x). MapSurvey has east at -x.
Point mapPosition(const Point& plan);

// The largest 1, 2 or 5 times a power of ten metres that is at most `maxMetres` (0 when
// `maxMetres` is not positive).
double scaleBarMetres(double maxMetres);

} // namespace vexo
