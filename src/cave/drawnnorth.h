#pragma once

#include "placement.h"

#include <cmath>
#include <optional>
#include <vector>

namespace vexo::cave {

// The declination a drawing of the whole cave names its north by: the surveys' when every one
// is known and they agree to a hundredth of a degree (the plan is then on true north), else none
// (magnetic north, as the surveys without a known declination are drawn).
inline std::optional<double> drawnNorth(const std::vector<SurveyDeclination>& declinations) {
    if (declinations.empty() || !declinations.front().degrees)
        return std::nullopt;
    const double first = *declinations.front().degrees;
    for (const SurveyDeclination& d : declinations)
        if (!d.degrees || std::abs(*d.degrees - first) > 0.01)
            return std::nullopt;
    return first;
}

} // namespace vexo::cave
