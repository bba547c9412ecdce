#pragma once

#include "section.h"

#include <filesystem>
#include <string>

namespace vexo {

// One section's plan as SVG at 1:`scale`, north up, sized in millimetres to the stations' extent
// at that scale: the traverse, the stations with their numbers (thinned so that none overlap),
// and the start ring with its word, as the printed plan draws them. Numbers are placed for
// DejaVu Sans at 7 pt, the face the text asks for first.
std::string planSvg(const Section& section, int scale);

// Writes it whole or not at all (FileWriteError on failure).
void writePlanSvg(const Section& section, int scale, const std::filesystem::path& path);

} // namespace vexo
