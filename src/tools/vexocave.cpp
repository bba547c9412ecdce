// vexo-cave: the cave file from the command line, for scripting and batch work. A thin layer over
// the cave library: every change is one transaction of the file, as in the window.

#include "caveedits.h"
#include "caveexport.h"
#include "cavefile.h"
#include "cavenetwork.h"
#include "caveplaces.h"
#include "centreline.h"
#include "clock.h"
#include "decoder.h"
#include "drawnnorth.h"
#include "filewriter.h"
#include "geoexport.h"
#include "layout.h"
#include "loopquality.h"
#include "loops.h"
#include "sectionjson.h"
#include "surveyfiles.h"
#include "text.h"
#include "toolfiles.h"
#include "traversecompare.h"
#ifdef VEXO_PRINTING
#include "adjustment.h"
#include "printoutputs.h"
#endif

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace vexo;
using namespace vexo::cave;

constexpr int kExitError = 2;

constexpr const char* kUsage =
    "usage: vexo-cave new CAVE\n"
    "       vexo-cave add CAVE [--raw] DUMP...\n"
    "       vexo-cave list CAVE [--json]\n"
    "       vexo-cave tie CAVE STATION STATION\n"
    "       vexo-cave untie CAVE STATION STATION\n"
    "       vexo-cave rename CAVE SURVEY NEWNAME\n"
    "       vexo-cave fix CAVE STATION (--latlon LAT LON | --epsg CODE EAST NORTH)\n"
    "                     [--surface M]\n"
    "       vexo-cave declination CAVE [SURVEY] (auto | DEG | unknown)\n"
    "       vexo-cave undo CAVE\n"
    "       vexo-cave redo CAVE\n"
    "       vexo-cave export CAVE [--svx FILE] [--th FILE] [--dat FILE] [--csv FILE|-]\n"
    "                        [--json FILE|-] [--geojson FILE] [--kml FILE] [--gpx FILE]\n"
    "                        [--pdf FILE [--scale N] [--paper a4|letter]] [--force]\n"
    "       vexo-cave check CAVE [--json]\n"
    "       vexo-cave exclude CAVE SURVEY.k [--reason TEXT]\n"
    "       vexo-cave include CAVE SURVEY.k\n"
    "       vexo-cave duplicate CAVE SURVEY [--reason TEXT]\n"
    "       vexo-cave pair CAVE OUT IN\n"
    "       vexo-cave --help | --version\n"
    "  new     make an empty cave file (an existing file is refused)\n"
    "  add     add every section of each dump (.dmp text, or with --raw the dump's bytes);\n"
    "          a line per section: SURVEY added | SURVEY already in the cave\n"
    "  list    the surveys (name, direction, date, legs, length, piece), the ties with the\n"
    "          vertical difference between the two gauges at each, and the loops the ties\n"
    "          close with their misclosures; --json writes them as JSON\n"
    "  tie     the two stations are one; STATION is SURVEY.k or SURVEY.end (its last)\n"
    "  untie   take a tie back\n"
    "  rename  give a survey a new name (the section's own name stays in the file)\n"
    "  fix     place a station on the Earth: WGS 84 latitude and longitude in degrees, or\n"
    "          easting and northing in the projected system of an EPSG code; --surface is\n"
    "          the altitude of the water surface or ground the gauge reads depth from\n"
    "          (default 0 m; a station's altitude is surface - depth). One fix per piece of\n"
    "          the cave: a later fix of the same piece replaces the earlier\n"
    "  declination  a survey's declination (every survey's without SURVEY): auto from the\n"
    "          World Magnetic Model at its piece's fix and its date, DEG east positive, or\n"
    "          unknown; a value set by hand wins\n"
    "  undo    take back the last change; redo makes it again\n"
    "  export  the whole cave as one connected survey: --svx Survex, --th Therion (and a\n"
    "          .thconfig beside it), --dat Compass (and a .mak beside it), --csv one row per\n"
    "          leg, --json stations, ties, loops and pieces; FILE - is standard output;\n"
    "          --geojson, --kml and --gpx the fixed pieces on the Earth (WGS 84), the\n"
    "          others left out and said; --pdf the plan of the whole cave and each survey's\n"
    "          profile at 1:N (--scale; without it the standard scale that fits a page),\n"
    "          tiled on --paper (without it the locale's); an existing file is replaced\n"
    "          only with --force;\n"
    "          excluded legs are left out (Survex and Therion have them as comments,\n"
    "          Compass flags them)\n"
    "  check   every independent loop, worst first: its horizontal misclosure (m and % of\n"
    "          its length), vertical misclosure, E (the misclosure over what the readings'\n"
    "          errors let one expect) and, for a flagged loop (E > 3 or over 2 %), the likely\n"
    "          blunder; --json writes them as JSON; exit 1 when a loop is flagged\n"
    "  exclude leave out the leg from station k to k+1 (a blunder), with an optional reason;\n"
    "          include takes it in again; the raw data never changes\n"
    "  duplicate  mark a survey a resurvey of a line already surveyed (not counted in the\n"
    "          cave's length)\n"
    "  pair    OUT resurveyed IN's line coming back: ties OUT.0 = IN.end and OUT.end = IN.0\n"
    "          and marks OUT a duplicate\n"
    "  -h, --help  show this help and exit\n"
    "  --version   show the version and exit\n"
    "Exit status: 0 done (check: no loop flagged); 1 check: a loop is flagged; 2 usage error,\n"
    "unknown station or survey, a file that is not a cave (or is damaged, or read-only), an\n"
    "existing output without --force, a place that cannot be used, --geojson/--kml/--gpx with\n"
    "no piece fixed: nothing changed.\n";

void fail(const std::string& message) {
    std::fprintf(stderr, "vexo-cave: %s\n", message.c_str());
}

// A usage error: the message, then the usage.
int usageError(const std::string& message) {
    fail(message);
    std::fputs(kUsage, stderr);
    return kExitError;
}

// The arguments after the command: options and positionals apart ("--" ends the options).
struct Arguments {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> options; // name, value ("" for a flag)
};

// `valued` names the options that take a value; `flags` those that do not.
std::optional<Arguments> splitArguments(const std::vector<std::string>& args,
                                        const std::vector<std::string_view>& valued,
                                        const std::vector<std::string_view>& flags,
                                        std::string& error) {
    Arguments out;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (optionsEnded || a == "-" || !a.starts_with("-")) {
            out.positional.push_back(a);
        } else if (a == "--") {
            optionsEnded = true;
        } else if (std::find(flags.begin(), flags.end(), a) != flags.end()) {
            out.options.push_back({a, ""});
        } else if (std::find(valued.begin(), valued.end(), a) != valued.end()) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return std::nullopt;
            }
            for (const auto& [name, value] : out.options)
                if (name == a) {
                    error = a + " is given twice";
                    return std::nullopt;
                }
            out.options.push_back({a, args[++i]});
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    return out;
}

std::optional<std::string> option(const Arguments& args, std::string_view name) {
    for (const auto& [n, value] : args.options)
        if (n == name)
            return value;
    return std::nullopt;
}

// Opens the cave to read it, telling the user when it is read-only. The commands that change it
// open it as it is: a read-only cave refuses the change, saying why (once).
CaveFile openCave(const std::string& path) {
    CaveFile cave = CaveFile::open(path);
    if (!cave.notice().empty())
        fail(cave.notice());
    return cave;
}

std::string directionText(SurveyDirection d) {
    return d == SurveyDirection::SURVEY_OUT ? "out" : "in";
}

// The section's own name without its NUL padding, control characters as '?'.
std::string sectionText(std::string_view raw) {
    std::string out;
    for (const char c : raw)
        if (c != '\0')
            out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    return out;
}

// A dump named on the command line, or nothing after saying why it cannot be read.
std::optional<DumpToAdd> readDump(const std::string& path, bool raw) {
    auto read = readSavedDump(path, raw);
    if (const auto* error = std::get_if<std::string>(&read)) {
        fail(*error);
        return std::nullopt;
    }
    auto bytes = std::get<std::vector<std::uint8_t>>(std::move(read));
    SectionList sections;
    const auto stop = analyzeTransferBuffer(bytes, sections, SystemClock());
    // A file of no section is not what the user meant to add: nothing is added at all.
    if (sections.sections.empty()) {
        fail(path + " holds no section" + (stop ? " (" + stop->message + ")" : "") +
             ": nothing was added");
        return std::nullopt;
    }
    if (stop)
        fail(path + ": the dump stopped early, the sections before it are added: " + stop->message);
    return DumpToAdd{std::move(bytes),
                     {std::filesystem::path(path).filename().string(), std::nullopt, ""}};
}

int addCommand(const Arguments& args) {
    if (args.positional.size() < 2)
        return usageError("add needs a CAVE and at least one DUMP");
    const bool raw = option(args, "--raw").has_value();
    std::vector<DumpToAdd> dumps;
    for (std::size_t i = 1; i < args.positional.size(); ++i) {
        auto dump = readDump(args.positional[i], raw);
        if (!dump)
            return kExitError;
        dumps.push_back(std::move(*dump));
    }
    CaveFile cave = CaveFile::open(args.positional[0]);
    for (const AddedSection& s : cave.add(dumps))
        std::printf("%s %s\n", s.survey.c_str(), s.added ? "added" : "already in the cave");
    return 0;
}

// "ENT.13 = GAL.0  vertical difference 0.30 m, GAL.0 reads deeper": the two gauges' readings of
// the one station. `difference` is b's depth less a's.
std::string tieText(const Tie& tie, double difference) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f m", std::fabs(difference));
    std::string out = tie.a + " = " + tie.b + "  vertical difference " + text;
    if (std::string_view(text) != "0.00 m")
        out += ", " + (difference > 0.0 ? tie.b : tie.a) + " reads deeper";
    return out;
}

// "1 tie", "2 ties".
std::string counted(std::size_t n, const std::string& noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

double surveyLength(const Centreline& c) {
    double length = 0.0;
    for (const Leg& leg : c.legs)
        length += leg.tape;
    return length;
}

// The cave on the map, from what the file holds.
CaveMap caveMap(const CaveFile& cave, const CaveContents& contents) {
    return mapCave(contents, storedPlaces(cave, contents));
}

std::string degreesText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value + 0.0);
    return text;
}

std::string declinationText(const SurveyDeclination& d) {
    return d.degrees ? degreesText(*d.degrees) + "° (" + d.source + ")" : d.source;
}

// A fixed piece's place in the cave's system: "EPSG:32633 (WGS 84 / UTM zone 33N) 412345.00 E
// 5268000.00 N, grid convergence 0.81°".
std::string systemText(const Georeference& place) {
    const GridPoint g = place.fixedGridPoint();
    char text[96];
    std::snprintf(text, sizeof text, " %.2f E %.2f N, grid convergence %s°", g.easting + 0.0,
                  g.northing + 0.0, degreesText(place.convergence()).c_str());
    return "EPSG:" + std::to_string(place.epsg()) + " (" + systemName(place.epsg()) + ")" + text;
}

// [{"leg": k, "reason": "…"}, …]: the survey's legs left out.
std::string excludedJson(const SurveyEdits& edits) {
    std::string out = "[";
    for (const auto& [leg, reason] : edits.excludedLegs)
        out += (out.size() > 1 ? ", " : "") + std::string("{\"leg\": ") + std::to_string(leg) +
               ", \"reason\": " + jsonString(reason) + "}";
    return out + "]";
}

int listCommand(const Arguments& args) {
    if (args.positional.size() != 1)
        return usageError("list needs one CAVE");
    const CaveFile cave = openCave(args.positional[0]);
    const CaveContents contents = cave.contents();
    const Network network = buildNetwork(contents);
    const Layout layout = layOut(network);
    const auto index = stationIndex(network);
    const auto centrelines = caveCentrelines(contents);
    const CaveMap map = caveMap(cave, contents);
    const auto pieceOf = [&](const CaveSurvey& s) {
        return layout.piece[index.at(s.name + ".0")] + 1;
    };

    if (option(args, "--json")) {
        std::string out = "{\"surveys\": [";
        for (std::size_t i = 0; i < contents.surveys.size(); ++i) {
            const CaveSurvey& s = contents.surveys[i];
            out += std::string(i ? ", " : "") + "{\"name\": " + jsonString(s.name) +
                   ", \"section\": " + jsonString(centrelines[i].sectionName) +
                   ", \"direction\": \"" + directionText(s.section.direction) + "\", \"date\": \"" +
                   formatIsoMilliseconds(s.section.dateSurvey) +
                   "\", \"legs\": " + std::to_string(centrelines[i].legs.size()) +
                   ", \"length\": " + formatNumber(surveyLength(centrelines[i])) +
                   ", \"piece\": " + std::to_string(pieceOf(s)) +
                   ", \"duplicate\": " + (s.edits.duplicate ? "true" : "false") +
                   ", \"excludedLegs\": " + excludedJson(s.edits) + ", \"declination\": " +
                   (map.declinations[i].degrees ? formatNumber(*map.declinations[i].degrees)
                                                : std::string("null")) +
                   ", \"declinationSource\": " + jsonString(map.declinations[i].source) + "}";
        }
        out += "], \"fixes\": [";
        bool firstFix = true;
        for (std::size_t p = 0; p < layout.pieces; ++p) {
            const Georeference* place = map.places.of(p);
            if (!place)
                continue;
            const Fix& f = place->fix();
            const GridPoint g = place->fixedGridPoint();
            const GeoPoint l = place->fixedPlace();
            out += std::string(firstFix ? "" : ", ") + "{\"station\": " + jsonString(f.station) +
                   ", \"piece\": " + std::to_string(p + 1) +
                   ", \"latitude\": " + formatNumber(l.latitude) +
                   ", \"longitude\": " + formatNumber(l.longitude) +
                   ", \"epsg\": " + std::to_string(place->epsg()) +
                   ", \"easting\": " + formatNumber(g.easting) +
                   ", \"northing\": " + formatNumber(g.northing) +
                   ", \"surface\": " + formatNumber(f.surface) +
                   ", \"convergence\": " + formatNumber(place->convergence()) + "}";
            firstFix = false;
        }
        out += "], \"unusedFixes\": [";
        for (std::size_t i = 0; i < map.places.unused.size(); ++i)
            out += std::string(i ? ", " : "") + jsonString(map.places.unused[i]);
        out += "], \"ties\": [";
        for (std::size_t i = 0; i < network.ties.size(); ++i)
            out += std::string(i ? ", " : "") + "{\"stations\": [" + jsonString(network.ties[i].a) +
                   ", " + jsonString(network.ties[i].b) + "], \"verticalDifference\": " +
                   formatNumber(layout.tieDepthDifferences[i] + 0.0) + "}";
        std::string suggested;
        for (const PairSuggestion& p : suggestPairs(contents))
            suggested += (suggested.empty() ? "[" : ", [") +
                         jsonString(contents.surveys[p.out].name) + ", " +
                         jsonString(contents.surveys[p.in].name) + "]";
        out += "], \"loops\": " + loopsToJson(layout) + ", \"suggestedPairs\": [" + suggested +
               "]" + ", \"readOnly\": " + (cave.readOnly() ? "true" : "false") + "}\n";
        if (const auto error = writeToStandardOutput(out)) {
            fail(*error);
            return kExitError;
        }
        return 0;
    }

    std::printf("%s in %s\n", counted(contents.surveys.size(), "survey").c_str(),
                counted(layout.pieces, "piece").c_str());
    for (std::size_t i = 0; i < contents.surveys.size(); ++i) {
        const CaveSurvey& s = contents.surveys[i];
        const LocalDateTime& d = s.section.dateSurvey;
        std::printf("  %-12s %-3s  %s %02d:%02d  %4zu legs  %9.2f m  piece %zu", s.name.c_str(),
                    directionText(s.section.direction).c_str(), formatDate(d).c_str(), d.hour,
                    d.minute, centrelines[i].legs.size(), surveyLength(centrelines[i]), pieceOf(s));
        if (const std::string raw = sectionText(s.rawName); raw != s.name)
            std::printf("  (section \"%s\")", raw.c_str());
        if (s.edits.duplicate)
            std::printf("  duplicate");
        if (!s.edits.excludedLegs.empty())
            std::printf("  %s excluded", counted(s.edits.excludedLegs.size(), "leg").c_str());
        std::printf("\n");
    }
    std::printf("%s\n", counted(network.ties.size(), "tie").c_str());
    for (std::size_t i = 0; i < network.ties.size(); ++i)
        std::printf("  %s\n", tieText(network.ties[i], layout.tieDepthDifferences[i]).c_str());
    std::printf("%s\n", counted(layout.loops.size(), "loop").c_str());
    for (const LoopClosure& l : layout.loops) {
        std::string stations;
        for (const std::string& s : l.loop.stations)
            stations += (stations.empty() ? "" : " ") + s;
        std::printf("  %s\n    misclosure east %+.2f m, north %+.2f m, depth %+.2f m over %.2f m\n",
                    stations.c_str(), l.misclosure.east + 0.0, l.misclosure.north + 0.0,
                    l.misclosure.depth + 0.0, l.length);
    }
    std::printf("%zu of %s fixed\n", map.places.fixedCount(),
                counted(layout.pieces, "piece").c_str());
    for (std::size_t p = 0; p < layout.pieces; ++p)
        if (const Georeference* place = map.places.of(p))
            std::printf("  piece %zu: %s at %s\n    %s\n", p + 1, place->fix().station.c_str(),
                        describeFix(place->fix()).c_str(), systemText(*place).c_str());
    for (const std::string& unused : map.places.unused)
        std::printf("  not used: %s\n", unused.c_str());
    std::printf("declinations\n");
    for (std::size_t i = 0; i < contents.surveys.size(); ++i)
        std::printf("  %-12s %s\n", contents.surveys[i].name.c_str(),
                    declinationText(map.declinations[i]).c_str());
    for (const PairSuggestion& p : suggestPairs(contents))
        std::printf("%s is likely a resurvey of %s: vexo-cave pair CAVE %s %s\n",
                    contents.surveys[p.out].name.c_str(), contents.surveys[p.in].name.c_str(),
                    contents.surveys[p.out].name.c_str(), contents.surveys[p.in].name.c_str());
    return 0;
}

int tieCommand(const Arguments& args, bool tie) {
    if (args.positional.size() != 3)
        return usageError(std::string(tie ? "tie" : "untie") + " needs a CAVE and two STATIONs");
    CaveFile cave = CaveFile::open(args.positional[0]);
    if (!tie) {
        cave.untie(args.positional[1], args.positional[2]);
        return 0;
    }
    cave.tie(args.positional[1], args.positional[2]);
    const Network network = buildNetwork(cave.contents());
    const Layout layout = layOut(network);
    std::printf("%s\n", tieText(network.ties.back(), layout.tieDepthDifferences.back()).c_str());
    return 0;
}

// A number as the whole of an argument, or nothing.
std::optional<double> numberArgument(const std::string& text) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// fix CAVE STATION (--latlon LAT LON | --epsg CODE EAST NORTH) [--surface M]: read by hand, as
// its values may be negative numbers.
int fixCommand(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    std::optional<Fix> place;
    std::optional<double> surface;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const auto values = [&](std::size_t n) -> std::optional<std::vector<double>> {
            if (i + n >= args.size()) {
                usageError(a + " needs " + std::to_string(n) + (n == 1 ? " value" : " values"));
                return std::nullopt;
            }
            std::vector<double> out;
            for (std::size_t k = 1; k <= n; ++k) {
                const auto v = numberArgument(args[i + k]);
                if (!v) {
                    usageError(a + ": \"" + args[i + k] + "\" is not a number");
                    return std::nullopt;
                }
                out.push_back(*v);
            }
            i += n;
            return out;
        };
        if (a == "--latlon" || a == "--epsg") {
            if (place)
                return usageError("fix takes one of --latlon and --epsg, once");
            const auto v = values(a == "--latlon" ? 2 : 3);
            if (!v)
                return kExitError;
            if (a == "--latlon") {
                place = Fix{.station = "", .latitude = (*v)[0], .longitude = (*v)[1]};
            } else {
                if ((*v)[0] != std::floor((*v)[0]) || (*v)[0] < 1 || (*v)[0] > 999999)
                    return usageError("--epsg needs a whole EPSG code, not \"" + args[i - 2] +
                                      "\"");
                place = Fix{.station = "",
                            .epsg = static_cast<int>((*v)[0]),
                            .easting = (*v)[1],
                            .northing = (*v)[2]};
            }
        } else if (a == "--surface") {
            if (surface)
                return usageError("--surface is given twice");
            const auto v = values(1);
            if (!v)
                return kExitError;
            surface = (*v)[0];
        } else if (a.starts_with("--")) {
            return usageError("unknown option " + a);
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2 || !place)
        return usageError("fix needs a CAVE, a STATION and --latlon LAT LON or --epsg CODE EAST "
                          "NORTH");
    place->surface = surface.value_or(0.0);
    CaveFile cave = openCave(positional[0]);
    try {
        std::printf("%s\n", fixStation(cave, positional[1], *place).c_str());
    } catch (const PlaceError& e) {
        fail(std::string(e.what()) + "; nothing was changed");
        return kExitError;
    }
    const CaveContents contents = cave.contents();
    const CaveMap map = caveMap(cave, contents);
    const std::string fixed = stationName(contents, stationOrThrow(contents, positional[1]));
    for (std::size_t p = 0; p < map.layout.pieces; ++p)
        if (const Georeference* at = map.places.of(p); at && at->fix().station == fixed)
            std::printf("  %s\n", systemText(*at).c_str());
    return 0;
}

int declinationCommand(const std::vector<std::string>& args) {
    if (args.size() != 2 && args.size() != 3)
        return usageError("declination needs a CAVE, perhaps a SURVEY, and auto, DEG or unknown");
    const auto choice = parseDeclinationChoice(args.back());
    if (!choice)
        return usageError("declination is auto, unknown or degrees from -180 to 180 east "
                          "positive, not \"" +
                          args.back() + "\"");
    CaveFile cave = openCave(args[0]);
    std::printf("%s\n", setDeclination(cave, args.size() == 3 ? args[1] : "", *choice).c_str());
    const CaveContents contents = cave.contents();
    const CaveMap map = caveMap(cave, contents);
    const auto one = args.size() == 3 ? findSurvey(contents, args[1]) : std::nullopt;
    for (std::size_t i = 0; i < contents.surveys.size(); ++i)
        if (!one || *one == i)
            std::printf("  %s: %s\n", contents.surveys[i].name.c_str(),
                        declinationText(map.declinations[i]).c_str());
    return 0;
}

int undoCommand(const Arguments& args, bool undo) {
    const char* name = undo ? "undo" : "redo";
    if (args.positional.size() != 1)
        return usageError(std::string(name) + " needs one CAVE");
    CaveFile cave = CaveFile::open(args.positional[0]);
    const std::string label = undo ? cave.undoLabel() : cave.redoLabel();
    if (!(undo ? cave.undo() : cave.redo())) {
        fail(std::string("nothing to ") + name);
        return kExitError;
    }
    std::printf("%s: %s\n", undo ? "undone" : "redone", label.c_str());
    return 0;
}

struct Output {
    const char* option;
    CaveFormat format;
    SurveyFormat namedAs; // whose file-name rule the data file follows
};

constexpr Output kOutputs[] = {
    {"--svx", CaveFormat::Survex, SurveyFormat::Survex},
    {"--th", CaveFormat::Therion, SurveyFormat::Therion},
    {"--dat", CaveFormat::Compass, SurveyFormat::Compass},
    {"--csv", CaveFormat::Csv, SurveyFormat::Csv},
    {"--json", CaveFormat::Json, SurveyFormat::Csv},
};

// The fixed pieces on the Earth, for GIS tools.
struct GeoOutput {
    const char* option;
    std::string (*write)(const PlacedCave&);
};

constexpr GeoOutput kGeoOutputs[] = {
    {"--geojson", toGeoJson},
    {"--kml", toKml},
    {"--gpx", toGpx},
};

int exportCommand(const Arguments& args) {
    if (args.positional.size() != 1)
        return usageError("export needs one CAVE");
    const bool force = option(args, "--force").has_value();
    int toStandardOutput = 0;
    bool any = false;
    for (const Output& o : kOutputs)
        if (const auto value = option(args, o.option)) {
            any = true;
            toStandardOutput += *value == "-";
            if (*value == "-" && o.format != CaveFormat::Csv && o.format != CaveFormat::Json)
                return usageError(std::string(o.option) + " needs a FILE");
            if (const auto problem =
                    fileNameProblem(o.namedAs, std::filesystem::path(*value).filename().string())) {
                fail(std::string(o.option) + ": " + *problem);
                return kExitError;
            }
        }
    bool anyGeo = false;
    for (const GeoOutput& o : kGeoOutputs)
        if (const auto value = option(args, o.option)) {
            any = anyGeo = true;
            if (*value == "-")
                return usageError(std::string(o.option) + " needs a FILE");
            if (const auto problem = fileNameProblem(
                    SurveyFormat::Csv, std::filesystem::path(*value).filename().string())) {
                fail(std::string(o.option) + ": " + *problem);
                return kExitError;
            }
        }
    const auto pdf = option(args, "--pdf");
#ifndef VEXO_PRINTING
    if (pdf)
        return usageError("--pdf is not part of this build (it has no Qt)");
#else
    PrintOptions print;
    if (const auto scale = option(args, "--scale")) {
        const auto n = parseScale(*scale);
        if (!n)
            return usageError("--scale: '" + *scale + "' is no scale; give a whole number from 1");
        print.scale = *n;
    }
    print.paper = defaultPaper();
    if (const auto paper = option(args, "--paper")) {
        const auto p = parsePaper(*paper);
        if (!p)
            return usageError("--paper: '" + *paper +
                              "' is no paper known here; give a4 or letter");
        print.paper = *p;
    }
    if (!pdf && (option(args, "--scale") || option(args, "--paper")))
        return usageError("--scale and --paper go with --pdf");
    if (pdf) {
        any = true;
        if (*pdf == "-")
            return usageError("--pdf needs a FILE");
    }
#endif
    if (!any)
        return usageError("export needs at least one of --svx, --th, --dat, --csv, --json, "
                          "--geojson, --kml, --gpx, --pdf");
    if (toStandardOutput > 1)
        return usageError("only one output can go to standard output");

    const CaveFile cave = openCave(args.positional[0]);
    const CaveContents contents = cave.contents();
    if (contents.surveys.empty()) {
        fail(cave.path().string() + " holds no survey yet: nothing was written");
        return kExitError;
    }
    const std::string caveName = caveSurveyName(cave.path());
    const StoredPlaces places = storedPlaces(cave, contents);
    std::vector<SurveyFile> files;
    std::string standardOutput;
    std::string geoNotice;
    if (anyGeo) {
        // Raises (nothing written) when no piece is fixed.
        const GeoExport geo = geoExportOf(mapCave(contents, places), cave.path().stem().string());
        for (const GeoOutput& o : kGeoOutputs)
            if (const auto value = option(args, o.option))
                files.push_back({*value, o.write(geo.cave)});
        geoNotice = geo.notice;
    }
#ifdef VEXO_PRINTING
    if (pdf) {
        const CaveMap map = mapCave(contents, places);
        const std::vector<Loop> loops = independentLoops(map.network);
        // The adjusted plan where loops share out their misclosures, as the window shows it.
        const std::vector<Position> positions =
            loops.empty() ? map.layout.positions : adjust(map.network, contents.errors).positions;
        print.declination = drawnNorth(map.declinations);
        files.push_back({*pdf, cavePdfBytes(map.network, positions, print, caveName)});
    }
#endif
    for (const Output& o : kOutputs) {
        const auto value = option(args, o.option);
        if (!value)
            continue;
        if (*value == "-") {
            standardOutput = o.format == CaveFormat::Csv ? caveToCsv(contents, places)
                                                         : caveToJson(contents, places) + "\n";
            continue;
        }
        for (SurveyFile& f : caveFiles(o.format, *value, contents, caveName, {}, places))
            files.push_back(std::move(f));
    }
    // Every file checked before any is written: nothing is changed when one is refused. Not
    // even --force replaces the cave itself, nor writes one file twice (a .mak beside --dat
    // named as the --svx).
    const auto same = [](const std::filesystem::path& a, const std::filesystem::path& b) {
        std::error_code ec;
        return std::filesystem::weakly_canonical(a, ec) ==
                   std::filesystem::weakly_canonical(b, ec) ||
               std::filesystem::equivalent(a, b, ec);
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (same(files[i].path, cave.path())) {
            fail(files[i].path.string() + " is the cave file itself: nothing was written");
            return kExitError;
        }
        for (std::size_t j = 0; j < i; ++j)
            if (same(files[i].path, files[j].path)) {
                fail(files[i].path.string() +
                     " would be written twice, by two outputs: " + "nothing was written");
                return kExitError;
            }
    }
    std::vector<std::string> existing;
    for (const SurveyFile& f : files) {
        std::error_code ec;
        if (!force && std::filesystem::exists(f.path, ec))
            existing.push_back(f.path.string());
    }
    if (!existing.empty()) {
        std::string names;
        for (const std::string& e : existing)
            names += (names.empty() ? "" : ", ") + e;
        fail(names + (existing.size() == 1 ? " exists" : " exist") +
             ": nothing was written; --force replaces");
        return kExitError;
    }
    for (const SurveyFile& f : files) {
        try {
            writeFileReplacing(f.path, f.content);
        } catch (const FileWriteError& e) {
            fail("cannot write " + f.path.string() + ": " + e.what());
            return kExitError;
        }
    }
    if (!standardOutput.empty())
        if (const auto error = writeToStandardOutput(standardOutput)) {
            fail(*error);
            return kExitError;
        }
    SectionList list;
    for (const CaveSurvey& s : contents.surveys)
        list.sections.push_back(s.section);
    if (const std::string notice = verticalLegsNotice(countRaisedLegs(list)); !notice.empty())
        fail(notice);
    if (const std::string notice = excludedLegsNotice(contents); !notice.empty())
        fail(notice);
    if (!geoNotice.empty())
        fail(geoNotice);
    return 0;
}

std::string loopJson(const Network& network, const LoopQuality& q) {
    std::string stations;
    for (const std::string& s : q.stations)
        stations += (stations.empty() ? "" : ", ") + jsonString(s);
    std::string blunder = "null";
    if (q.likelyBlunder) {
        const NetworkLeg& leg = network.legs[q.likelyBlunder->leg];
        blunder = "{\"from\": " + jsonString(leg.from) + ", \"to\": " + jsonString(leg.to) +
                  ", \"percentWithout\": " + formatNumber(q.likelyBlunder->percentWithout) + "}";
    }
    return "{\"stations\": [" + stations + "], \"horizontal\": " + formatNumber(q.horizontal) +
           ", \"horizontalPercent\": " + formatNumber(q.horizontalPercent) +
           ", \"vertical\": " + formatNumber(q.vertical + 0.0) + ", \"E\": " + formatNumber(q.E) +
           ", \"flagged\": " + (q.flagged ? "true" : "false") + ", \"likelyBlunder\": " + blunder +
           "}";
}

// "ENT, GAL (14 legs)": the surveys a loop passes through, in walking order.
std::string loopText(const Network& network, const Loop& loop) {
    std::vector<std::string> surveys;
    std::size_t legs = 0;
    for (const LoopStep& step : loop.steps)
        if (step.kind == LoopStep::Kind::Leg) {
            ++legs;
            const std::string& survey = network.legs[step.item].survey;
            if (std::find(surveys.begin(), surveys.end(), survey) == surveys.end())
                surveys.push_back(survey);
        }
    std::string out;
    for (const std::string& s : surveys)
        out += (out.empty() ? "" : ", ") + s;
    return out + " (" + std::to_string(legs) + (legs == 1 ? " leg)" : " legs)");
}

// "; INN and OUT part at INN.2–3": where an in/out pair of as many legs, whose loop this is,
// parts station by station; "" for another loop, or a pair that agrees.
std::string partingText(const CaveContents& contents, const Network& network, const Loop& loop) {
    std::vector<std::string> surveys;
    for (const LoopStep& step : loop.steps)
        if (step.kind == LoopStep::Kind::Leg &&
            std::find(surveys.begin(), surveys.end(), network.legs[step.item].survey) ==
                surveys.end())
            surveys.push_back(network.legs[step.item].survey);
    for (const PairSuggestion& p : resurveys(contents)) {
        const std::string& in = contents.surveys[p.in].name;
        const std::string& out = contents.surveys[p.out].name;
        if (surveys.size() != 2 || std::find(surveys.begin(), surveys.end(), in) == surveys.end() ||
            std::find(surveys.begin(), surveys.end(), out) == surveys.end())
            continue;
        const auto compared = compareTraverses(network, in, out, contents.errors);
        if (compared && compared->partsAt)
            return "; " + in + " and " + out + " part at " + in + "." +
                   std::to_string(*compared->partsAt) + "\u2013" +
                   std::to_string(*compared->partsAt + 1);
    }
    return {};
}

int checkCommand(const Arguments& args) {
    if (args.positional.size() != 1)
        return usageError("check needs one CAVE");
    const CaveFile cave = openCave(args.positional[0]);
    const CaveContents contents = cave.contents();
    const Network network = buildNetwork(contents);
    const std::vector<Loop> loops = independentLoops(network);
    const std::vector<LoopQuality> assessed = assessLoops(network, loops, contents.errors);
    const bool flagged = std::any_of(assessed.begin(), assessed.end(),
                                     [](const LoopQuality& q) { return q.flagged; });
    if (option(args, "--json")) {
        std::string out = "{\"loops\": [";
        for (std::size_t i = 0; i < assessed.size(); ++i)
            out += (i ? ", " : "") + loopJson(network, assessed[i]);
        if (const auto error = writeToStandardOutput(out + "]}\n")) {
            fail(*error);
            return kExitError;
        }
        return flagged ? 1 : 0;
    }
    std::printf("%s\n", counted(loops.size(), "loop").c_str());
    for (const LoopQuality& q : assessed) {
        std::string flags;
        if (q.flagged)
            flags = ", flagged" +
                    (q.likelyBlunder ? "; " + blunderText(network, *q.likelyBlunder) : "");
        flags += partingText(contents, network, loops[q.loop]);
        std::printf("  %s: horizontal %.2f m (%.1f %%), vertical %+.2f m, E %.1f%s\n",
                    loopText(network, loops[q.loop]).c_str(), q.horizontal, q.horizontalPercent,
                    q.vertical + 0.0, q.E, flags.c_str());
    }
    return flagged ? 1 : 0;
}

// The survey and edits commands: CAVE then the names they take.
int editCommand(const std::string& command, const Arguments& args) {
    const std::optional<std::string> reason = option(args, "--reason");
    const std::size_t wanted = command == "pair" ? 3 : 2;
    if (args.positional.size() != wanted)
        return usageError(command + (command == "pair" ? " needs a CAVE, an OUT and an IN survey"
                                     : command == "duplicate"
                                         ? " needs a CAVE and a SURVEY"
                                         : " needs a CAVE and a leg SURVEY.k"));
    CaveFile cave = CaveFile::open(args.positional[0]);
    const std::string& name = args.positional[1];
    if (command == "exclude")
        excludeLeg(cave, name, reason.value_or(""));
    else if (command == "include")
        includeLeg(cave, name);
    else if (command == "duplicate")
        markDuplicate(cave, name, reason.value_or(""));
    else
        pairSurveys(cave, name, args.positional[2]);
    std::printf("%s\n", cave.undoLabel().c_str());
    return 0;
}

int run(const std::string& command, const std::vector<std::string>& rest) {
    std::string error;
    const auto parse = [&](const std::vector<std::string_view>& valued,
                           const std::vector<std::string_view>& flags) {
        auto parsed = splitArguments(rest, valued, flags, error);
        if (!parsed)
            usageError(error);
        return parsed;
    };
    if (command == "new") {
        const auto args = parse({}, {});
        if (!args)
            return kExitError;
        if (args->positional.size() != 1)
            return usageError("new needs one CAVE");
        CaveFile::create(args->positional[0]);
        return 0;
    }
    if (command == "add") {
        const auto args = parse({}, {"--raw"});
        return args ? addCommand(*args) : kExitError;
    }
    if (command == "list") {
        const auto args = parse({}, {"--json"});
        return args ? listCommand(*args) : kExitError;
    }
    if (command == "tie" || command == "untie") {
        const auto args = parse({}, {});
        return args ? tieCommand(*args, command == "tie") : kExitError;
    }
    if (command == "rename") {
        const auto args = parse({}, {});
        if (!args)
            return kExitError;
        if (args->positional.size() != 3)
            return usageError("rename needs a CAVE, a SURVEY and a NEWNAME");
        CaveFile::open(args->positional[0]).rename(args->positional[1], args->positional[2]);
        return 0;
    }
    if (command == "undo" || command == "redo") {
        const auto args = parse({}, {});
        return args ? undoCommand(*args, command == "undo") : kExitError;
    }
    if (command == "fix")
        return fixCommand(rest);
    if (command == "declination")
        return declinationCommand(rest);
    if (command == "export") {
        const auto args = parse({"--svx", "--th", "--dat", "--csv", "--json", "--geojson", "--kml",
                                 "--gpx", "--pdf", "--scale", "--paper"},
                                {"--force"});
        return args ? exportCommand(*args) : kExitError;
    }
    if (command == "check") {
        const auto args = parse({}, {"--json"});
        return args ? checkCommand(*args) : kExitError;
    }
    if (command == "exclude" || command == "duplicate") {
        const auto args = parse({"--reason"}, {});
        return args ? editCommand(command, *args) : kExitError;
    }
    if (command == "include" || command == "pair") {
        const auto args = parse({}, {});
        return args ? editCommand(command, *args) : kExitError;
    }
    return usageError("unknown command " + command);
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return usageError("no command given");
    if (args[0] == "--help" || args[0] == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args[0] == "--version") {
        std::printf("vexo-cave (Vexo Link) %s\n", VEXO_VERSION);
        return 0;
    }
    if (args[0].starts_with("-"))
        return usageError("unknown option " + args[0]);
    try {
        return run(args[0], {args.begin() + 1, args.end()});
    } catch (const CaveError& e) {
        fail(e.what());
    } catch (const PlaceError& e) {
        fail(e.what());
    } catch (const DatabaseError& e) {
        fail(std::string("the cave file could not be read or changed: ") + e.what());
    } catch (const std::exception& e) {
        fail(e.what());
    }
    return kExitError;
}
