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

// What the section view draws: the card's plan positions, the depth profile and the figures of
// the page header.
struct SectionGeometry {
    MapSurvey plan;      // station 0 at the origin, one station per shot
    Point min{0.0, 0.0}; // plan extents; stations the plan cannot place are left out
    Point max{0.0, 0.0};
    std::vector<ProfilePoint>
        profile;              // one per station: depthIn of the first shot, then each depthOut
    std::size_t deepest = 0;  // station of the largest depth
    double totalLength = 0.0; // sum of the shots' length magnitudes
    double maxDepth = 0.0;
};

// A shot whose depth change exceeds its length has no plan position from there on; in the
// profile it adds no distance, so the depths stay drawn. The EOC record that closes a section
// is left out of the profile and the figures.
SectionGeometry sectionGeometry(const Section& section);

// The scale bar's length: the largest 1, 2 or 5 times a power of ten metres that is at most
// `maxMetres` (0 when `maxMetres` is not positive).
double scaleBarMetres(double maxMetres);

} // namespace vexo
