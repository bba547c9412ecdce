#include "network.h"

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
    return {h * std::sin(radians), h * std::cos(radians), leg.toDepth - leg.fromDepth};
}

} // namespace vexo::cave
