#pragma once

// A network as cavern reads it, to compare its adjustment with ours: diving legs, each with its
// tape's σ, the ties as equates, every anchor fixed. `scale` multiplies every length, depth and
// σ, so that positions cavern keeps to the centimetre carry tenths of a millimetre.

#include "errormodel.h"
#include "network.h"

#include <cstdio>
#include <string>

namespace vexo::cave::testing {

inline std::string svxNumber(double value) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.6f", value);
    return buf;
}

inline std::string networkSvx(const Network& network, const ErrorModel& model, double scale = 1.0) {
    std::string out = "*begin\n*case preserve\n";
    out += "*sd compass " + svxNumber(model.headingDegrees) + " degrees\n";
    out += "*sd depth " + svxNumber(model.depth * scale) + " metres\n";
    std::string survey;
    for (const NetworkLeg& leg : network.legs) {
        if (leg.survey != survey) {
            if (!survey.empty())
                out += "*end " + survey + "\n";
            survey = leg.survey;
            out += "*begin " + survey + "\n*calibrate depth 0 -1\n";
            out += "*data diving from to tape compass fromdepth todepth\n";
        }
        out += "*sd tape " + svxNumber(lengthSigma(model, leg.tape) * scale) + " metres\n";
        out += std::to_string(leg.index) + " " + std::to_string(leg.index + 1) + " " +
               svxNumber(leg.tape * scale) + " " + svxNumber(leg.heading) + " " +
               svxNumber(leg.fromDepth * scale) + " " + svxNumber(leg.toDepth * scale) + "\n";
    }
    if (!survey.empty())
        out += "*end " + survey + "\n";
    for (const Tie& tie : network.ties)
        out += "*equate " + tie.a + " " + tie.b + "\n";
    for (const Anchor& anchor : network.anchors)
        out += "*fix " + anchor.station + " " + svxNumber(anchor.at.east * scale) + " " +
               svxNumber(anchor.at.north * scale) + " " + svxNumber(-anchor.at.depth * scale) +
               "\n";
    return out + "*end\n";
}

} // namespace vexo::cave::testing
