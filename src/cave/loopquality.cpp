#include "loopquality.h"

#include "layout.h"
#include "loops.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vexo::cave {
namespace {

// The gauges' depths, per Network::stations, and where each station is in it.
struct Depths {
    std::vector<double> gauge;
    std::unordered_map<std::string, std::size_t> index;
};

Depths depthsOf(const Network& network) {
    return {gaugeDepths(network), stationIndex(network)};
}

double tieDifferences(const Network& network, const Loop& loop, const Depths& depths) {
    const auto depthOf = [&](const std::string& station) {
        const auto it = depths.index.find(station);
        return it == depths.index.end() ? 0.0 : depths.gauge[it->second];
    };
    double sum = 0.0;
    for (const LoopStep& step : loop.steps) {
        if (step.kind != LoopStep::Kind::Tie)
            continue;
        const Tie& tie = network.ties[step.item];
        const std::string& arrival = step.forward ? tie.a : tie.b;
        const std::string& departure = step.forward ? tie.b : tie.a;
        sum += depthOf(arrival) - depthOf(departure);
    }
    return sum;
}

Position misclosureOf(const Network& network, const Loop& loop, const Depths& depths) {
    Position m = misclosure(network, loop);
    m.depth = tieDifferences(network, loop, depths);
    return m;
}

LoopQuality assess(const Network& network, const Loop& loop, const ErrorModel& model,
                   const Depths& depths) {
    LoopQuality q;
    q.stations = loop.stations;
    const Position m = misclosureOf(network, loop, depths);
    q.east = m.east;
    q.north = m.north;
    q.vertical = m.depth;
    q.horizontal = std::hypot(m.east, m.north);
    q.horizontalLength = loopHorizontalLength(network, loop);
    q.horizontalPercent =
        q.horizontalLength > 0.0 ? 100.0 * q.horizontal / q.horizontalLength : 0.0;
    double variance = 0.0;
    for (const LoopStep& step : loop.steps)
        if (step.kind == LoopStep::Kind::Leg)
            variance += horizontalCovariance(network.legs[step.item], model).trace();
    q.E = variance > 0.0 ? q.horizontal / std::sqrt(variance) : 0.0;
    q.flagged = q.E > kFlagE || q.horizontalPercent > kFlagPercent;
    if (q.flagged)
        q.likelyBlunder = findLikelyBlunder(network, loop, model);
    return q;
}

} // namespace

Position loopMisclosure(const Network& network, const Loop& loop) {
    return misclosureOf(network, loop, depthsOf(network));
}

double loopHorizontalLength(const Network& network, const Loop& loop) {
    double length = 0.0;
    for (const LoopStep& step : loop.steps)
        if (step.kind == LoopStep::Kind::Leg)
            length += horizontalLength(network.legs[step.item]);
    return length;
}

LoopQuality assessLoop(const Network& network, const Loop& loop, const ErrorModel& model) {
    return assess(network, loop, model, depthsOf(network));
}

std::vector<LoopQuality> assessLoops(const Network& network, const std::vector<Loop>& loops,
                                     const ErrorModel& model) {
    std::vector<LoopQuality> out;
    out.reserve(loops.size());
    const Depths depths = depthsOf(network);
    for (std::size_t i = 0; i < loops.size(); ++i) {
        out.push_back(assess(network, loops[i], model, depths));
        out.back().loop = i;
    }
    std::stable_sort(out.begin(), out.end(), [](const LoopQuality& a, const LoopQuality& b) {
        if (a.flagged != b.flagged)
            return a.flagged;
        return a.E > b.E;
    });
    return out;
}

std::string closureNotice(const Network& network, const Loop& loop, const LoopQuality& quality,
                          std::string_view survey) {
    if (!quality.flagged)
        return {};
    std::vector<std::string> others;
    for (const LoopStep& step : loop.steps)
        if (step.kind == LoopStep::Kind::Leg) {
            const std::string& s = network.legs[step.item].survey;
            if (s != survey && std::find(others.begin(), others.end(), s) == others.end())
                others.push_back(s);
        }
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.1f", quality.horizontalPercent);
    std::string out = std::string(survey) + " closes to " + percent + " %";
    for (std::size_t i = 0; i < others.size(); ++i)
        out += (i ? ", " : " against ") + others[i];
    if (quality.likelyBlunder)
        out += ": likely blunder " + legName(network.legs[quality.likelyBlunder->leg]);
    return out;
}

} // namespace vexo::cave
