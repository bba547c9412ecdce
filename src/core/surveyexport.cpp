#include "surveyexport.h"

#include "text.h"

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
    const double z = c.legs.empty() ? 0.0 : 0.0 - c.legs.front().fromDepth;
    return keyword + " 0 0.0 0.0 " + formatNumber(z) + "\n";
}

std::string legLine(const Leg& leg, std::string_view commentMark) {
    std::string line = std::to_string(leg.from) + " " + std::to_string(leg.from + 1) + " " +
                       formatNumber(leg.tape) + " " + formatTenths(leg.compassTenths) + " " +
                       formatNumber(leg.fromDepth) + " " + formatNumber(leg.toDepth);
    std::string note;
    if (leg.lengthWasNegative)
        note = "length as sent: " + formatNumber(-leg.tape);
    if (leg.exceedsLength)
        note += std::string(note.empty() ? "" : "; ") +
                "depth change exceeds the length, no plan position";
    if (!note.empty())
        line += " " + std::string(commentMark) + " " + note;
    return line + "\n";
}

} // namespace

std::string toSvx(const std::vector<Centreline>& centrelines) {
    std::string out =
        "; Survey data from a Vexo dump, written by vexo-convert.\n"
        "; One block per section; legs run from station i to i+1, one per shot.\n"
        "; Each section's station 0 is fixed at (0, 0, -depth): sections are not tied together.\n"
        "\n"
        "*begin\n"
        "; names keep their letter case; the unnamed block keeps the setting to this file\n"
        "*case preserve\n";
    for (const Centreline& c : centrelines) {
        out += "\n; " + c.description + "\n";
        out += "*begin " + c.surveyName + "\n";
        out += "*date " + surveyDate(c.date) + "\n";
        out += "*units tape depth metres\n";
        out += "*units compass degrees\n";
        out += "; the depth gauge reads downward\n";
        out += "*calibrate depth 0 -1\n";
        out += fixLine("*fix", c);
        out += "*data diving from to tape compass fromdepth todepth\n";
        for (const Leg& leg : c.legs)
            out += legLine(leg, ";");
        out += "*end " + c.surveyName + "\n";
    }
    return out + "*end\n";
}

std::string toTherion(const std::vector<Centreline>& centrelines) {
    std::string out =
        "encoding utf-8\n"
        "# Survey data from a Vexo dump, written by vexo-convert.\n"
        "# One survey per section; legs run from station i to i+1, one per shot.\n"
        "# Each section's station 0 is fixed at (0, 0, -depth): sections are not tied together.\n";
    for (const Centreline& c : centrelines) {
        char time[16];
        std::snprintf(time, sizeof time, "@%02d:%02d", c.date.hour, c.date.minute);
        out += "\n# " + c.description + "\n";
        out += "survey " + c.surveyName + "\n";
        out += "  centreline\n";
        out += "    date " + surveyDate(c.date) + time + "\n";
        out += "    units length depth metres\n";
        out += "    units compass degrees\n";
        out += "    calibrate depth 0 -1\n";
        out += "    " + fixLine("fix", c);
        out += "    data diving from to length compass fromdepth todepth\n";
        for (const Leg& leg : c.legs)
            out += "    " + legLine(leg, "#");
        out += "  endcentreline\n";
        out += "endsurvey\n";
    }
    return out;
}

std::string toThconfig(std::string_view thFileName, std::string_view modelFileName) {
    std::string out = "encoding utf-8\n"
                      "# Written by vexo-convert. Run: therion <this file>\n";
    out += "source \"" + std::string(thFileName) + "\"\n";
    out += "export model -o \"" + std::string(modelFileName) + "\"\n";
    return out;
}

} // namespace vexo
