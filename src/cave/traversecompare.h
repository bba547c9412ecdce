#pragma once

#include "errormodel.h"
#include "network.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexo::cave {

// An in-survey and the out-survey of its line compared station by station: IN.k against
// OUT.(m−k), both traverses laid from the station they share at the line's start
// (IN.0 = OUT.m).
struct TraverseComparison {
    struct Station {
        std::string in;          // "IN.k"
        std::string out;         // "OUT.(m−k)"
        double horizontal = 0.0; // metres between the two
        double vertical = 0.0;   // OUT's gauge less IN's
    };
    std::vector<Station> stations; // k = 0 … m
    // Where the traverses part: the k of the leg pair IN.k–k+1 / OUT.(m−k−1)–(m−k) that
    // disagrees most, measured in the σ the two legs allow, if that is more than 3 σ.
    std::optional<std::size_t> partsAt;
};

// Nothing unless both surveys have all their legs in the network and as many of them, the
// closing shots of no length at their ends not counted (m is OUT's last station before them).
std::optional<TraverseComparison> compareTraverses(const Network& network, std::string_view in,
                                                   std::string_view out, const ErrorModel& model);

} // namespace vexo::cave
