/*
 * Turns a section list into the files of one export and vets data file names. surveyFiles builds
 * paths and contents in memory and writes nothing to disk; its result starts with the data file,
 * followed by a companion where the format has one. It does not call fileNameProblem, so a caller
 * that wants the name vetted has to ask for that first.
 */
#include "surveyfiles.h"

#include "compassexport.h"
#include "csvexport.h"
#include "surveyexport.h"

#include <algorithm>

namespace vexo {
namespace {

// Folds ASCII letters without consulting the locale, so survey.LOX yields .lox and is refused like
// the lower-case spelling.
std::string lowerExtension(std::string_view fileName) {
    std::string extension = std::filesystem::path(fileName).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return extension;
}

// Swaps the last extension on a copy: cave.th gives cave.thconfig and cave.lox.
std::filesystem::path sibling(const std::filesystem::path& path, const char* extension) {
    return std::filesystem::path(path).replace_extension(extension);
}

} // namespace

std::string_view extensionOf(SurveyFormat format) {
    switch (format) {
    case SurveyFormat::Survex:
        return ".svx";
    case SurveyFormat::Therion:
        return ".th";
    case SurveyFormat::Csv:
        return ".csv";
    case SurveyFormat::Compass:
        return ".dat";
    }
    return {};
}

std::optional<std::string> fileNameProblem(SurveyFormat format, std::string_view fileName) {
    if (format == SurveyFormat::Therion) {
        // The configuration quotes the file name, and neither it nor the model therion writes
        // may take the place of the data.
        const bool quotable =
            !fileName.empty() && std::none_of(fileName.begin(), fileName.end(), [](char c) {
                return c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
            });
        const std::string extension = lowerExtension(fileName);
        if (!quotable || extension == ".thconfig" || extension == ".lox")
            return "Therion data needs a file name without quotes or control characters, not "
                   "ending in .thconfig or .lox";
    }
    if (format == SurveyFormat::Compass && !isCompassDataFileName(fileName))
        return "Compass data needs a file name without , ; [ ] or control characters, not "
               "ending in .mak";
    // Survex and CSV exports have no companion file that must quote the name, so they accept
    // whatever is given.
    return std::nullopt;
}

std::vector<SurveyFile> surveyFiles(SurveyFormat format, const std::filesystem::path& path,
                                    const SectionList& list, const SurveyMetadata& metadata) {
    // CSV is made from the sections themselves, so no centrelines are built for it.
    if (format == SurveyFormat::Csv)
        return {{path, toCsv(list)}};
    const auto centrelines = buildCentrelines(list);
    switch (format) {
    case SurveyFormat::Survex:
        return {{path, toSvx(centrelines, metadata)}};
    case SurveyFormat::Therion:
        // The configuration names its data and model without a folder, since the files lie side by
        // side.
        return {{path, toTherion(centrelines, metadata)},
                {sibling(path, ".thconfig"),
                 toThconfig(path.filename().string(), sibling(path, ".lox").filename().string())}};
    case SurveyFormat::Compass:
        return {{path, toCompassDat(centrelines, metadata)},
                {sibling(path, ".mak"), toCompassMak(path.filename().string(), centrelines)}};
    case SurveyFormat::Csv:
        break;
    }
    return {};
}

} // namespace vexo
