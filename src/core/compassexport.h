#pragma once

#include "centreline.h"
#include "surveyjoins.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vexo {

// Compass takes names of at most this many characters.
constexpr std::size_t kCompassNameLength = 12;

// A survey's names in Compass: its own, and the prefix of its stations. Both are unique in the
// file ignoring case and cut to fit, so that station k, "prefix.k", has at most 12 characters
// and no other survey has it (the prefix holds no '.').
struct CompassNames {
    std::string survey;
    std::string stationPrefix;
};
std::vector<CompassNames> compassNames(const std::vector<Centreline>& centrelines);
std::string compassStation(const CompassNames& names, std::size_t index);

// Compass survey data: one survey per centreline, legs in decimal feet and degrees with the
// depth change turned into the inclination of the same leg, CRLF line ends and a form feed
// after each survey. Every station lies within the two decimals' rounding of its plan-view
// place (turned by the declination) and depth: the rounding of one leg is made up in the next
// instead of adding up. The header's DECLINATION is the metadata's, 0.00 when unknown; the
// instrument goes into the survey's comment.
std::string toCompassDat(const std::vector<Centreline>& centrelines,
                         const SurveyMetadata& metadata = {});

// A Compass project that reads `datFileName` (a file in the same folder) and fixes each
// survey's first station at (0, 0, -depth) in metres, as the other exports do.
std::string toCompassMak(std::string_view datFileName, const std::vector<Centreline>& centrelines);

// The centrelines joined into one cave: stations that are one place share one name (Compass
// ties surveys by station name, the name of the first of them in the list), and the project
// fixes only the given stations.
std::string toCompassDat(const std::vector<Centreline>& centrelines, const SurveyMetadata& metadata,
                         const SurveyJoins& joins);
std::string toCompassMak(std::string_view datFileName, const std::vector<Centreline>& centrelines,
                         const SurveyJoins& joins);

// Whether a data file of this name (no folder) can be listed in a project: not empty, none of
// the project's separators (, ; [ ] /) or control characters, and not itself ending in .mak.
bool isCompassDataFileName(std::string_view fileName);

} // namespace vexo
