#include "blunder.h"

#include "loopquality.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace vexo::cave {
namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;
constexpr double kAlike = 1e-3;      // metres
constexpr double kLeastSigma = 1e-9; // where a σ was set to zero

std::string oneDecimal(double value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", value);
    return buf;
}

double percentOf(double misclosure, double length) {
    return length > 0.0 ? 100.0 * misclosure / length : 0.0;
}

} // namespace

std::optional<LikelyBlunder> findLikelyBlunder(const Network& network, const Loop& loop,
                                               const ErrorModel& model) {
    const Position m = loopMisclosure(network, loop);
    const double loopLength = loopHorizontalLength(network, loop);
    std::optional<LikelyBlunder> best;
    double bestSigmas = 0.0;
    const auto consider = [&](const LikelyBlunder& candidate, double sigmas) {
        const bool better =
            !best || candidate.misclosure < best->misclosure - kAlike ||
            (candidate.misclosure <= best->misclosure + kAlike && sigmas < bestSigmas);
        if (better) {
            best = candidate;
            bestSigmas = sigmas;
        }
    };
    for (const LoopStep& step : loop.steps) {
        if (step.kind != LoopStep::Kind::Leg)
            continue;
        const NetworkLeg& leg = network.legs[step.item];
        const double h = horizontalLength(leg);
        if (h <= 0.0)
            continue;
        const double sign = step.forward ? 1.0 : -1.0;
        const Position d = displacement(leg);
        // What the rest of the loop leaves for this leg to close.
        const double restEast = m.east - sign * d.east;
        const double restNorth = m.north - sign * d.north;
        const double rest = std::hypot(restEast, restNorth);

        // Turned to point the loop home: only the difference of the lengths stays.
        double heading = leg.heading;
        if (rest > 0.0) {
            heading = std::atan2(-sign * restEast, -sign * restNorth) * kDegrees;
            if (heading < 0.0)
                heading += 360.0;
        }
        const double turned = std::abs(rest - h);
        const double turn = std::abs(std::remainder(heading - leg.heading, 360.0));
        consider({step.item, LikelyBlunder::Reading::Heading, leg.heading, heading, turned,
                  percentOf(turned, loopLength)},
                 turn / std::max(model.headingDegrees, kLeastSigma));

        // Stretched along its heading as far as closes best, never past zero.
        const double ue = d.east / h;
        const double un = d.north / h;
        const double stretched = std::max(0.0, -sign * (ue * restEast + un * restNorth));
        const double left =
            std::hypot(restEast + sign * stretched * ue, restNorth + sign * stretched * un);
        const double dz = leg.toDepth - leg.fromDepth;
        const double tape = std::sqrt(stretched * stretched + dz * dz);
        consider({step.item, LikelyBlunder::Reading::Length, leg.tape, tape, left,
                  percentOf(left, loopLength - h + stretched)},
                 std::abs(tape - leg.tape) / std::max(lengthSigma(model, leg.tape), kLeastSigma));
    }
    return best;
}

std::string legName(const NetworkLeg& leg) {
    return leg.survey + "." + std::to_string(leg.index) + "\u2013" + std::to_string(leg.index + 1);
}

std::string blunderText(const Network& network, const LikelyBlunder& blunder) {
    const std::string reading = blunder.reading == LikelyBlunder::Reading::Heading
                                    ? "heading " + oneDecimal(blunder.recorded) + "\u00B0"
                                    : "length " + oneDecimal(blunder.recorded) + " m";
    return "likely blunder: " + legName(network.legs[blunder.leg]) + ", " + reading +
           " (the loop closes to " + oneDecimal(blunder.percentWithout) + " % without it)";
}

} // namespace vexo::cave
