#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace vexo {

// A station of a list of centrelines: the centreline's index and the station's number.
struct CentrelineStation {
    std::size_t centreline = 0;
    std::size_t station = 0;
    friend bool operator==(const CentrelineStation&, const CentrelineStation&) = default;
};

// A station held at a place: east, north and depth (positive down) in metres.
struct StationFix {
    CentrelineStation station;
    double east = 0.0;
    double north = 0.0;
    double depth = 0.0;
};

// How centrelines are joined into one survey, a whole cave: stations that are one place, and the
// stations held fixed (one per piece of the cave).
struct SurveyJoins {
    std::vector<std::pair<CentrelineStation, CentrelineStation>> equates;
    std::vector<StationFix> fixes;
};

} // namespace vexo
