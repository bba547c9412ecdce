#pragma once

#include "cavefile.h"
#include "network.h"

namespace vexo::cave {

// The cave as a network: every survey's stations SURVEY.0 … SURVEY.n and its legs by `legOf`
// (those the user excluded left out, a duplicate survey's marked so), the ties, and one anchor
// per piece (stations joined by legs and ties): its station listed first, station 0 of its
// survey added first where it has one, at east 0, north 0 and its gauge depth.
Network buildNetwork(const CaveContents& contents);

} // namespace vexo::cave
