#pragma once

// The simulator's survey as a network tied into loops, for the tests of loops and adjustment.

#include "centreline.h"
#include "networkbuilder.h"
#include "surveymemory.h"

#include <cmath>
#include <string>
#include <vector>

namespace vexo::cave::testing {

enum class Headings { AsSurveyed, Cardinal };

// Six of the simulator's sections laid end to end (each starts where the one before ended, at
// that depth; vertical legs left out, depths following on from shot to shot as the simulator's
// do), closed into four loops by short traverses CL1 … CL4 from one station of the chain to
// another (at most four, where two stations 20 legs apart come within 60 m): an east–west leg
// carrying the depth change and a level north–south one, each a few decimetres off what the
// chain's own layout needs. The loops close exactly in depth.
inline Network simulatorLoops(Headings headings) {
    SurveyMemoryOptions options;
    options.seed = 7;
    options.sections = 6;
    options.minShots = 20;
    options.maxShots = 60;
    SectionList list;
    for (const SimSection& s : generateSurveyMemory(options))
        list.sections.push_back(s.section);
    Network n;
    std::string previousEnd;
    for (const Centreline& c : buildCentrelines(list)) {
        std::vector<LegSpec> legs;
        for (const Leg& leg : c.legs)
            if (!leg.vertical) {
                const double heading = leg.compassTenths / 10.0;
                legs.push_back(
                    {leg.tape,
                     headings == Headings::Cardinal ? 90.0 * std::round(heading / 90.0) : heading,
                     leg.fromDepth, leg.toDepth});
            }
        if (legs.empty())
            continue;
        if (!n.legs.empty())
            legs.front().fromDepth = n.legs.back().toDepth;
        for (std::size_t k = 1; k < legs.size(); ++k)
            legs[k].fromDepth = legs[k - 1].toDepth;
        for (LegSpec& leg : legs)
            leg.tape = std::max(leg.tape, std::abs(leg.toDepth - leg.fromDepth) + 0.5);
        addSurvey(n, c.surveyName, legs);
        if (previousEnd.empty())
            addAnchor(n, c.surveyName + ".0", {0, 0, legs.front().fromDepth});
        else
            addTie(n, c.surveyName + ".0", previousEnd);
        previousEnd = c.surveyName + "." + std::to_string(legs.size());
    }

    // The chain as laid: the position of each leg's end.
    std::vector<Position> end(n.legs.size());
    Position at{0, 0, n.legs.empty() ? 0.0 : n.legs.front().fromDepth};
    for (std::size_t l = 0; l < n.legs.size(); ++l) {
        const Position d = displacement(n.legs[l]);
        at = {at.east + d.east, at.north + d.north, n.legs[l].toDepth};
        end[l] = at;
    }
    const double errors[][2] = {{0.3, -0.2}, {-0.25, 0.15}, {0.2, 0.3}, {-0.1, -0.35}};
    int loops = 0;
    for (std::size_t i = 0; i + 30 < end.size() && loops < 4; i += 25)
        for (std::size_t j = i + 20; j < end.size(); ++j) {
            const double de = end[j].east - end[i].east;
            const double dn = end[j].north - end[i].north;
            if (std::abs(de) < 3 || std::abs(dn) < 3 || std::hypot(de, dn) > 60)
                continue;
            const double dz = end[j].depth - end[i].depth;
            const double eastward = std::abs(de) + errors[loops][0];
            const std::string name = "CL" + std::to_string(loops + 1);
            addSurvey(
                n, name,
                {{std::hypot(eastward, dz), de > 0 ? 90.0 : 270.0, end[i].depth, end[j].depth},
                 level(std::abs(dn) + errors[loops][1], dn > 0 ? 0.0 : 180.0, end[j].depth)});
            addTie(n, name + ".0", n.legs[i].to);
            addTie(n, name + ".2", n.legs[j].to);
            ++loops;
            break;
        }
    return n;
}

} // namespace vexo::cave::testing
