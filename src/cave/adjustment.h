#pragma once

#include "errormodel.h"
#include "network.h"

#include <vector>

namespace vexo::cave {

// The cave's stations where the legs agree best, in the least-squares sense: each leg weighed by
// the inverse of its horizontal covariance, every piece held at its anchor; a leg of no length
// joins its two stations into one place, as a tie does. Only the horizontal
// is adjusted: the gauge is absolute, so a station keeps its gauge's depth (gaugeDepths), or the
// mean of the readings where tied stations' gauges read the place differently.
struct Adjustment {
    std::vector<Position> positions; // one per Network::stations, in that order
    // One per Network::legs: how far the adjustment moved the leg's `to` against its `from`,
    // horizontally (metres); zero in a piece without loops.
    std::vector<double> legCorrections;
};

// Raises std::invalid_argument when a leg, tie or anchor names a station the network does not
// list, or a piece has no anchor.
Adjustment adjust(const Network& network, const ErrorModel& model);

} // namespace vexo::cave
