#include "layout.h"

#include "loops.h"

namespace vexo::cave {

namespace {

std::vector<double> gaugeDepths(const Network& network,
                                const std::unordered_map<std::string, std::size_t>& index) {
    std::vector<double> depth(network.stations.size(), 0.0);
    std::vector<bool> known(network.stations.size(), false);
    for (const NetworkLeg& leg : network.legs) {
        const auto from = index.find(leg.from), to = index.find(leg.to);
        if (from == index.end() || to == index.end())
            continue;
        if (!known[from->second]) {
            depth[from->second] = leg.fromDepth;
            known[from->second] = true;
        }
        depth[to->second] = depth[from->second] + (leg.toDepth - leg.fromDepth);
        known[to->second] = true;
    }
    return depth;
}

} // namespace

std::vector<double> gaugeDepths(const Network& network) {
    return gaugeDepths(network, stationIndex(network));
}

Layout layOut(const Network& network) {
    const SpanningTree tree = spanningTree(network);
    const auto& index = tree.index;
    const std::vector<double> gauge = gaugeDepths(network, index);
    Layout layout;
    layout.positions.assign(network.stations.size(), Position{});
    layout.piece = tree.piece;
    layout.pieces = tree.roots.size();

    for (const std::size_t root : tree.roots)
        layout.positions[root] = {0.0, 0.0, gauge[root]};
    for (const Anchor& anchor : network.anchors)
        if (const auto it = index.find(anchor.station);
            it != index.end() && tree.parent[it->second] == it->second)
            layout.positions[it->second] = anchor.at;

    for (const std::size_t s : tree.order) {
        const std::size_t p = tree.parent[s];
        if (p == s)
            continue;
        const LoopStep& back = tree.toParent[s];
        const Position& from = layout.positions[p];
        if (back.kind == LoopStep::Kind::Tie) {
            layout.positions[s] = {from.east, from.north, gauge[s]};
            continue;
        }
        // The step from the parent to the station is the reverse of `back`.
        const Position d = displacement(network.legs[back.item]);
        const double sign = back.forward ? -1.0 : 1.0;
        layout.positions[s] = {from.east + sign * d.east, from.north + sign * d.north,
                               from.depth + sign * d.depth};
    }

    for (const Tie& tie : network.ties) {
        const auto a = index.find(tie.a), b = index.find(tie.b);
        layout.tieDepthDifferences.push_back(
            a == index.end() || b == index.end() ? 0.0 : gauge[b->second] - gauge[a->second]);
    }
    for (Loop& loop : independentLoops(network, tree)) {
        const Position m = misclosure(network, loop);
        const double length = loopLength(network, loop);
        layout.loops.push_back({std::move(loop), m, length});
    }
    return layout;
}

std::string surveyOfStation(const std::string& station) {
    return station.substr(0, station.rfind('.'));
}

std::vector<std::vector<std::string>> pieceSurveys(const Network& network, const Layout& layout) {
    std::vector<std::vector<std::string>> pieces(layout.pieces);
    for (std::size_t i = 0; i < network.stations.size(); ++i) {
        auto& surveys = pieces.at(layout.piece[i]);
        const std::string survey = surveyOfStation(network.stations[i]);
        // A survey's stations follow one another.
        if (surveys.empty() || surveys.back() != survey)
            surveys.push_back(survey);
    }
    return pieces;
}

} // namespace vexo::cave
