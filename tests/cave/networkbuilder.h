#pragma once

// Networks and loops built from known legs, for the cave's tests and benchmarks.

#include "network.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace vexo::cave::testing {

struct LegSpec {
    double tape = 0.0;
    double heading = 0.0;
    double fromDepth = 0.0;
    double toDepth = 0.0;
};

// A level leg: both depths `depth`.
inline LegSpec level(double tape, double heading, double depth = 0.0) {
    return {tape, heading, depth, depth};
}

inline std::string stationName(const std::string& survey, std::size_t k) {
    return survey + "." + std::to_string(k);
}

// SURVEY.0 … SURVEY.n, chained by the legs in order.
inline void addSurvey(Network& network, const std::string& survey,
                      const std::vector<LegSpec>& legs) {
    for (std::size_t k = 0; k <= legs.size(); ++k)
        network.stations.push_back(stationName(survey, k));
    for (std::size_t k = 0; k < legs.size(); ++k) {
        const LegSpec& s = legs[k];
        network.legs.push_back({stationName(survey, k), stationName(survey, k + 1), survey, k,
                                s.tape, s.heading, s.fromDepth, s.toDepth, false, false});
    }
}

inline void addTie(Network& network, const std::string& a, const std::string& b) {
    network.ties.push_back({a, b});
}

inline void addAnchor(Network& network, const std::string& station, Position at = {}) {
    network.anchors.push_back({station, at});
}

// The loop that walks `stations` in order (the first repeated at the end), each step the leg
// or tie between two neighbours.
inline Loop walk(const Network& network, const std::vector<std::string>& stations) {
    Loop loop{stations, {}};
    for (std::size_t i = 0; i + 1 < stations.size(); ++i) {
        const std::string& a = stations[i];
        const std::string& b = stations[i + 1];
        bool found = false;
        for (std::size_t l = 0; l < network.legs.size() && !found; ++l) {
            const NetworkLeg& leg = network.legs[l];
            if (leg.from == a && leg.to == b)
                loop.steps.push_back({LoopStep::Kind::Leg, l, true}), found = true;
            else if (leg.from == b && leg.to == a)
                loop.steps.push_back({LoopStep::Kind::Leg, l, false}), found = true;
        }
        for (std::size_t t = 0; t < network.ties.size() && !found; ++t) {
            const Tie& tie = network.ties[t];
            if (tie.a == a && tie.b == b)
                loop.steps.push_back({LoopStep::Kind::Tie, t, true}), found = true;
            else if (tie.a == b && tie.b == a)
                loop.steps.push_back({LoopStep::Kind::Tie, t, false}), found = true;
        }
        if (!found)
            throw std::invalid_argument("no leg or tie from " + a + " to " + b);
    }
    return loop;
}

} // namespace vexo::cave::testing
