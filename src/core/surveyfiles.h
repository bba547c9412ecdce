#pragma once

#include "centreline.h"
#include "sectionlist.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexo {

// The formats of survey software the sections are exported in.
enum class SurveyFormat { Survex, Therion, Csv, Compass };

struct SurveyFile {
    std::filesystem::path path;
    std::string content;
};

// The data file's extension: ".svx", ".th", ".csv" or ".dat".
std::string_view extensionOf(SurveyFormat format);

// Why a data file of this name (no folder) cannot be written in the format, or nothing: the
// files beside it must be able to name it and must not take its place.
std::optional<std::string> fileNameProblem(SurveyFormat format, std::string_view fileName);

// What an export to `path` writes: the data file, then Therion's configuration (.thconfig,
// writing the model to .lox) or Compass's project (.mak) beside it.
std::vector<SurveyFile> surveyFiles(SurveyFormat format, const std::filesystem::path& path,
                                    const SectionList& list, const SurveyMetadata& metadata = {});

} // namespace vexo
