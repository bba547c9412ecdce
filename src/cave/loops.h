#pragma once

#include "network.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace vexo::cave {

// Each station's index in Network::stations.
std::unordered_map<std::string, std::size_t> stationIndex(const Network& network);

// How the network is walked: from each piece's anchor along the legs, then over the ties in the
// order they were made, so that each survey is laid whole from the station it hangs on and every
// loop is closed by a tie where one can close it. Stations no anchor reaches start pieces of
// their own.
struct SpanningTree {
    std::unordered_map<std::string, std::size_t> index; // stationIndex of the network
    std::vector<std::size_t> parent;      // per station; a piece's first station is its own parent
    std::vector<LoopStep> toParent;       // per station: the step walked from it to its parent
    std::vector<std::size_t> depth;       // per station: steps from the piece's first station
    std::vector<std::size_t> piece;       // per station
    std::vector<std::size_t> order;       // the stations in the order they were reached
    std::vector<std::size_t> roots;       // the first station of each piece
    std::vector<LoopStep> closing;        // the legs and ties outside the tree, each closing a loop
    std::vector<std::size_t> closingFrom; // per closing step: the station it is walked from
};
SpanningTree spanningTree(const Network& network);

// The independent loops of the network (a cycle basis): one per leg or tie outside the
// spanning tree, walked from that step's station across it and back through the tree.
std::vector<Loop> independentLoops(const Network& network);
std::vector<Loop> independentLoops(const Network& network, const SpanningTree& tree);

// The sum of the legs' displacements walking round the loop (ties add nothing): how far the loop
// fails to close, east, north and in depth.
Position misclosure(const Network& network, const Loop& loop);
// The sum of the loop's legs' tape lengths.
double loopLength(const Network& network, const Loop& loop);

} // namespace vexo::cave
