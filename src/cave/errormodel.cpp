#include "errormodel.h"

#include "trigonometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vexo::cave {

namespace {
constexpr double kSteepestFactor = 100.0;
}

double lengthSigma(const ErrorModel& model, double length) {
    return model.lengthFixed + model.lengthPerMetre * std::abs(length);
}

HorizontalCovariance horizontalCovariance(const NetworkLeg& leg, const ErrorModel& model) {
    if (leg.tape == 0.0)
        return {};
    const double sigmaTape = lengthSigma(model, leg.tape);
    const double h = horizontalLength(leg);
    if (h <= 0.0) {
        const double v = sigmaTape * sigmaTape;
        return {v, 0.0, v};
    }
    const double dz = leg.toDepth - leg.fromDepth;
    const double floor = leg.tape / kSteepestFactor;
    const double along =
        (sigmaTape * sigmaTape * leg.tape * leg.tape + 2.0 * model.depth * model.depth * dz * dz) /
        std::max(h * h, floor * floor);
    const double sigmaAcross = h * model.headingDegrees * std::numbers::pi / 180.0;
    const double across = sigmaAcross * sigmaAcross;
    const double radians = leg.heading * std::numbers::pi / 180.0;
    const double s = vexo::sine(radians);
    const double c = vexo::cosine(radians);
    // Along is (sin, cos) in (east, north), across is (cos, −sin).
    return {along * s * s + across * c * c, (along - across) * s * c,
            along * c * c + across * s * s};
}

} // namespace vexo::cave
