#pragma once

#include "section.h"
#include "sectiongeometry.h"

#include <QString>

#include <string_view>

namespace vexo {

// A section's name as shown: trailing NUL padding dropped, control characters as \x07.
QString shownSectionName(std::string_view name);

// "in" or "out", as a caver says it.
QString directionText(SurveyDirection direction);

// "87 shots + closing record", "3 shots": the closing record is no shot.
QString shotCountText(const SectionGeometry& geometry);

// The section in one line: name, direction, date and time, shots, length along the shots and
// horizontally, deepest point.
QString sectionSummary(const Section& section, const SectionGeometry& geometry);

} // namespace vexo
