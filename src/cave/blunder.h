#pragma once

#include "errormodel.h"
#include "network.h"

#include <cstddef>
#include <optional>
#include <string>

namespace vexo::cave {

// The one reading of a loop that, mended alone, closes the loop best: a heading or a length.
struct LikelyBlunder {
    enum class Reading { Heading, Length };
    std::size_t leg = 0; // index into Network::legs
    Reading reading = Reading::Heading;
    double recorded = 0.0;       // degrees or metres, as the leg has it
    double mended = 0.0;         // the value that closes the loop best
    double misclosure = 0.0;     // horizontal metres left once mended
    double percentWithout = 0.0; // of the mended loop's horizontal length
};

// Tries every leg of the loop: its heading turned, or its horizontal length changed, to what
// brings the loop's end nearest its start, the other reading kept. A vertical leg has neither
// to mend. Where two mends close it alike (to a millimetre: in a pair the in-leg and the
// out-leg of one stretch close it as well as each other), the smaller one in the reading's own
// σ is the likelier. Nothing for a loop without a leg to mend.
std::optional<LikelyBlunder> findLikelyBlunder(const Network& network, const Loop& loop,
                                               const ErrorModel& model);

// "XW1.12–13": a leg by its survey and its two stations.
std::string legName(const NetworkLeg& leg);

// "likely blunder: XW1.12–13, heading 45.0° (the loop closes to 0.4 % without it)", the reading
// as recorded.
std::string blunderText(const Network& network, const LikelyBlunder& blunder);

} // namespace vexo::cave
