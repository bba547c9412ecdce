#pragma once

#include "centreline.h"

#include <string>
#include <string_view>
#include <vector>

namespace vexo {

// A Survex data file: one *begin/*end block per centreline, diving-style legs, depth readings
// calibrated to grow downward and each section's first station fixed at its first depth.
std::string toSvx(const std::vector<Centreline>& centrelines);

// The same centrelines in Therion's survey/centreline syntax.
std::string toTherion(const std::vector<Centreline>& centrelines);

// A minimal Therion configuration that reads `thFileName` (a file in the same folder) and
// writes its model to `modelFileName`.
std::string toThconfig(std::string_view thFileName, std::string_view modelFileName);

} // namespace vexo
