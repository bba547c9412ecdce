#pragma once

#include "localdatetime.h"
#include "section.h"

#include <cstdint>
#include <vector>

namespace vexo {

// One section as the instrument keeps it: the dump version it is written in, and its records.
struct SimSection {
    int version = 3; // 2: 16-byte shot records, 3: 21-byte records with temperature and time
    Section section;
};

struct SurveyMemoryOptions {
    unsigned seed = 2024;
    int sections = 6;
    int minShots = 5; // shots per section, the closing EOC shot included
    int maxShots = 300;
    LocalDateTime now = LocalDateTime::now(); // every survey is dated before this, from 2016 on
};

// A plausible survey memory: chained shots of a cave passage (headings wander, depths follow
// on from shot to shot, temperatures drift), both dump versions, dates in the past.
// Deterministic for a given seed.
std::vector<SimSection> generateSurveyMemory(const SurveyMemoryOptions& options);

// The instrument's dump of those sections, as the answer to getdata carries it (without the
// terminator). With `garbageBetweenSections`, stray bytes that are neither 2 nor 3 are put
// between sections, as a noisy link would.
std::vector<std::uint8_t> encodeDump(const std::vector<SimSection>& memory,
                                     bool garbageBetweenSections = false);

} // namespace vexo
