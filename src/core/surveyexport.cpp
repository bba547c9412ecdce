/*
 * Writes centrelines as Survex and Therion source text, plus the small configuration file that
 * Therion runs. Both survey writers use the same helpers for date, fix, title and leg lines and
 * pass in what differs: keywords, indent, the name of the tape reading and the comment mark.
 * Depths stay positive in the data, and a calibration line in each block turns them into heights.
 */
#include "surveyexport.h"

#include "text.h"
#include "xlsxencoder.h"

#include <cstdio>

namespace vexo {
namespace {

std::string surveyDate(const LocalDateTime& d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d.%02d.%02d", d.year, d.month, d.day);
    return buf;
}

// Written as 0.0 - depth so that a depth of 0.0 gives "0.0", not "-0.0".
std::string fixLine(const std::string& keyword, const Centreline& c) {
    // A first depth of 3.5 fixes station 0 at z -3.5, in line with the calibrated depths. Without
    // legs, z is 0.0.
    const double z = c.legs.empty() ? 0.0 : 0.0 - c.legs.front().fromDepth;
    return keyword + " 0 0.0 0.0 " + formatNumber(z) + "\n";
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

// The legs in order, each style's data line where the style changes: diving for measured legs,
// cylpolar (length 0, the two depths) for vertical ones.
std::string legLines(const Centreline& c, std::string_view indent, std::string_view dataKeyword,
                     std::string_view lengthName, std::string_view commentMark) {
    const auto dataLine = [&](bool vertical) {
        std::string readings = kDivingReadings;
        readings.replace(readings.find("tape"), 4, lengthName);
        return std::string(indent) + std::string(dataKeyword) +
               (vertical ? " cylpolar" : " diving") + readings + "\n";
    };
    // The first data line is always diving, matching the initial flag; if the first leg is
    // vertical, the cylpolar line follows it at once.
    std::string out = dataLine(false);
    bool vertical = false;
    for (const Leg& leg : c.legs) {
        if (leg.vertical != vertical) {
            vertical = leg.vertical;
            out += dataLine(vertical);
        }
        // Both styles share the same six columns, so a vertical leg differs only in its 0.0 tape
        // value. The end station is always the next number: a leg from 3 runs to 4.
        out += std::string(indent) + std::to_string(leg.from) + " " + std::to_string(leg.from + 1) +
               " " + (leg.vertical ? "0.0" : formatNumber(leg.tape)) + " " +
               formatTenths(leg.compassTenths) + " " + formatNumber(leg.fromDepth) + " " +
               formatNumber(leg.toDepth);
        // The note follows the readings as a comment, so it does not become a seventh value.
        if (const std::string note = legNote(leg); !note.empty())
            out += " " + std::string(commentMark) + " " + note;
        out += "\n";
    }
    return out;
}

} // namespace

// Nested blocks inherit settings in Survex, so declination and instruments are written once in the
// unnamed outer block and apply to every section. The closing *end limits them to this text.
std::string toSvx(const std::vector<Centreline>& centrelines, const SurveyMetadata& metadata) {
    std::string out =
        "; Survey data from a Vexo dump, written by vexo-convert.\n"
        "; One block per section; legs run from station i to i+1, one per shot.\n"
        "; Each section's station 0 is fixed at (0, 0, -depth): sections are not tied together.\n"
        "; A leg whose depth change is as long as the leg, or longer, is written vertical in\n"
        "; cylpolar style: no horizontal length, the depth gauge gives the drop.\n"
        "\n"
        "*begin\n"
        "; names keep their letter case; the unnamed block keeps the setting to this file\n"
        "*case preserve\n";
    // Tests for presence, not value, so a declination of 0 is still written.
    if (metadata.declination)
        out += "*declination " + formatNumber(*metadata.declination) + " degrees\n";
    if (const std::string instrument = instrumentText(metadata); !instrument.empty())
        for (const char* quantity : {"tape", "compass", "depth"})
            out += "*instrument " + std::string(quantity) + " \"" + instrument + "\"\n";
    for (const Centreline& c : centrelines) {
        out += "\n; " + c.description + "\n";
        // The name must be the same here and in the closing *end, or the blocks do not match.
        out += "*begin " + c.surveyName + "\n";
        if (needsTitle(c))
            out += "*title " + quotedTitle(c) + "\n";
        out += "*date " + surveyDate(c.date) + "\n";
        out += "*units tape depth metres\n";
        out += "*units compass degrees\n";
        out += "; the depth gauge reads downward\n";
        // Zero error 0 and scale -1: a reading of 12.0 counts as a height of -12.0.
        out += "*calibrate depth 0 -1\n";
        out += fixLine("*fix", c);
        out += legLines(c, "", "*data", "tape", ";");
        out += "*end " + c.surveyName + "\n";
    }
    return out + "*end\n";
}

// There is no enclosing block here, so each centreline repeats the instrument, declination and
// units that toSvx states once or per block.
std::string toTherion(const std::vector<Centreline>& centrelines, const SurveyMetadata& metadata) {
    std::string out =
        "encoding utf-8\n"
        "# Survey data from a Vexo dump, written by vexo-convert.\n"
        "# One survey per section; legs run from station i to i+1, one per shot.\n"
        "# Each section's station 0 is fixed at (0, 0, -depth): sections are not tied together.\n"
        "# A leg whose depth change is as long as the leg, or longer, is written vertical in\n"
        "# cylpolar style: no horizontal length, the depth gauge gives the drop.\n";
    const std::string instrument = instrumentText(metadata);
    for (const Centreline& c : centrelines) {
        char time[16];
        // Appended straight to the date, giving Therion's form such as 2020.05.03@14:07.
        std::snprintf(time, sizeof time, "@%02d:%02d", c.date.hour, c.date.minute);
        out += "\n# " + c.description + "\n";
        out += "survey " + c.surveyName;
        if (needsTitle(c))
            out += " -title " + quotedTitle(c);
        out += "\n  centreline\n";
        out += "    date " + surveyDate(c.date) + time + "\n";
        if (!instrument.empty())
            out += "    instrument length compass depth \"" + instrument + "\"\n";
        if (metadata.declination)
            out += "    declination " + formatNumber(*metadata.declination) + " degrees\n";
        out += "    units length depth metres\n";
        out += "    units compass degrees\n";
        // The same sign change as in toSvx; it has to agree with the negated depth in the fix line
        // below.
        out += "    calibrate depth 0 -1\n";
        out += "    " + fixLine("fix", c);
        out += legLines(c, "    ", "data", "length", "#");
        out += "  endcentreline\n";
        out += "endsurvey\n";
    }
    return out;
}

// The configuration names the survey file as source and the model file as export target. Both
// names go between the quotes unchanged.
std::string toThconfig(std::string_view thFileName, std::string_view modelFileName) {
    std::string out = "encoding utf-8\n"
                      "# Written by vexo-convert. Run: therion <this file>\n";
    out += "source \"" + std::string(thFileName) + "\"\n";
    out += "export model -o \"" + std::string(modelFileName) + "\"\n";
    return out;
}

} // namespace vexo
