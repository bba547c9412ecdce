#include "compassexport.h"

#include "namebook.h"
#include "text.h"
#include "trigonometry.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace vexo {
namespace {

constexpr double kMetresPerFoot = 0.3048;
constexpr double kPi = 3.141592653589793;
// Compass's mark for a passage dimension that was not measured.
constexpr const char* kNoDimensions = "-9.90 -9.90 -9.90 -9.90";

// Two decimals, independent of the C locale; -0.00 becomes 0.00.
std::string twoDecimals(double value) {
    char buf[64];
    const auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, value + 0.0, std::chars_format::fixed, 2);
    return std::string(buf, ec == std::errc() ? end : buf);
}

struct Vector3 {
    double east = 0.0;
    double north = 0.0;
    double up = 0.0;
};

// A leg as the file holds it: feet and degrees, each rounded to two decimals. The bearing is
// magnetic: a reader adds the file's declination to it.
struct WrittenLeg {
    double feet = 0.0;
    double bearing = 0.0;
    double inclination = 0.0;

    Vector3 displacement(double declination) const {
        const double metres = feet * kMetresPerFoot;
        const double bearingRad = (bearing + declination) * kPi / 180.0;
        const double inclinationRad = inclination * kPi / 180.0;
        const double horizontal = metres * cosine(inclinationRad);
        return {horizontal * sine(bearingRad), horizontal * cosine(bearingRad),
                metres * sine(inclinationRad)};
    }
};

double round2(double value) {
    return std::round(value * 100.0) / 100.0 + 0.0;
}

// The leg that best reaches `step` (true north), rounded as the file keeps it. A plumbed leg
// gets bearing 0, as readers expect of a leg that has none.
WrittenLeg writtenLeg(const Vector3& step, double declination) {
    const double horizontal = hypotenuse(step.east, step.north);
    WrittenLeg leg;
    leg.feet = round2(hypotenuse(horizontal, step.up) / kMetresPerFoot);
    leg.inclination = round2(angle(step.up, horizontal) * 180.0 / kPi);
    double bearing =
        round2(std::fmod(angle(step.east, step.north) * 180.0 / kPi - declination + 720.0, 360.0));
    if (bearing >= 360.0 || leg.feet == 0.0 || std::fabs(leg.inclination) == 90.0)
        bearing = 0.0;
    leg.bearing = bearing;
    return leg;
}

// Each station's place on the plan view turned by the declination, with depth; a vertical leg
// goes straight down or up. Each leg is written towards the station's true place from where
// the rounded legs before it arrived, so the rounding of many legs (and of the declination in
// the header) never adds up.
std::string legLines(const Centreline& c, const CompassNames& names, double declination) {
    const double writtenDeclination = round2(declination);
    std::string out;
    Vector3 target;
    Vector3 reached;
    for (const Leg& leg : c.legs) {
        const double dz = leg.toDepth - leg.fromDepth;
        const double horizontal = leg.vertical ? 0.0 : std::sqrt(leg.tape * leg.tape - dz * dz);
        const double heading =
            (static_cast<double>(leg.compassTenths) / 10.0 + declination) * kPi / 180.0;
        target.east += horizontal * sine(heading);
        target.north += horizontal * cosine(heading);
        target.up -= dz;
        const WrittenLeg written = writtenLeg(
            {target.east - reached.east, target.north - reached.north, target.up - reached.up},
            writtenDeclination);
        const Vector3 step = written.displacement(writtenDeclination);
        reached = {reached.east + step.east, reached.north + step.north, reached.up + step.up};

        out += compassStation(names, leg.from) + " " + compassStation(names, leg.from + 1) + " " +
               twoDecimals(written.feet) + " " + twoDecimals(written.bearing) + " " +
               twoDecimals(written.inclination) + " " + kNoDimensions;
        if (const std::string note = legNote(leg); !note.empty())
            out += " " + note;
        out += "\r\n";
    }
    return out;
}

} // namespace

bool isCompassDataFileName(std::string_view fileName) {
    for (const char c : fileName) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || std::string_view(",;[]/\\").find(c) != std::string_view::npos)
            return false;
    }
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    std::string ending;
    for (const char c : fileName.substr(fileName.size() < 4 ? 0 : fileName.size() - 4))
        ending += lower(c);
    return !fileName.empty() && ending != ".mak";
}

std::vector<CompassNames> compassNames(const std::vector<Centreline>& centrelines) {
    NameBook surveys;
    NameBook prefixes;
    std::vector<CompassNames> names;
    names.reserve(centrelines.size());
    for (const Centreline& c : centrelines) {
        // Room for the '.' and the digits of the last station's number.
        const std::size_t digits = std::to_string(c.legs.size()).size();
        names.push_back({surveys.claim(c.surveyName, kCompassNameLength),
                         prefixes.claim(c.surveyName, kCompassNameLength - 1 - digits)});
    }
    return names;
}

std::string compassStation(const CompassNames& names, std::size_t index) {
    return names.stationPrefix + "." + std::to_string(index);
}

std::string toCompassDat(const std::vector<Centreline>& centrelines,
                         const SurveyMetadata& metadata) {
    const auto names = compassNames(centrelines);
    const double declination = metadata.declination.value_or(0.0);
    std::string comment;
    if (const std::string instrument = instrumentText(metadata); !instrument.empty())
        comment = "; " + instrument;
    std::string out;
    for (std::size_t i = 0; i < centrelines.size(); ++i) {
        const Centreline& c = centrelines[i];
        char date[32];
        std::snprintf(date, sizeof date, "%d %d %d", c.date.month, c.date.day, c.date.year);
        out += "Vexo survey\r\n";
        out += "SURVEY NAME: " + names[i].survey + "\r\n";
        out +=
            "SURVEY DATE: " + std::string(date) + "  COMMENT:" + c.description + comment + "\r\n";
        out += "SURVEY TEAM:\r\n\r\n";
        out += "DECLINATION: " + twoDecimals(round2(declination)) +
               "  FORMAT: DDDDUDLRLADN  CORRECTIONS: 0.00 0.00 0.00\r\n\r\n";
        out += "FROM TO LENGTH BEARING INC LEFT UP DOWN RIGHT FLAGS COMMENTS\r\n\r\n";
        out += legLines(c, names[i], declination);
        out += "\f\r\n";
    }
    return out;
}

std::string toCompassMak(std::string_view datFileName, const std::vector<Centreline>& centrelines) {
    const auto names = compassNames(centrelines);
    std::string fixes;
    for (std::size_t i = 0; i < centrelines.size(); ++i) {
        const Centreline& c = centrelines[i];
        // A survey without legs has no station to fix; a fix of an unused station is an error.
        if (c.legs.empty())
            continue;
        char coordinates[96];
        std::snprintf(coordinates, sizeof coordinates, "[m,0.000,0.000,%s]",
                      formatNumber(0.0 - c.legs.front().fromDepth).c_str());
        fixes += ",\r\n " + compassStation(names[i], 0) + coordinates;
    }
    return "/ Written by vexo-convert. Each survey's first station is fixed at (0, 0, -depth).\r\n"
           "#" +
           std::string(datFileName) + fixes + ";\r\n";
}

} // namespace vexo
