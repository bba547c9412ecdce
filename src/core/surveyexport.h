#pragma once

#include "centreline.h"
#include "surveyjoins.h"

#include <string>
#include <string_view>
#include <vector>

namespace vexo {

// A Survex data file: one *begin/*end block per centreline, diving-style legs, depth readings
// calibrated to grow downward and each section's first station fixed at its first depth. A
// vertical leg is written in cylpolar style, horizontal length 0 between the two depths, so
// that cavern places the station at the gauge's depth without weighing it against a length.
std::string toSvx(const std::vector<Centreline>& centrelines, const SurveyMetadata& metadata = {});

// The same centrelines in Therion's survey/centreline syntax.
std::string toTherion(const std::vector<Centreline>& centrelines,
                      const SurveyMetadata& metadata = {});

// The centrelines joined into one cave: stations that are one place written as *equate (Survex)
// or equate (Therion, inside an enclosing survey named `caveName`), and only the given stations
// fixed.
std::string toSvx(const std::vector<Centreline>& centrelines, const SurveyMetadata& metadata,
                  const SurveyJoins& joins);
std::string toTherion(const std::vector<Centreline>& centrelines, const SurveyMetadata& metadata,
                      const SurveyJoins& joins, std::string_view caveName);

// A minimal Therion configuration that reads `thFileName` (a file in the same folder) and
// writes its model to `modelFileName`, in the projected system `epsg` where it is not 0.
std::string toThconfig(std::string_view thFileName, std::string_view modelFileName, int epsg = 0);

} // namespace vexo
