// vexo-convert: decodes a saved dump (.dmp text or raw bytes) as the app decodes a download and
// writes JSON, a workbook, SVG thumbnails, survey-software data or CSV, for scripting and
// batch work.

#include "centreline.h"
#include "clock.h"
#include "compassexport.h"
#include "csvexport.h"
#include "decodearena.h"
#include "decoder.h"
#include "dmpfile.h"
#include "excelexport.h"
#include "filewriter.h"
#include "mapsurvey.h"
#include "printlayout.h"
#include "sectionjson.h"
#include "sectionsvg.h"
#include "surveyfiles.h"
#include "text.h"
#include "toolfiles.h"
#ifdef VEXO_PRINTING
#include "printoutputs.h"
#endif

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace vexo;

// Outputs are still written from what was decoded; the status tells a script that they may be
// partial.
constexpr int kExitStopped = 1;
// Returned for an output that cannot be written as well as for usage and input errors.
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "usage: vexo-convert [--raw] [--json FILE|-] [--xlsx FILE] [--svg-dir DIR] [--svx FILE]\n"
    "                    [--th FILE] [--csv FILE|-] [--dat FILE|-] [--declination DEG]\n"
    "                    [--force] [--pdf FILE] [--plan-svg DIR] [--scale N]\n"
    "                    [--paper a4|letter] INPUT\n"
    "       vexo-convert --help | --version\n"
    "  INPUT          a .dmp text file (signed byte values, each followed by ';')\n"
    "  --raw          INPUT holds the dump's bytes themselves\n"
    "  --json FILE|-  write the sections as JSON to FILE, or to standard output\n"
    "  --xlsx FILE    write the sections as a workbook\n"
    "  --svg-dir DIR  write section-001.svg, section-002.svg, ... into DIR\n"
    "  --svx FILE     write the centrelines as Survex data\n"
    "  --th FILE      write the centrelines as Therion data, and beside it a\n"
    "                 configuration of the same name ending in .thconfig\n"
    "  --csv FILE|-   write one row per shot as CSV to FILE, or to standard output\n"
    "  --dat FILE|-   write the centrelines as Compass data to FILE, and beside it a\n"
    "                 project of the same name ending in .mak; or the data to standard output\n"
    "  --declination DEG\n"
    "                 the magnetic declination in degrees, east positive, written into\n"
    "                 the Survex, Therion and Compass data (Compass gets 0.00 without it)\n"
    "  --force        replace an existing .thconfig or .mak beside the data file too;\n"
    "                 without it such a file is kept\n"
    "  --pdf FILE     write every section's plan and profile for printing as PDF: title\n"
    "                 block, legend, north arrow, scale bar, 10 m grid; a drawing larger\n"
    "                 than the page goes on to further pages; over 50 pages are counted\n"
    "                 on standard error first\n"
    "  --plan-svg DIR write plan-001.svg, plan-002.svg, ... into DIR: each plan north up\n"
    "                 at scale, its size in millimetres\n"
    "  --scale N      draw at 1:N (a whole number from 1); without it the PDF fits each\n"
    "                 drawing to its page at a standard scale and the SVG plans are drawn\n"
    "                 at 1:500\n"
    "  --paper a4|letter  the PDF's paper; without it the locale's\n"
    "  -h, --help     show this help and exit\n"
    "  --version      show the version and exit\n"
    "Without an output option a summary is printed.\n"
    "Exit status: 0 decoded to the end, 1 the dump stopped early, 2 usage or input error.\n";

// An empty optional means the option was not given. That is how a repeated option is noticed, how
// main() knows which outputs to write, and where defaults come in later.
struct Options {
    bool raw = false;
    bool force = false;
    // A string rather than a path, as for csv and dat, because "-" stands for standard output.
    std::optional<std::string> json;
    std::optional<std::filesystem::path> xlsx;
    std::optional<std::filesystem::path> svgDir;
    std::optional<std::filesystem::path> svx;
    std::optional<std::filesystem::path> th;
    std::optional<std::string> csv;
    std::optional<std::string> dat;
    std::optional<double> declination;
    std::optional<std::filesystem::path> pdf;
    std::optional<std::filesystem::path> planSvg;
    // Left empty without --scale, since the default differs: 0 (fit to the page) for the PDF, 500
    // for the SVG plans.
    std::optional<int> scale;
    std::optional<Paper> paper;
    std::optional<std::filesystem::path> input;
    bool help = false;
    bool version = false;
};

// Goes to standard error, so it does not mix with data sent to standard output. Notices that do
// not end the run, such as a kept companion file, come through here too.
void fail(const std::string& message) {
    std::fprintf(stderr, "vexo-convert: %s\n", message.c_str());
}

// Returns the options, or nothing after reporting a usage error.
std::optional<Options> parseArguments(int argc, char** argv) {
    Options o;
    // Set by "--"; from then on even an argument like "-cave.dmp" is taken as INPUT.
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read it as an option.
        // It is taken whatever it looks like, which lets "--declination -3.5" work. arg still
        // names the option afterwards, for messages.
        const auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                fail(std::string(arg) + " needs a value");
                return nullptr;
            }
            return argv[++i];
        };
        // True when the option may go on. Callers ask this before value(), so a repeated option
        // gives one message and consumes nothing.
        const auto once = [&](bool alreadyGiven) {
            if (alreadyGiven)
                fail(std::string(arg) + " is given twice");
            return !alreadyGiven;
        };
        // A lone "-" counts as the name of an INPUT, not as an option.
        if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
            if (o.input) {
                fail("only one INPUT may be given");
                return std::nullopt;
            }
            o.input = std::filesystem::path(argv[i]);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--raw") {
            o.raw = true;
        } else if (arg == "--force") {
            o.force = true;
        } else if (arg == "--json") {
            const char* v = once(o.json.has_value()) ? value() : nullptr;
            if (!v)
                return std::nullopt;
            o.json = v;
        } else if (arg == "--xlsx") {
            const char* v = once(o.xlsx.has_value()) ? value() : nullptr;
            if (!v)
                return std::nullopt;
            o.xlsx = std::filesystem::path(v);
        } else if (arg == "--svg-dir") {
            const char* v = once(o.svgDir.has_value()) ? value() : nullptr;
            if (!v)
                return std::nullopt;
            o.svgDir = std::filesystem::path(v);
        } else if (arg == "--svx") {
            const char* v = once(o.svx.has_value()) ? value() : nullptr;
            if (!v)
                return std::nullopt;
            o.svx = std::filesystem::path(v);
        } else if (arg == "--th") {
            const char* v = once(o.th.has_value()) ? value() : nullptr;
            if (!v)
                return std::nullopt;
            o.th = std::filesystem::path(v);
        } else if (arg == "--csv") {
            const char* v = once(o.csv.has_value()) ? value() : nullptr;
            if (!v)
                return std::nullopt;
            o.csv = v;
        } else if (arg == "--dat") {
            const char* v = once(o.dat.has_value()) ? value() : nullptr;
            if (!v)
                return std::nullopt;
            o.dat = v;
        } else if (arg == "--declination") {
            const char* v = once(o.declination.has_value()) ? value() : nullptr;
            if (!v)
                return std::nullopt;
            o.declination = parseDeclination(v);
            // Checked while parsing, so a bad number is reported before the dump is read or
            // anything written.
            if (!o.declination) {
                fail("--declination needs degrees from -180 to 180, east positive, not \"" +
                     std::string(v) + "\"");
                return std::nullopt;
            }
        } else if (arg == "--pdf" || arg == "--plan-svg") {
            // The reference picks the field to fill, so both options share the same checks.
            auto& target = arg == "--pdf" ? o.pdf : o.planSvg;
            const char* v = once(target.has_value()) ? value() : nullptr;
            if (!v)
                return std::nullopt;
            target = std::filesystem::path(v);
        } else if (arg == "--scale") {
            const char* v = once(o.scale.has_value()) ? value() : nullptr;
            if (!v)
                return std::nullopt;
            o.scale = parseScale(v);
            if (!o.scale) {
                fail(std::string("--scale: '") + v +
                     "' is not a scale; give the whole number N of 1:N, from 1 up (500 for 1:500)");
                return std::nullopt;
            }
        } else if (arg == "--paper") {
            const char* v = once(o.paper.has_value()) ? value() : nullptr;
            if (!v)
                return std::nullopt;
            o.paper = parsePaper(v);
            if (!o.paper) {
                fail(std::string("--paper: '") + v + "' is no paper known here; give a4 or letter");
                return std::nullopt;
            }
        } else {
            fail("unknown option " + std::string(arg));
            return std::nullopt;
        }
    }
    // Waits for the loop's end, so --help and --version need no INPUT wherever they stand. A bad
    // option among the arguments has already been refused by then.
    if (!o.help && !o.version && !o.input) {
        fail("no INPUT given");
        return std::nullopt;
    }
    // Alone they would have no effect, as no other output uses them.
    if ((o.scale || o.paper) && !o.pdf && !o.planSvg) {
        fail("--scale and --paper go with --pdf or --plan-svg");
        return std::nullopt;
    }
#ifndef VEXO_PRINTING
    // Refused here, since otherwise the run could end with success and no such output.
    if (o.pdf || o.planSvg) {
        fail("--pdf and --plan-svg are not part of this build (it has no Qt)");
        return std::nullopt;
    }
#endif
    // An optional without a value does not equal "-", so the sum counts the outputs bound for
    // standard output: --json - with --csv - makes 2.
    if ((o.json == "-") + (o.csv == "-") + (o.dat == "-") > 1) {
        fail("only one output can go to standard output");
        return std::nullopt;
    }
    // The files written beside the data must be able to name it.
    const auto refused = [](const char* option, SurveyFormat format,
                            const std::filesystem::path& path) {
        // The name alone is checked, without its directory.
        const auto problem = fileNameProblem(format, path.filename().string());
        if (problem)
            fail(std::string(option) + ": " + *problem);
        return problem.has_value();
    };
    // Compass data on standard output has no project beside it, so "-" skips the check. Evaluation
    // stops at the first refusal, which gives one message.
    if ((o.th && refused("--th", SurveyFormat::Therion, *o.th)) ||
        (o.dat && *o.dat != "-" && refused("--dat", SurveyFormat::Compass, *o.dat)))
        return std::nullopt;
    return o;
}

// The file's bytes, or nothing after reporting why it could not be read.
std::optional<std::vector<std::uint8_t>> readInput(const std::filesystem::path& path) {
    auto read = readWholeFile(path);
    if (const auto* error = std::get_if<std::string>(&read)) {
        fail(*error);
        return std::nullopt;
    }
    return std::get<std::vector<std::uint8_t>>(std::move(read));
}

std::optional<std::vector<std::uint8_t>> loadDump(const Options& o) {
    auto content = readInput(*o.input);
    if (!content || o.raw)
        return content;
    const std::string_view text(reinterpret_cast<const char*>(content->data()), content->size());
    auto parsed = readDmpText(text);
    if (const auto* error = std::get_if<DmpError>(&parsed)) {
        fail(o.input->string() + ": " + error->message);
        return std::nullopt;
    }
    return std::get<std::vector<std::uint8_t>>(std::move(parsed));
}

// Control characters (a name may hold NUL) shown as \xNN so the summary stays one line each.
std::string printable(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // char may be signed: without the cast the bytes of an accented letter would be negative,
        // pass the test for less than 0x20 and be escaped.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

// Numbers count from 1, as in the names of the SVG files, so a line can be matched to its drawing.
void printSummary(const SectionList& list, const std::optional<DecodeStop>& stop) {
    for (std::size_t i = 0; i < list.sections.size(); ++i) {
        const Section& s = list.sections[i];
        const LocalDateTime& d = s.dateSurvey;
        // The temporary strings behind these pointers live until printf returns.
        std::printf("%3zu  %s  %-10s  %s %02d:%02d  %zu shots\n", i + 1, printable(s.name).c_str(),
                    std::string(name(s.direction)).c_str(), formatDate(d).c_str(), d.hour, d.minute,
                    s.shots.size());
    }
    if (list.sections.empty())
        std::printf("No sections.\n");
    // Comes after the list, which holds the sections decoded before the stop.
    if (stop)
        std::printf("Stopped early: %s\n", stop->message.c_str());
}

// Reports a failed write itself, so callers only pass the result on.
bool writeOutput(const std::filesystem::path& path, std::string_view text) {
    try {
        writeFileReplacing(path, text);
        return true;
    } catch (const FileWriteError& e) {
        fail("cannot write " + path.string() + ": " + e.what());
        return false;
    }
}

bool writeStandardOutput(std::string_view text) {
    const auto error = writeToStandardOutput(text);
    if (error)
        fail(*error);
    return !error;
}

// The data file and the files beside it that the format needs. Only the data file is named on
// the command line: a companion that exists may be the user's own, kept unless `force`.
bool writeSurvey(SurveyFormat format, const std::filesystem::path& path, const SectionList& list,
                 const SurveyMetadata& metadata, bool force) {
    // The check below relies on the data file coming first and its companions after it.
    const std::vector<SurveyFile> files = surveyFiles(format, path, list, metadata);
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::error_code ec;
        // With an error code exists() does not throw; when it cannot tell it answers false and the
        // write is tried.
        if (i > 0 && !force && std::filesystem::exists(files[i].path, ec)) {
            fail("kept the existing " + files[i].path.string() + "; --force replaces it");
            // Keeping a companion is no failure: the rest are still written and the result stays
            // true.
            continue;
        }
        if (!writeOutput(files[i].path, files[i].content))
            return false;
    }
    return true;
}

bool writeWorkbook(const std::filesystem::path& path, const SectionList& list) {
    try {
        exportAsExcel(list, path);
        return true;
    } catch (const std::exception& e) {
        fail("cannot write " + path.string() + ": " + e.what());
        return false;
    }
}

bool writeSvgs(const std::filesystem::path& dir, const SectionList& list) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        fail("cannot create " + dir.string() + ": " + ec.message());
        return false;
    }
    for (std::size_t i = 0; i < list.sections.size(); ++i) {
        MapSurvey plan;
        plan.buildMap(list.sections[i]);
        char fileName[48];
        std::snprintf(fileName, sizeof fileName, "section-%03zu.svg", i + 1);
        if (!writeOutput(dir / fileName, buildSVG(plan.buildDisplayMap())))
            return false;
    }
    return true;
}

#ifdef VEXO_PRINTING
bool writePrinted(const Options& o, const SectionList& list) {
    // The SVG plans are for drawing up over: a survey scale rather than a page's.
    constexpr int kSvgScale = 500;
    std::string failure;
    if (o.pdf)
        failure = writePdfOutput(
            list, *o.pdf, {o.scale.value_or(0), o.paper.value_or(defaultPaper()), o.declination});
    if (failure.empty() && o.planSvg)
        failure = writePlanSvgOutputs(list, *o.planSvg, o.scale.value_or(kSvgScale));
    if (!failure.empty())
        fail(failure);
    return failure.empty();
}
#endif

} // namespace

// Parses, then loads and decodes, then writes the outputs in a fixed order. The first output that
// fails ends the run with status 2; those already written stay.
int main(int argc, char** argv) {
    const auto options = parseArguments(argc, argv);
    if (!options) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    if (options->help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (options->version) {
        std::printf("vexo-convert (Vexo Link) %s\n", VEXO_VERSION);
        return 0;
    }
    // Declared outside the block because the outputs need them after the arena has stopped
    // serving. Their memory may lie in the arena's block, which its destructor leaves in place.
    std::optional<std::vector<std::uint8_t>> dump;
    SectionList list;
    std::optional<DecodeStop> stop;
    {
        std::error_code sizeUnknown;
        const auto fileSize = std::filesystem::file_size(*options->input, sizeUnknown);
        // Must come before loadDump() for the file's bytes to land in it. An unknown size counts
        // as 0, which still asks for the fixed slack of 16 MiB; a larger load goes on to the
        // ordinary heap.
        const DecodeArena arena(DecodeArena::capacityFor(sizeUnknown ? 0 : fileSize));
        dump = loadDump(*options);
        if (dump)
            stop = analyzeTransferBuffer(*dump, list, SystemClock());
    }
    // loadDump() has already said why.
    if (!dump)
        return kExitUsage;

    const bool anyOutput = options->json || options->xlsx || options->svgDir || options->svx ||
                           options->th || options->csv || options->dat || options->pdf ||
                           options->planSvg;
    // Options such as --force or --declination are not outputs, so with them alone the summary is
    // printed.
    if (!anyOutput) {
        printSummary(list, stop);
    } else {
        if (options->json) {
            // Carries the early stop too, so a reader of the JSON can learn of it without the exit
            // status.
            const std::string json = sectionsToJson(list, stop) + "\n";
            if (*options->json == "-" ? !writeStandardOutput(json)
                                      : !writeOutput(std::filesystem::path(*options->json), json))
                return kExitUsage;
        }
        if (options->xlsx && !writeWorkbook(*options->xlsx, list))
            return kExitUsage;
        if (options->svgDir && !writeSvgs(*options->svgDir, list))
            return kExitUsage;
        // Only the declination is filled in; left empty without the option. The same metadata
        // serves every survey format.
        const SurveyMetadata metadata{options->declination, {}, {}};
        const auto survey = [&](SurveyFormat format, const std::filesystem::path& path) {
            return writeSurvey(format, path, list, metadata, options->force);
        };
        // Standard output gets the CSV text directly; a named file goes through writeSurvey() like
        // the other formats.
        if (options->csv && (*options->csv == "-" ? !writeStandardOutput(toCsv(list))
                                                  : !survey(SurveyFormat::Csv, *options->csv)))
            return kExitUsage;
        if (options->svx && !survey(SurveyFormat::Survex, *options->svx))
            return kExitUsage;
        if (options->th && !survey(SurveyFormat::Therion, *options->th))
            return kExitUsage;
        // On standard output only the data is written, without the project that accompanies a
        // file.
        if (options->dat &&
            (*options->dat == "-"
                 ? !writeStandardOutput(toCompassDat(buildCentrelines(list), metadata))
                 : !survey(SurveyFormat::Compass, *options->dat)))
            return kExitUsage;
        // Given once however many survey outputs were written. It is a notice and leaves the exit
        // status alone.
        if (options->svx || options->th || options->csv || options->dat)
            if (const std::string notice = verticalLegsNotice(countRaisedLegs(list));
                !notice.empty())
                fail(notice);
#ifdef VEXO_PRINTING
        if (!writePrinted(*options, list))
            return kExitUsage;
#endif
        // Said on standard error here; without outputs printSummary() has already said it.
        if (stop)
            fail("the dump stopped early: " + stop->message);
    }
    // An early stop gives 1 even though every output was written.
    return stop ? kExitStopped : 0;
}
