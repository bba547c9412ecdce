#include "network.h"

#include "trigonometry.h"

#include <cmath>
#include <numbers>

namespace vexo::cave {

double horizontalLength(const NetworkLeg& leg) {
    if (leg.vertical)
        return 0.0;
    const double dz = leg.toDepth - leg.fromDepth;
    return std::sqrt(std::max(0.0, leg.tape * leg.tape - dz * dz));
}

Position displacement(const NetworkLeg& leg) {
    const double h = horizontalLength(leg);
    const double radians = leg.heading * std::numbers::pi / 180.0;
    return {h * vexo::sine(radians), h * vexo::cosine(radians), leg.toDepth - leg.fromDepth};
}

double caveLength(const Network& network) {
    double length = 0.0;
    for (const NetworkLeg& leg : network.legs)
        if (!leg.duplicate)
            length += leg.tape;
    return length;
}

} // namespace vexo::cave
