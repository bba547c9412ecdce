#pragma once

#include "network.h"

#include <string>
#include <unordered_map>

namespace vexo::cave {

// Each station's gauge depth: the mean of the readings its legs carry at it (a station between
// two shots is read at the end of one and the start of the next, which may differ). A station
// no leg touches takes its anchor's depth, if it has one.
std::unordered_map<std::string, double> stationDepths(const Network& network);

} // namespace vexo::cave
