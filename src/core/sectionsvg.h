#pragma once

#include "mapsurvey.h"

#include <string>

namespace vexo {

// The thumbnail of a section as SVG text: frame, traverse polyline, one circle per station
// (yellow at the start, red after). Three lines, no trailing line feed.
std::string buildSVG(const MapSurvey& displayMap);

} // namespace vexo
