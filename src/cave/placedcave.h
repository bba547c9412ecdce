#pragma once

#include "georeference.h"

#include <string>
#include <vector>

namespace vexo::cave {

// The fixed part of a cave on the Earth: what the GeoJSON, KML and GPX exports write.
struct PlacedStation {
    std::string name; // SURVEY.k
    std::string survey;
    GeoPoint place;
    double depth = 0.0;    // metres, down, as the gauge read it
    double altitude = 0.0; // metres: the surface's altitude − depth
    bool entrance = false; // the fixed station of its piece
};

struct PlacedLeg {
    std::string survey;
    std::string from;
    std::string to;
    double fromDepth = 0.0;
    double toDepth = 0.0;
};

struct PlacedCave {
    std::string name;
    std::vector<std::string> surveys; // in the cave's order
    std::vector<PlacedStation> stations;
    std::vector<PlacedLeg> legs; // both ends among `stations`
};

} // namespace vexo::cave
