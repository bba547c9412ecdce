#pragma once

#include "blunder.h"
#include "errormodel.h"
#include "network.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexo::cave {

// How well one loop of the cave closes.
struct LoopQuality {
    std::size_t loop = 0;              // its index in the loops assessed
    std::vector<std::string> stations; // as the loop walks them, the first repeated at the end
    double east = 0.0;                 // where the walk ends, less where it began
    double north = 0.0;
    double horizontal = 0.0;        // metres
    double horizontalLength = 0.0;  // of the loop's legs
    double horizontalPercent = 0.0; // of that length
    double vertical = 0.0; // metres: the gauges' differences at the loop's ties (gaugeDepths)
    double E = 0.0;        // horizontal misclosure over what the readings' σs let one expect
    bool flagged = false;
    std::optional<LikelyBlunder> likelyBlunder; // for a flagged loop only
};

// A loop is flagged past either: E above 3, or a horizontal misclosure above 2 % of its length
// (cave-diving surveys close to about that).
inline constexpr double kFlagE = 3.0;
inline constexpr double kFlagPercent = 2.0;

// The legs' displacements summed around the loop (east, north), and its vertical misclosure
// (depth): at each tie the depth the walk brings less the depth read on the other side.
Position loopMisclosure(const Network& network, const Loop& loop);
double loopHorizontalLength(const Network& network, const Loop& loop);

LoopQuality assessLoop(const Network& network, const Loop& loop, const ErrorModel& model);

// Every loop assessed, worst first: the flagged ones, then by E.
std::vector<LoopQuality> assessLoops(const Network& network, const std::vector<Loop>& loops,
                                     const ErrorModel& model);

// What the user is told when `survey` (just added or tied) closes a loop badly: "GAL closes to
// 4.2 % against ENT: likely blunder GAL.7–8" (the loop's other surveys in walking order); ""
// for a loop that is not flagged.
std::string closureNotice(const Network& network, const Loop& loop, const LoopQuality& quality,
                          std::string_view survey);

} // namespace vexo::cave
