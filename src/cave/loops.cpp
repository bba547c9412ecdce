#include "loops.h"

#include <algorithm>
#include <deque>

namespace vexo::cave {
namespace {

constexpr std::size_t kUnreached = static_cast<std::size_t>(-1);

struct Edge {
    LoopStep step; // walked from the station whose list holds it
    std::size_t to;
};

struct Adjacency {
    std::vector<std::vector<Edge>> legs;
};

Adjacency adjacencyOf(const Network& network,
                      const std::unordered_map<std::string, std::size_t>& index) {
    Adjacency adj{std::vector<std::vector<Edge>>(network.stations.size())};
    for (std::size_t i = 0; i < network.legs.size(); ++i) {
        const auto a = index.find(network.legs[i].from), b = index.find(network.legs[i].to);
        if (a == index.end() || b == index.end() || a->second == b->second)
            continue;
        adj.legs[a->second].push_back({{LoopStep::Kind::Leg, i, true}, b->second});
        adj.legs[b->second].push_back({{LoopStep::Kind::Leg, i, false}, a->second});
    }
    return adj;
}

LoopStep reversed(LoopStep step) {
    step.forward = !step.forward;
    return step;
}

} // namespace

std::unordered_map<std::string, std::size_t> stationIndex(const Network& network) {
    std::unordered_map<std::string, std::size_t> index;
    index.reserve(network.stations.size());
    for (std::size_t i = 0; i < network.stations.size(); ++i)
        index.emplace(network.stations[i], i);
    return index;
}

SpanningTree spanningTree(const Network& network) {
    SpanningTree tree;
    tree.index = stationIndex(network);
    const auto& index = tree.index;
    const Adjacency adj = adjacencyOf(network, index);
    const std::size_t n = network.stations.size();
    tree.parent.assign(n, kUnreached);
    tree.toParent.assign(n, LoopStep{});
    tree.depth.assign(n, 0);
    tree.piece.assign(n, kUnreached);
    tree.order.reserve(n);
    std::vector<bool> legUsed(network.legs.size()), tieUsed(network.ties.size());
    const auto used = [&](const LoopStep& step) {
        const bool was = legUsed[step.item];
        legUsed[step.item] = true;
        return was;
    };
    const auto reach = [&](std::size_t station, std::size_t from, const LoopStep& step) {
        tree.parent[station] = from;
        tree.toParent[station] = reversed(step);
        tree.depth[station] = tree.depth[from] + 1;
        tree.piece[station] = tree.piece[from];
        tree.order.push_back(station);
    };
    // The legs from `station`: into the tree where they reach a new station, else
    // (once per edge) closing a loop.
    const auto walk = [&](std::size_t station, const std::vector<Edge>& edges, auto&& reached) {
        for (const Edge& e : edges) {
            if (used(e.step))
                continue;
            if (tree.parent[e.to] == kUnreached) {
                reach(e.to, station, e.step);
                reached(e.to);
            } else {
                tree.closing.push_back(e.step);
                tree.closingFrom.push_back(station);
            }
        }
    };

    std::vector<std::size_t> starts;
    for (const Anchor& anchor : network.anchors)
        if (const auto it = index.find(anchor.station); it != index.end())
            starts.push_back(it->second);
    for (std::size_t i = 0; i < n; ++i)
        starts.push_back(i);

    for (const std::size_t root : starts) {
        if (tree.parent[root] != kUnreached)
            continue;
        tree.parent[root] = root;
        tree.piece[root] = tree.roots.size();
        tree.roots.push_back(root);
        tree.order.push_back(root);
        const auto flood = [&](std::size_t start) {
            std::deque<std::size_t> legsToWalk{start};
            while (!legsToWalk.empty()) {
                const std::size_t s = legsToWalk.front();
                legsToWalk.pop_front();
                walk(s, adj.legs[s], [&](std::size_t t) { legsToWalk.push_back(t); });
            }
        };
        flood(root);
        // The ties in the order they were made, again while one hangs another survey on the
        // piece: each survey hangs on the first tie made to it, and the later ones close loops.
        for (bool hung = true; hung;) {
            hung = false;
            for (std::size_t i = 0; i < network.ties.size(); ++i) {
                const auto a = index.find(network.ties[i].a), b = index.find(network.ties[i].b);
                if (tieUsed[i] || a == index.end() || b == index.end() || a->second == b->second)
                    continue;
                const bool hasA = tree.parent[a->second] != kUnreached;
                const bool hasB = tree.parent[b->second] != kUnreached;
                if (!hasA && !hasB)
                    continue;
                tieUsed[i] = true;
                const LoopStep step{LoopStep::Kind::Tie, i, hasA};
                const std::size_t from = hasA ? a->second : b->second;
                const std::size_t to = hasA ? b->second : a->second;
                if (hasA && hasB) {
                    tree.closing.push_back(step);
                    tree.closingFrom.push_back(from);
                    continue;
                }
                reach(to, from, step);
                flood(to);
                hung = true;
            }
        }
    }
    return tree;
}

std::vector<Loop> independentLoops(const Network& network) {
    return independentLoops(network, spanningTree(network));
}

std::vector<Loop> independentLoops(const Network& network, const SpanningTree& tree) {
    const auto stepTarget = [&](const LoopStep& step) {
        if (step.kind == LoopStep::Kind::Leg) {
            const NetworkLeg& leg = network.legs[step.item];
            return step.forward ? leg.to : leg.from;
        }
        const Tie& tie = network.ties[step.item];
        return step.forward ? tie.b : tie.a;
    };
    const auto& index = tree.index;
    std::vector<Loop> loops;
    for (std::size_t i = 0; i < tree.closing.size(); ++i) {
        const std::size_t from = tree.closingFrom[i];
        std::size_t up = index.at(stepTarget(tree.closing[i]));
        std::size_t down = from;
        Loop loop;
        loop.stations = {network.stations[from], network.stations[up]};
        loop.steps = {tree.closing[i]};
        // From the far end up to where the two paths meet, then down to where the loop began.
        std::vector<std::size_t> downPath;
        while (tree.depth[down] > tree.depth[up]) {
            downPath.push_back(down);
            down = tree.parent[down];
        }
        std::vector<std::size_t> upPath;
        while (tree.depth[up] > tree.depth[down]) {
            upPath.push_back(up);
            up = tree.parent[up];
        }
        while (up != down) {
            upPath.push_back(up);
            up = tree.parent[up];
            downPath.push_back(down);
            down = tree.parent[down];
        }
        for (const std::size_t s : upPath) {
            loop.steps.push_back(tree.toParent[s]);
            loop.stations.push_back(network.stations[tree.parent[s]]);
        }
        for (auto it = downPath.rbegin(); it != downPath.rend(); ++it) {
            loop.steps.push_back(reversed(tree.toParent[*it]));
            loop.stations.push_back(network.stations[*it]);
        }
        loops.push_back(std::move(loop));
    }
    return loops;
}

Position misclosure(const Network& network, const Loop& loop) {
    Position sum;
    for (const LoopStep& step : loop.steps) {
        if (step.kind != LoopStep::Kind::Leg)
            continue;
        const Position d = displacement(network.legs[step.item]);
        const double sign = step.forward ? 1.0 : -1.0;
        sum.east += sign * d.east;
        sum.north += sign * d.north;
        sum.depth += sign * d.depth;
    }
    return sum;
}

double loopLength(const Network& network, const Loop& loop) {
    double length = 0.0;
    for (const LoopStep& step : loop.steps)
        if (step.kind == LoopStep::Kind::Leg)
            length += network.legs[step.item].tape;
    return length;
}

} // namespace vexo::cave
