#pragma once

#include "centreline.h"

#include <string>
#include <string_view>
#include <vector>

namespace vexo {

// Compass survey data: one survey per centreline, legs in decimal feet and degrees with the
// depth change turned into the inclination of the same leg, CRLF line ends and a form feed
// after each survey. Station k of survey S is named "S.k", so names are unique in the file.
// Every station lies within the two decimals' rounding of its plan-view place and depth: the
// rounding of one leg is made up in the next instead of adding up. A leg whose depth change
// exceeds its length is written vertical, as long as the change, with the length as sent in
// its comment.
std::string toCompassDat(const std::vector<Centreline>& centrelines);

// A Compass project that reads `datFileName` (a file in the same folder) and fixes each
// survey's first station at (0, 0, -depth) in metres, as the other exports do.
std::string toCompassMak(std::string_view datFileName, const std::vector<Centreline>& centrelines);

// Whether a data file of this name (no folder) can be listed in a project: not empty, none of
// the project's separators (, ; [ ] /) or control characters, and not itself ending in .mak.
bool isCompassDataFileName(std::string_view fileName);

} // namespace vexo
