#pragma once

#include "section.h"

#include <vector>

namespace vexo {

struct Point {
    double x;
    double y;
};

// Plan view of a section's traverse: the origin, then one station per shot. The arithmetic
// follows a fixed evaluation order so every build draws bit-identical thumbnails.
class MapSurvey {
public:
    std::vector<Point> points;

    // Expects an empty map: each shot starts from the point at its own index.
    void buildMap(const Section& section);
    // Smallest (largest) x and y found independently; NaN coordinates are skipped.
    Point getMinPoint() const;
    Point getMaxPoint() const;
    // The points scaled into the thumbnail frame: the larger extent spans 3.0 to 259.0 and
    // both axes are centred on 131.0.
    MapSurvey buildDisplayMap() const;
};

} // namespace vexo
