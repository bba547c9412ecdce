#pragma once

// A short centreline for the survey-format tests: an ordinary leg, a negative length and a
// depth change larger than the length.

#include "centreline.h"

namespace vexo::testing {

inline Centreline sampleCentreline() {
    Centreline c;
    c.surveyName = "AB1";
    c.sectionName = "AB1";
    c.description = "section \"AB1\", SURVEY_IN, 2024-05-20 10:45";
    c.date = LocalDateTime::fromComponents(2024, 5, 20, 10, 45);
    c.legs = {{0, 5.0, 902, 1.5, 2.0, 5.0, false, false},
              {1, 3.0, 2700, 2.0, 2.5, -3.0, false, false},
              {2, 1.5, 0, 2.5, 4.0, 1.0, true, true}};
    return c;
}

} // namespace vexo::testing
