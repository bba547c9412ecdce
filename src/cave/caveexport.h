#pragma once

#include "cavefile.h"
#include "caveplaces.h"
#include "centreline.h"
#include "layout.h"
#include "network.h"
#include "surveyfiles.h"
#include "surveyjoins.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vexo::cave {

// The whole cave out as one connected survey: every survey under its name in the cave, a tie
// as stations that are one place, one fixed station per piece (its anchor).

// The surveys as centrelines named as in the cave, in the cave's order; where the name differs
// from the section's own, the exports give the section's name as the title.
std::vector<Centreline> caveCentrelines(const CaveContents& contents);
// The ties as equates, the network's anchors as fixes; the legs the user excluded, the
// duplicate surveys and the cave's σs for the formats to write as they can.
SurveyJoins caveJoins(const CaveContents& contents, const Network& network);

enum class CaveFormat { Survex, Therion, Compass, Csv, Json };

// What an export of the cave to `path` writes: the data file, then Therion's configuration or
// Compass's project beside it (as the section exports do). `caveName` names the enclosing
// survey of the Therion data. With fixed stations among `places`, the fixes and positions are
// in the cave's projected system and each survey carries its declination.
std::vector<SurveyFile> caveFiles(CaveFormat format, const std::filesystem::path& path,
                                  const CaveContents& contents, std::string_view caveName,
                                  const SurveyMetadata& metadata = {},
                                  const StoredPlaces& places = {});

// One row per leg: survey, from, to, the leg as the survey formats write it, and the laid
// positions of both ends to the millimetre (east and north from true north where the survey's
// declination is known, from `places`). RFC 4180, CRLF line ends.
std::string caveToCsv(const CaveContents& contents, const StoredPlaces& places = {});
// Stations with their positions as laid and as adjusted, ties, loops with their misclosures and
// lengths, and pieces with their surveys; metres, depth positive down.
std::string caveToJson(const CaveContents& contents, const StoredPlaces& places = {});

// The loops as JSON: [{"stations": [...], "misclosure": {"east", "north", "depth"}, "length"}].
std::string loopsToJson(const Layout& layout);

// The survey name of the cave's enclosing survey in Therion, from the cave file's name.
std::string caveSurveyName(const std::filesystem::path& caveFile);

} // namespace vexo::cave
