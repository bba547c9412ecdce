#pragma once

#include "network.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vexo::cave {

// A loop with how far it fails to close: east, north, depth, and its length along the legs.
struct LoopClosure {
    Loop loop;
    Position misclosure;
    double length = 0.0;
};

// The positions of the whole cave, unadjusted: each survey laid from the station it hangs on,
// leg by leg, breadth first over the ties. Depths are the gauges': a station reached over a tie
// keeps its own survey's reading, and the difference between the two readings at each tie is
// kept beside.
struct Layout {
    std::vector<Position> positions;         // per Network::stations
    std::vector<std::size_t> piece;          // per station: the piece it belongs to
    std::vector<double> tieDepthDifferences; // per Network::ties: gauge at b − gauge at a
    std::vector<LoopClosure> loops;          // the independent loops
    std::size_t pieces = 0;
};

Layout layOut(const Network& network);

// Each station's depth as its own survey's gauge gives it: the reading at the first station of
// a run of legs, then each leg's depth change (the section's closing shot reads no depth of its
// own); 0 for a station without legs.
std::vector<double> gaugeDepths(const Network& network);

// The surveys of each piece, pieces and surveys in the cave's order (a station "SURVEY.k" belongs
// to SURVEY).
std::vector<std::vector<std::string>> pieceSurveys(const Network& network, const Layout& layout);

// The survey of a station name "SURVEY.k".
std::string surveyOfStation(const std::string& station);

} // namespace vexo::cave
