#pragma once

#include "cavefile.h"
#include "network.h"

namespace vexo::cave {

// The cave as a network: every survey's stations SURVEY.0 … SURVEY.n and its legs by `legOf`,
// the ties, and one anchor per piece: station 0 of the piece's survey added first, at east 0,
// north 0 and its gauge depth.
Network buildNetwork(const CaveContents& contents);

} // namespace vexo::cave
