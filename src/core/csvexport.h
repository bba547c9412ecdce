#pragma once

#include "sectionlist.h"

#include <string>
#include <string_view>

namespace vexo {

// One row per shot: the section's name, direction and date, every field of the shot as it is
// held, the shot's time on the section's day, and the leg the survey formats write for it: its
// length (raised to the depth change on a vertical leg) and its note. Header row first; RFC 4180
// quoting and CRLF line ends. NUL characters of a name (the dump pads short names with them) are
// left out.
std::string toCsv(const SectionList& list);

// The field as RFC 4180 wants it: quoted, quotes doubled, when it holds a comma, a quote, CR or LF.
std::string csvField(std::string_view text);

} // namespace vexo
