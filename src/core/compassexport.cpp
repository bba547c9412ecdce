#include "compassexport.h"

#include "namebook.h"
#include "text.h"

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
        const double horizontal = metres * std::cos(inclinationRad);
        return {horizontal * std::sin(bearingRad), horizontal * std::cos(bearingRad),
                metres * std::sin(inclinationRad)};
    }
};

double round2(double value) {
    return std::round(value * 100.0) / 100.0 + 0.0;
}

// The leg that best reaches `step` (true north), rounded as the file keeps it. A plumbed leg
// gets bearing 0, as readers expect of a leg that has none.
WrittenLeg writtenLeg(const Vector3& step, double declination) {
    const double horizontal = std::hypot(step.east, step.north);
    WrittenLeg leg;
    leg.feet = round2(std::hypot(horizontal, step.up) / kMetresPerFoot);
    leg.inclination = round2(std::atan2(step.up, horizontal) * 180.0 / kPi);
    double bearing = round2(
        std::fmod(std::atan2(step.east, step.north) * 180.0 / kPi - declination + 720.0, 360.0));
    if (bearing >= 360.0 || leg.feet == 0.0 || std::fabs(leg.inclination) == 90.0)
        bearing = 0.0;
    leg.bearing = bearing;
    return leg;
}

// Each station's place on the plan view turned by the declination, with depth; a vertical leg
// goes straight down or up. Each leg is written towards the station's true place from where
// the rounded legs before it arrived, so the rounding of many legs (and of the declination in
// the header) never adds up. An excluded leg carries the flag that leaves it out of all
// processing (Compass shows it struck), a duplicate survey's legs the one that leaves them out
// of the length.
std::string legLines(const Centreline& c, const std::vector<std::string>& stations,
                     double declination, const SurveyJoins& joins, std::size_t index) {
    const bool duplicate = isDuplicate(joins, index);
    const double writtenDeclination = round2(declination);
    std::string out;
    Vector3 target;
    Vector3 reached;
    for (const Leg& leg : c.legs) {
        const double dz = leg.toDepth - leg.fromDepth;
        const double horizontal = leg.vertical ? 0.0 : std::sqrt(leg.tape * leg.tape - dz * dz);
        const double heading =
            (static_cast<double>(leg.compassTenths) / 10.0 + declination) * kPi / 180.0;
        target.east += horizontal * std::sin(heading);
        target.north += horizontal * std::cos(heading);
        target.up -= dz;
        const WrittenLeg written = writtenLeg(
            {target.east - reached.east, target.north - reached.north, target.up - reached.up},
            writtenDeclination);
        const Vector3 step = written.displacement(writtenDeclination);
        reached = {reached.east + step.east, reached.north + step.north, reached.up + step.up};

        out += stations.at(leg.from) + " " + stations.at(leg.from + 1) + " " +
               twoDecimals(written.feet) + " " + twoDecimals(written.bearing) + " " +
               twoDecimals(written.inclination) + " " + kNoDimensions;
        const auto excluded = exclusionOf(joins, index, leg.from);
        if (excluded || duplicate)
            out += std::string(" #|") + (duplicate ? "L" : "") + (excluded ? "X" : "") + "#";
        std::string note = legNote(leg);
        if (excluded && !excluded->empty())
            note += (note.empty() ? "excluded: " : "; excluded: ") + singleLine(*excluded);
        if (!note.empty())
            out += " " + note;
        out += "\r\n";
    }
    return out;
}

// Every station's name per centreline: "prefix.k", except that the stations of each join share
// the name of the one that comes first in the list.
std::vector<std::vector<std::string>> stationNames(const std::vector<Centreline>& centrelines,
                                                   const std::vector<CompassNames>& names,
                                                   const SurveyJoins& joins) {
    std::vector<std::vector<CentrelineStation>> same(centrelines.size());
    for (std::size_t i = 0; i < centrelines.size(); ++i)
        for (std::size_t k = 0; k <= centrelines[i].legs.size(); ++k)
            same[i].push_back({i, k});
    const auto root = [&](CentrelineStation s) {
        while (same.at(s.centreline).at(s.station) != s)
            s = same[s.centreline][s.station];
        return s;
    };
    const auto before = [](const CentrelineStation& a, const CentrelineStation& b) {
        return a.centreline != b.centreline ? a.centreline < b.centreline : a.station < b.station;
    };
    for (const auto& [a, b] : joins.equates) {
        const CentrelineStation ra = root(a), rb = root(b);
        if (ra == rb)
            continue;
        if (before(ra, rb))
            same[rb.centreline][rb.station] = ra;
        else
            same[ra.centreline][ra.station] = rb;
    }
    std::vector<std::vector<std::string>> out(centrelines.size());
    for (std::size_t i = 0; i < centrelines.size(); ++i)
        for (std::size_t k = 0; k <= centrelines[i].legs.size(); ++k) {
            const CentrelineStation r = root({i, k});
            out[i].push_back(compassStation(names[r.centreline], r.station));
        }
    return out;
}

SurveyJoins standAlone(const std::vector<Centreline>& centrelines) {
    SurveyJoins joins;
    for (std::size_t i = 0; i < centrelines.size(); ++i)
        // A survey without legs has no station to fix; a fix of an unused station is an error.
        if (!centrelines[i].legs.empty())
            joins.fixes.push_back({{i, 0}, 0.0, 0.0, centrelines[i].legs.front().fromDepth, {}});
    return joins;
}

// Compass's UTM zone (negative south) and datum of a WGS 84 or NAD UTM system, the base location
// at the first fix; nothing for another system.
std::string baseLocation(const SurveyJoins& joins) {
    struct UtmFamily {
        int first, last, zoneOffset;
        const char* datum;
    };
    static constexpr UtmFamily families[] = {{32601, 32660, 32600, "WGS 1984"},
                                             {32701, 32760, -32700, "WGS 1984"},
                                             {26901, 26923, 26900, "North American 1983"},
                                             {26701, 26722, 26700, "North American 1927"}};
    if (joins.fixes.empty())
        return "";
    for (const UtmFamily& f : families) {
        if (joins.epsg < f.first || joins.epsg > f.last)
            continue;
        const int zone =
            f.zoneOffset > 0 ? joins.epsg - f.zoneOffset : -(joins.epsg + f.zoneOffset);
        const StationFix& at = joins.fixes.front();
        char line[200];
        std::snprintf(line, sizeof line,
                      "/ EPSG:%d: UTM zone %d, datum %s; declinations are to grid north\r\n"
                      "@%.3f,%.3f,%s,%d,%.3f;\r\n&%s;\r\n$%d;\r\n",
                      joins.epsg, zone, f.datum, at.east + 0.0, at.north + 0.0,
                      formatNumber(0.0 - at.depth).c_str(), zone, joins.convergence + 0.0, f.datum,
                      zone);
        return line;
    }
    return "";
}

std::string makText(std::string_view header, std::string_view datFileName,
                    const std::vector<Centreline>& centrelines, const SurveyJoins& joins) {
    const auto names = stationNames(centrelines, compassNames(centrelines), joins);
    std::string fixes;
    for (const StationFix& fix : joins.fixes) {
        char coordinates[160];
        std::snprintf(coordinates, sizeof coordinates, "[m,%.3f,%.3f,%s]", fix.east + 0.0,
                      fix.north + 0.0, formatNumber(0.0 - fix.depth).c_str());
        fixes += ",\r\n " + names.at(fix.station.centreline).at(fix.station.station) + coordinates;
    }
    return std::string(header) + baseLocation(joins) + "#" + std::string(datFileName) + fixes +
           ";\r\n";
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
    return toCompassDat(centrelines, metadata, SurveyJoins{});
}

std::string toCompassDat(const std::vector<Centreline>& centrelines, const SurveyMetadata& metadata,
                         const SurveyJoins& joins) {
    const auto names = compassNames(centrelines);
    const auto stations = stationNames(centrelines, names, joins);
    std::string comment;
    if (const std::string instrument = instrumentText(metadata); !instrument.empty())
        comment = "; " + instrument;
    std::string out;
    for (std::size_t i = 0; i < centrelines.size(); ++i) {
        const Centreline& c = centrelines[i];
        // Where the cave sets a centreline's declination, cavern's: to the fixes' grid north.
        double declination = metadata.declination.value_or(0.0);
        if (i < joins.declinations.size())
            declination = joins.declinations[i].cavern.value_or(0.0);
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
        out += legLines(c, stations[i], declination, joins, i);
        out += "\f\r\n";
    }
    return out;
}

std::string toCompassMak(std::string_view datFileName, const std::vector<Centreline>& centrelines) {
    return makText("/ Written by vexo-convert. Each survey's first station is fixed at (0, 0, "
                   "-depth).\r\n",
                   datFileName, centrelines, standAlone(centrelines));
}

std::string toCompassMak(std::string_view datFileName, const std::vector<Centreline>& centrelines,
                         const SurveyJoins& joins) {
    return makText("/ Written by Vexo Link. One station of each piece of the cave is fixed; "
                   "surveys share\r\n/ the names of the stations where they are tied.\r\n",
                   datFileName, centrelines, joins);
}

} // namespace vexo
