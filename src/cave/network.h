#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vexo::cave {

// The cave as a survey network, built from the cave file: what laying out, loops, the
// adjustment and the places all work on. Stations are named "SURVEY.k", k = 0 … legs, as in
// the exports.

// East, north and depth in metres; depth grows downward, as the gauge reads it.
struct Position {
    double east = 0.0;
    double north = 0.0;
    double depth = 0.0;
};

// One shot of a survey as a leg from SURVEY.k to SURVEY.k+1, placed by `vexo::legOf`.
struct NetworkLeg {
    std::string from;
    std::string to;
    std::string survey;
    std::size_t index = 0;  // k
    double tape = 0.0;      // metres, as legOf gives it
    double heading = 0.0;   // degrees clockwise from the plan's north (declination applied)
    double fromDepth = 0.0; // the gauge at `from`
    double toDepth = 0.0;   // the gauge at `to`
    bool vertical = false;  // legOf's vertical leg: no horizontal extent
    bool duplicate = false; // of a survey marked duplicate: not counted in the cave's length
};

// "Station a is station b": one place, read by two gauges that may differ.
struct Tie {
    std::string a;
    std::string b;
};

// The station a piece of the cave (stations joined by legs and ties) hangs on.
struct Anchor {
    std::string station;
    Position at;
};

struct Network {
    std::vector<std::string> stations; // every station, survey by survey in the cave's order
    std::vector<NetworkLeg> legs;      // excluded legs are left out
    std::vector<Tie> ties;
    std::vector<Anchor> anchors; // one per piece
};

// A leg's horizontal displacement along its heading: zero for a vertical leg, else
// √(tape² − depth change²).
double horizontalLength(const NetworkLeg& leg);
Position displacement(const NetworkLeg& leg); // east, north, and depth change (to − from)

// The cave's length: every leg's tape, a duplicate survey's not counted (it resurveys a line).
double caveLength(const Network& network);

// One step around a loop: a leg walked from `from` to `to` (forward) or back, or a tie.
struct LoopStep {
    enum class Kind { Leg, Tie };
    Kind kind = Kind::Leg;
    std::size_t item = 0; // index into Network::legs or Network::ties
    bool forward = true;
};

// One independent loop of the network (a cycle basis: one loop per tie or leg that closes a
// cycle), its stations in walking order, the first repeated at the end.
struct Loop {
    std::vector<std::string> stations;
    std::vector<LoopStep> steps;
};

} // namespace vexo::cave
