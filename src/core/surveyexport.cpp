#include "surveyexport.h"

#include "text.h"
#include "xlsxencoder.h"

#include <cmath>
#include <cstdio>

namespace vexo {
namespace {

std::string surveyDate(const LocalDateTime& d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d.%02d.%02d", d.year, d.month, d.day);
    return buf;
}

// Each section's station 0 at (0, 0, its first depth): the sections as they stand alone.
SurveyJoins standAlone(const std::vector<Centreline>& centrelines) {
    SurveyJoins joins;
    for (std::size_t i = 0; i < centrelines.size(); ++i) {
        const Centreline& c = centrelines[i];
        joins.fixes.push_back(
            {{i, 0}, 0.0, 0.0, c.legs.empty() ? 0.0 : c.legs.front().fromDepth, {}});
    }
    return joins;
}

bool hasFix(const SurveyJoins& joins, std::size_t index) {
    for (const StationFix& fix : joins.fixes)
        if (fix.station.centreline == index)
            return true;
    return false;
}

// The fixes of centreline `index`, its station names local to it. Written as 0.0 - depth so that
// a depth of 0.0 gives "0.0", not "-0.0".
std::string fixLines(const std::string& indentAndKeyword, const SurveyJoins& joins,
                     std::size_t index) {
    std::string out;
    const std::size_t indent = indentAndKeyword.find_first_not_of(' ');
    const std::string comment =
        indentAndKeyword.substr(0, indent) + (indentAndKeyword[indent] == '*' ? "; " : "# ");
    for (const StationFix& fix : joins.fixes)
        if (fix.station.centreline == index)
            out += (fix.note.empty() ? "" : comment + fix.note + "\n") + indentAndKeyword + " " +
                   std::to_string(fix.station.station) + " " + formatNumber(fix.east + 0.0) + " " +
                   formatNumber(fix.north + 0.0) + " " + formatNumber(0.0 - fix.depth) + "\n";
    return out;
}

// The section's own name for a quoted title: malformed UTF-8 and control characters become
// '?', and quotes and backslashes, which neither tool escapes alike, become ' and /.
std::string titleText(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
        // nextCodePoint moves i past what it read, which is why the loop has no increment; start
        // remembers where the character began so its bytes can be copied unchanged.
        const std::size_t start = i;
        const auto c = nextCodePoint(name, i);
        // Besides the characters below 0x20, this covers DEL and the control range 0x80 to 0x9F.
        if (!c || *c < 0x20 || (*c >= 0x7F && *c < 0xA0))
            out += '?';
        else if (*c == '"')
            out += '\'';
        else if (*c == '\\')
            out += '/';
        else
            out.append(name.substr(start, i - start));
    }
    return out;
}

std::string quotedTitle(const Centreline& c) {
    return "\"" + titleText(c.sectionName) + "\"";
}

// The title where the survey name had to differ from the section's own.
bool needsTitle(const Centreline& c) {
    return !c.sectionName.empty() && c.sectionName != c.surveyName;
}

// The leading space lets the list follow the style name directly. The word "tape" is a placeholder
// that legLines replaces with the reading name of the target format.
const char* const kDivingReadings = " from to tape compass fromdepth todepth";

// The σ of a tape reading of `length` metres, to a tenth of a millimetre.
std::string tapeSigma(const ReadingErrors& errors, double length) {
    return formatNumber(std::round((errors.lengthFixed + errors.lengthPerMetre * length) * 1e4) /
                        1e4);
}

// Where the user's decisions and the readings' σs go in a format's legs.
struct LegMarks {
    const SurveyJoins& joins;
    std::size_t index;          // the centreline's
    std::string_view sdKeyword; // "" where the format is not given the tape's σ per leg
    // Therion weighs a leg by its length: one of no length and no depth change (the section's
    // closing shot) would make its loops' errors 0/0, so it is written as the one place it is.
    bool equateEmptyLegs = false;
};

// The legs in order, each style's data line where the style changes: diving for measured legs,
// cylpolar (length 0, the two depths) for vertical ones. An excluded leg is a comment with its
// reason; where σs are given, each leg's tape σ is written before it where it changes.
std::string legLines(const Centreline& c, std::string_view indent, std::string_view dataKeyword,
                     std::string_view lengthName, std::string_view commentMark,
                     const LegMarks& marks) {
    const auto dataLine = [&](bool vertical) {
        std::string readings = kDivingReadings;
        readings.replace(readings.find("tape"), 4, lengthName);
        return std::string(indent) + std::string(dataKeyword) +
               (vertical ? " cylpolar" : " diving") + readings + "\n";
    };
    std::string out = dataLine(false);
    bool vertical = false;
    std::string sigma;
    for (const Leg& leg : c.legs) {
        const std::string readings = std::to_string(leg.from) + " " + std::to_string(leg.from + 1) +
                                     " " + (leg.vertical ? "0.0" : formatNumber(leg.tape)) + " " +
                                     formatTenths(leg.compassTenths) + " " +
                                     formatNumber(leg.fromDepth) + " " + formatNumber(leg.toDepth);
        if (const auto reason = exclusionOf(marks.joins, marks.index, leg.from)) {
            out += std::string(indent) + std::string(commentMark) + " excluded" +
                   (reason->empty() ? "" : " (" + singleLine(*reason) + ")") + ": " + readings +
                   "\n";
            continue;
        }
        if (marks.equateEmptyLegs && leg.tape == 0.0 && leg.fromDepth == leg.toDepth) {
            out += std::string(indent) + "equate " + std::to_string(leg.from) + " " +
                   std::to_string(leg.from + 1) + "\n";
            continue;
        }
        if (leg.vertical != vertical) {
            vertical = leg.vertical;
            out += dataLine(vertical);
        }
        if (marks.joins.errors && !marks.sdKeyword.empty()) {
            if (const std::string s = tapeSigma(*marks.joins.errors, leg.tape); s != sigma) {
                sigma = s;
                out += std::string(indent) + std::string(marks.sdKeyword) + " tape " + sigma +
                       " metres\n";
            }
        }
        out += std::string(indent) + readings;
        if (const std::string note = legNote(leg); !note.empty())
            out += " " + std::string(commentMark) + " " + note;
        out += "\n";
    }
    return out;
}

// The declination statement of centreline `index` where the cave sets one, with its comment;
// the comment alone where the cave sets no value.
std::string declinationLine(const std::string& indentAndKeyword, const std::string& comment,
                            const SurveyJoins& joins, std::size_t index, bool forCavern) {
    if (index >= joins.declinations.size())
        return "";
    const CentrelineDeclination& d = joins.declinations[index];
    const std::optional<double>& value = forCavern ? d.cavern : d.therion;
    const std::string& note = forCavern ? d.cavernNote : d.therionNote;
    const std::string said = note.empty() ? "" : comment + note;
    if (!value)
        return said.empty() ? "" : said + "\n";
    return indentAndKeyword + " " + formatNumber(*value + 0.0) + " degrees" +
           (said.empty() ? "" : " " + said) + "\n";
}

std::string epsgName(int epsg) {
    return "EPSG:" + std::to_string(epsg);
}

constexpr const char* kStandAloneHeader =
    "; Survey data from a Vexo dump, written by vexo-convert.\n"
    "; One block per section; legs run from station i to i+1, one per shot.\n"
    "; Each section's station 0 is fixed at (0, 0, -depth): sections are not tied together.\n";
constexpr const char* kCaveHeader =
    "; A cave from Vexo dumps, written by Vexo Link.\n"
    "; One block per survey; legs run from station i to i+1, one per shot.\n"
    "; Stations that are one place are equated; one station of each piece of the cave is fixed.\n";
constexpr const char* kVerticalNote =
    "; A leg whose depth change is as long as the leg, or longer, is written vertical in\n"
    "; cylpolar style: no horizontal length, the depth gauge gives the drop.\n";

// "; 2 legs are excluded: each is a comment with its reason.\n", or "" for none.
std::string excludedNote(const SurveyJoins& joins, std::string_view commentMark) {
    const std::size_t n = joins.excluded.size();
    if (n == 0)
        return {};
    return std::string(commentMark) + " " + std::to_string(n) + (n == 1 ? " leg is" : " legs are") +
           " excluded: each is a comment with its reason.\n";
}

std::string svxText(const std::vector<Centreline>& centrelines, const SurveyMetadata& metadata,
                    const SurveyJoins& joins, const char* header) {
    std::string out = std::string(header) + kVerticalNote + excludedNote(joins, ";") +
                      "\n"
                      "*begin\n"
                      "; names keep their letter case; the unnamed block keeps the setting to this "
                      "file\n"
                      "*case preserve\n";
    if (joins.epsg != 0)
        out += "; positions in " + epsgName(joins.epsg) +
               "; declinations to its grid north\n"
               "*cs out " +
               epsgName(joins.epsg) + "\n";
    if (metadata.declination && joins.declinations.empty())
        out += "*declination " + formatNumber(*metadata.declination) + " degrees\n";
    if (const std::string instrument = instrumentText(metadata); !instrument.empty())
        for (const char* quantity : {"tape", "compass", "depth"})
            out += "*instrument " + std::string(quantity) + " \"" + instrument + "\"\n";
    for (std::size_t i = 0; i < centrelines.size(); ++i) {
        const Centreline& c = centrelines[i];
        out += "\n; " + c.description + "\n";
        out += "*begin " + c.surveyName + "\n";
        if (needsTitle(c))
            out += "*title " + quotedTitle(c) + "\n";
        out += "*date " + surveyDate(c.date) + "\n";
        out += "*units tape depth metres\n";
        out += "*units compass degrees\n";
        out += "; the depth gauge reads downward\n";
        out += "*calibrate depth 0 -1\n";
        out += declinationLine("*declination", "; ", joins, i, true);
        if (joins.epsg != 0 && hasFix(joins, i))
            out += "*cs " + epsgName(joins.epsg) + "\n";
        if (isDuplicate(joins, i))
            out += "; a resurvey of a line surveyed already: not counted in the length\n"
                   "*flags duplicate\n";
        // The gauge's σ is written negligible: the cave keeps its depths, and cavern would add
        // it to every diving leg's length.
        if (joins.errors)
            out += "*sd compass " + formatNumber(joins.errors->headingDegrees) +
                   " degrees\n*sd depth 0.01 metres\n";
        out += fixLines("*fix", joins, i);
        out += legLines(c, "", "*data", "tape", ";", {joins, i, "*sd", false});
        out += "*end " + c.surveyName + "\n";
    }
    if (!joins.equates.empty()) {
        out += "\n; stations that are one place\n";
        for (const auto& [a, b] : joins.equates)
            out += "*equate " + centrelines.at(a.centreline).surveyName + "." +
                   std::to_string(a.station) + " " + centrelines.at(b.centreline).surveyName + "." +
                   std::to_string(b.station) + "\n";
    }
    return out + "*end\n";
}

std::string therionSurveys(const std::vector<Centreline>& centrelines,
                           const SurveyMetadata& metadata, const SurveyJoins& joins) {
    std::string out;
    const std::string instrument = instrumentText(metadata);
    for (std::size_t i = 0; i < centrelines.size(); ++i) {
        const Centreline& c = centrelines[i];
        char time[16];
        std::snprintf(time, sizeof time, "@%02d:%02d", c.date.hour, c.date.minute);
        out += "\n# " + c.description + "\n";
        out += "survey " + c.surveyName;
        if (needsTitle(c))
            out += " -title " + quotedTitle(c);
        out += "\n  centreline\n";
        out += "    date " + surveyDate(c.date) + time + "\n";
        if (!instrument.empty())
            out += "    instrument length compass depth \"" + instrument + "\"\n";
        if (metadata.declination && joins.declinations.empty())
            out += "    declination " + formatNumber(*metadata.declination) + " degrees\n";
        // Therion turns bearings from true to grid north itself.
        out += declinationLine("    declination", "# ", joins, i, false);
        out += "    units length depth metres\n";
        out += "    units compass degrees\n";
        out += "    calibrate depth 0 -1\n";
        if (joins.epsg != 0 && hasFix(joins, i))
            out += "    cs " + epsgName(joins.epsg) + "\n";
        if (isDuplicate(joins, i))
            out += "    flags duplicate\n";
        out += fixLines("    fix", joins, i);
        out += legLines(c, "    ", "data", "length", "#", {joins, i, "", true});
        out += "  endcentreline\n";
        out += "endsurvey\n";
    }
    return out;
}

constexpr const char* kTherionVerticalNote =
    "# A leg whose depth change is as long as the leg, or longer, is written vertical in\n"
    "# cylpolar style: no horizontal length, the depth gauge gives the drop.\n";

} // namespace

std::string toSvx(const std::vector<Centreline>& centrelines, const SurveyMetadata& metadata) {
    return svxText(centrelines, metadata, standAlone(centrelines), kStandAloneHeader);
}

std::string toSvx(const std::vector<Centreline>& centrelines, const SurveyMetadata& metadata,
                  const SurveyJoins& joins) {
    return svxText(centrelines, metadata, joins, kCaveHeader);
}

std::string toTherion(const std::vector<Centreline>& centrelines, const SurveyMetadata& metadata) {
    return std::string("encoding utf-8\n"
                       "# Survey data from a Vexo dump, written by vexo-convert.\n"
                       "# One survey per section; legs run from station i to i+1, one per shot.\n"
                       "# Each section's station 0 is fixed at (0, 0, -depth): sections are not "
                       "tied together.\n") +
           kTherionVerticalNote + therionSurveys(centrelines, metadata, standAlone(centrelines));
}

std::string toTherion(const std::vector<Centreline>& centrelines, const SurveyMetadata& metadata,
                      const SurveyJoins& joins, std::string_view caveName) {
    std::string out = std::string("encoding utf-8\n"
                                  "# A cave from Vexo dumps, written by Vexo Link.\n"
                                  "# One survey per survey of the cave, all in the survey of the "
                                  "cave; legs run from\n"
                                  "# station i to i+1, one per shot. Stations that are one place "
                                  "are equated; one\n"
                                  "# station of each piece of the cave is fixed.\n") +
                      kTherionVerticalNote + excludedNote(joins, "#") + "\nsurvey " +
                      std::string(caveName) + "\n" + therionSurveys(centrelines, metadata, joins);
    if (!joins.equates.empty()) {
        out += "\n# stations that are one place\n  centreline\n";
        for (const auto& [a, b] : joins.equates)
            out += "    equate " + std::to_string(a.station) + "@" +
                   centrelines.at(a.centreline).surveyName + " " + std::to_string(b.station) + "@" +
                   centrelines.at(b.centreline).surveyName + "\n";
        out += "  endcentreline\n";
    }
    return out + "endsurvey\n";
}

std::string toThconfig(std::string_view thFileName, std::string_view modelFileName, int epsg) {
    std::string out = "encoding utf-8\n"
                      "# Written by vexo-convert. Run: therion <this file>\n";
    out += "source \"" + std::string(thFileName) + "\"\n";
    if (epsg != 0)
        out += "cs " + epsgName(epsg) + "\n";
    out += "export model -o \"" + std::string(modelFileName) + "\"\n";
    return out;
}

} // namespace vexo
