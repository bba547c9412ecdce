#pragma once

#include "placement.h"

#include <optional>
#include <vector>

namespace vexo::cave {

// The declination a drawing of the whole cave names its north by: when every survey's is
// known, each survey is drawn turned by its own and the plan is on true north, named with their
// mean (surveys of one cave and season differ by hundredths of a degree); else none (magnetic
// north, as the surveys without a known declination are drawn).
inline std::optional<double> drawnNorth(const std::vector<SurveyDeclination>& declinations) {
    if (declinations.empty())
        return std::nullopt;
    double sum = 0.0;
    for (const SurveyDeclination& d : declinations) {
        if (!d.degrees)
            return std::nullopt;
        sum += *d.degrees;
    }
    return sum / static_cast<double>(declinations.size());
}

} // namespace vexo::cave
