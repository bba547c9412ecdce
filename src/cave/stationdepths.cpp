#include "stationdepths.h"

#include <utility>

namespace vexo::cave {

std::unordered_map<std::string, double> stationDepths(const Network& network) {
    std::unordered_map<std::string, std::pair<double, int>> sums;
    const auto read = [&](const std::string& station, double depth) {
        auto& [sum, count] = sums[station];
        sum += depth;
        ++count;
    };
    for (const NetworkLeg& leg : network.legs) {
        read(leg.from, leg.fromDepth);
        read(leg.to, leg.toDepth);
    }
    std::unordered_map<std::string, double> depths;
    for (const auto& [station, reading] : sums)
        depths.emplace(station, reading.first / reading.second);
    for (const Anchor& anchor : network.anchors)
        depths.emplace(anchor.station, anchor.at.depth);
    return depths;
}

} // namespace vexo::cave
