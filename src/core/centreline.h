#pragma once

#include "section.h"
#include "sectionlist.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vexo {

// One shot as a survey leg from station `from` to `from + 1`, in the terms survey software
// takes: diving-style data with depths growing downward.
struct Leg {
    std::size_t from = 0;
    double tape = 0.0;              // metres, the length's magnitude
    std::int64_t compassTenths = 0; // headingOut brought into 0 to 3599
    double fromDepth = 0.0;         // depthIn
    double toDepth = 0.0;           // depthOut
    bool lengthWasNegative = false; // the instrument sent length = -tape
    bool exceedsLength = false;     // |depth change| > length: the plan view has no position
};

// A section's traverse, named for survey software.
struct Centreline {
    std::string surveyName;  // letters, digits, '_' and '-', unique within the list
    std::string description; // the original name, direction and date, fit for a comment line
    LocalDateTime date;
    std::vector<Leg> legs;
};

// Letters, digits, '_' and '-' (not first) are kept; trailing NUL padding is dropped and any
// other character becomes '_'. An empty result is "section".
std::string surveyNameBase(std::string_view sectionName);

// One centreline per section, in order; names made unique by "_2", "_3", … ignoring case.
std::vector<Centreline> buildCentrelines(const SectionList& list);

// Tenths of a degree as decimal text: 900 -> "90.0".
std::string formatTenths(std::int64_t tenths);

} // namespace vexo
