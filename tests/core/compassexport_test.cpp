/*
 * Checks the Compass data and project texts, partly against exact lines and partly by reading them
 * back. crlfLines cuts the text into lines and legsOf picks the leg rows out of them as numbers.
 * The tests feed the exporter sampleCentreline, changed copies of it, or centrelines built from
 * awkward section names. The rounding test adds the parsed legs up and compares every station with
 * a sum made from the unrounded ones.
 */
#include "compassexport.h"

#include "samplecentreline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace vexo;
using vexo::testing::sampleCentreline;

namespace {

constexpr double kPi = 3.141592653589793;

// Lines split at CRLF; a line end without CR is kept in the line so a test sees it.
std::vector<std::string> crlfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
        lines.push_back(text.substr(start, at - start));
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

struct WrittenLeg {
    std::string from;
    std::string to;
    double feet, bearing, inclination;
    std::string rest;
};

// The column header switches reading on and the form feed switches it off, so the header lines of
// the next survey are not taken for legs. The blank line below the column header is skipped.
std::vector<WrittenLeg> legsOf(const std::string& dat) {
    std::vector<WrittenLeg> legs;
    bool inLegs = false;
    for (const std::string& line : crlfLines(dat)) {
        if (line == "\f") {
            inLegs = false;
        } else if (line.starts_with("FROM TO")) {
            inLegs = true;
        } else if (inLegs && !line.empty()) {
            std::istringstream in(line);
            // The fields are split at white space, which works because station names contain none.
            // `rest` takes the passage columns and the comment unparsed.
            WrittenLeg leg;
            in >> leg.from >> leg.to >> leg.feet >> leg.bearing >> leg.inclination;
            std::getline(in, leg.rest);
            legs.push_back(leg);
        }
    }
    return legs;
}

} // namespace

TEST(CompassExport, SurveyHasTheHeaderLinesLegsInFeetAndEndsInAFormFeed) {
    // Two surveys that differ only in name show where one ends and the next begins.
    Centreline second = sampleCentreline();
    second.surveyName = "CD";
    const std::string dat = toCompassDat({sampleCentreline(), second});
    const auto lines = crlfLines(dat);
    ASSERT_GE(lines.size(), 13u);
    const std::vector<std::string> head = {
        "Vexo survey", "SURVEY NAME: AB1",
        "SURVEY DATE: 5 20 2024  COMMENT:section \"AB1\", SURVEY_IN, 2024-05-20 10:45",
        "SURVEY TEAM:", "", "DECLINATION: 0.00  FORMAT: DDDDUDLRLADN  CORRECTIONS: 0.00 0.00 0.00",
        "", "FROM TO LENGTH BEARING INC LEFT UP DOWN RIGHT FLAGS COMMENTS", "",
        // 5 m at 90.2 degrees, 0.5 m deeper: atan(-0.5 / sqrt(25 - 0.25)) = -5.74 degrees.
        "AB1.0 AB1.1 16.40 90.20 -5.74 -9.90 -9.90 -9.90 -9.90"};
    for (std::size_t i = 0; i < head.size(); ++i)
        EXPECT_EQ(lines[i], head[i]) << i;
    EXPECT_TRUE(lines[10].starts_with("AB1.1 AB1.2 ")) << lines[10];
    EXPECT_TRUE(lines[10].ends_with(" length as sent -3.0 m")) << lines[10];
    EXPECT_TRUE(lines[11].ends_with(" length as sent 1.0 m is less than the depth change 1.5 m: "
                                    "written vertical"))
        << lines[11];
    EXPECT_EQ(lines[12], "\f");
    EXPECT_EQ(lines[14], "SURVEY NAME: CD");
    EXPECT_EQ(lines.back(), "\f");
    // crlfLines splits only at the pair, so a line feed without its carriage return is still
    // inside a line.
    for (const std::string& line : lines)
        EXPECT_EQ(line.find('\n'), std::string::npos) << "bare line feed in " << line;
}

// A leg whose depth change exceeds its length goes vertical and carries exactly that change.
TEST(CompassExport, LegWithoutPlanPositionIsVerticalAndKeepsTheDepthChange) {
    Centreline c = sampleCentreline();
    // The values are from, tape, compass in tenths, depth at the start, depth at the end, length
    // as sent, and the two flags. Both lengths as sent, 1.0 and -0.5, are less than their depth
    // changes of 1.5 and 1.0.
    c.legs = {{0, 1.5, 450, 2.5, 4.0, 1.0, true, true}, {1, 1.0, 450, 4.0, 3.0, -0.5, true, true}};
    const auto legs = legsOf(toCompassDat({c}));
    ASSERT_EQ(legs.size(), 2u);
    // 1.5 / 0.3048 is 4.921, written as 4.92. Going from 2.5 down to 4.0 gives -90 degrees and
    // going back up gives +90. The compass value of 45 degrees is not written, since a vertical
    // leg has no direction.
    EXPECT_DOUBLE_EQ(legs[0].feet, 4.92); // 1.5 m
    EXPECT_DOUBLE_EQ(legs[0].inclination, -90.0);
    EXPECT_DOUBLE_EQ(legs[0].bearing, 0.0);
    EXPECT_DOUBLE_EQ(legs[1].feet, 3.28); // 1.0 m up
    EXPECT_DOUBLE_EQ(legs[1].inclination, 90.0);
    EXPECT_NE(legs[1].rest.find("length as sent -0.5 m"), std::string::npos) << legs[1].rest;
}

// Two decimals of feet and degrees on hundreds of legs: a reader that adds the legs up finds
// every station within 1 cm of its true place, however long the traverse. With a declination
// the header keeps it to two decimals too, and the legs make up for that as well.
TEST(CompassExport, RoundingDoesNotAddUpAlongALongTraverse) {
    Centreline c = sampleCentreline();
    c.legs.clear();
    double depth = 10.0;
    // The multipliers scatter the values but give the same traverse on every run. Lengths run from
    // 0.37 to 23.36 m, and the depth change is -0.9 to 0.9 times the length, so no leg is
    // vertical. Rounding to 0.01 ft can cost 1.5 mm a leg, which could add up to 0.9 m over 600
    // legs if the errors were left to pile up.
    for (std::size_t i = 0; i < 600; ++i) {
        const double length = 0.37 + static_cast<double>((i * 7919) % 2300) / 100.0;
        const double dz = length * static_cast<double>(static_cast<int>(i % 19) - 9) / 10.0;
        c.legs.push_back({i, length, static_cast<std::int64_t>((i * 1237) % 3600), depth,
                          depth + dz, length, false, false});
        depth += dz;
    }
    const struct {
        std::optional<double> declination;
        const char* header;
    } cases[] = {{std::nullopt, "DECLINATION: 0.00 "},
                 {12.345678, "DECLINATION: 12.35 "},
                 {-179.996, "DECLINATION: -180.00 "}};
    for (const auto& k : cases) {
        const std::string dat = toCompassDat({c}, {k.declination, "", ""});
        EXPECT_NE(dat.find(k.header), std::string::npos) << k.header;
        // "DECLINATION: " is 13 characters long, and stod stops at the space after the number.
        const double written = std::stod(std::string(k.header).substr(13));
        const double declination = k.declination.value_or(0.0);
        const auto legs = legsOf(dat);
        ASSERT_EQ(legs.size(), c.legs.size());
        double east = 0.0, north = 0.0, up = 0.0; // as a reader adds the legs up
        double trueEast = 0.0, trueNorth = 0.0, trueUp = 0.0;
        for (std::size_t i = 0; i < legs.size(); ++i) {
            const WrittenLeg& w = legs[i];
            ASSERT_EQ(w.from, "AB1." + std::to_string(i));
            const double metres = w.feet * 0.3048;
            const double inc = w.inclination * kPi / 180.0;
            // A reader knows only the declination in the header, 12.35, while the true heading
            // further down uses 12.345678. The difference of about 0.004 degrees has to be made up
            // by the written bearings.
            const double bearing = (w.bearing + written) * kPi / 180.0;
            east += metres * std::cos(inc) * std::sin(bearing);
            north += metres * std::cos(inc) * std::cos(bearing);
            up += metres * std::sin(inc);

            const Leg& leg = c.legs[i];
            const double dz = leg.toDepth - leg.fromDepth;
            const double h = std::sqrt(leg.tape * leg.tape - dz * dz);
            const double heading =
                (static_cast<double>(leg.compassTenths) / 10.0 + declination) * kPi / 180.0;
            trueEast += h * std::sin(heading);
            trueNorth += h * std::cos(heading);
            // Depth grows downwards, so a deeper end lowers the height.
            trueUp -= dz;
            EXPECT_NEAR(east, trueEast, 0.01) << i;
            EXPECT_NEAR(north, trueNorth, 0.01) << i;
            EXPECT_NEAR(up, trueUp, 0.01) << i;
            EXPECT_GE(w.bearing, 0.0);
            EXPECT_LT(w.bearing, 360.0);
        }
    }
}

// Whatever the sections are called, Compass gets survey and station names of at most 12
// printable ASCII characters without spaces, none equal to another even ignoring case.
TEST(CompassExport, NamesFitCompassForAnySectionName) {
    // The list provokes clashes: two names that end up empty, two that share their first 12
    // characters, "dup" in several spellings, and one of exactly 12 characters next to a longer
    // one with the same start.
    const std::string names[] = {
        "",
        std::string("\0\0\0", 3),
        "A very long section name indeed",
        "A very long section name too",
        "\xC5\xBDlab \xC4\x8C"
        "erven\xC3\xA1",
        "ctl\x01\x7F\tname",
        "dup",
        "dup",
        "DUP",
        "Dup_2",
        "123456789012",
        "12345678901234",
    };
    SectionList list;
    for (const std::string& name : names) {
        Section section;
        section.name = name;
        // Names of odd length get 1234 shots, so their station numbers need up to four digits
        // within the 12 characters.
        section.shots.resize(name.size() % 2 == 0 ? 3 : 1234); // stations 0..3 or 0..1234
        list.sections.push_back(section);
    }
    const auto centrelines = buildCentrelines(list);
    const auto compass = compassNames(centrelines);
    ASSERT_EQ(compass.size(), centrelines.size());
    const auto fitsCompass = [](const std::string& name) {
        // Bytes above 0x7F fail whether char is signed or not: as negative values they are below '
        // ', as positive ones they are not below 0x7F.
        return !name.empty() && name.size() <= kCompassNameLength &&
               std::all_of(name.begin(), name.end(), [](char ch) { return ch > ' ' && ch < 0x7F; });
    };
    const auto lower = [](std::string text) {
        for (char& ch : text)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return text;
    };
    std::set<std::string> surveys, stations;
    for (std::size_t i = 0; i < compass.size(); ++i) {
        EXPECT_TRUE(fitsCompass(compass[i].survey)) << compass[i].survey;
        EXPECT_TRUE(surveys.insert(lower(compass[i].survey)).second) << compass[i].survey;
        // A survey of n legs has n + 1 stations, so the end value is included.
        for (std::size_t k = 0; k <= centrelines[i].legs.size(); ++k) {
            // A survey name may fill all 12 characters and leave no room for a number, so
            // "123456789012" cannot simply be put in front of its station numbers.
            const std::string station = compassStation(compass[i], k);
            EXPECT_TRUE(fitsCompass(station)) << station;
            // The set is shared by all surveys: a station name has to be unique in the whole file,
            // not just within its survey.
            EXPECT_TRUE(stations.insert(lower(station)).second) << station;
        }
    }
    // A name that fits is kept as it is; the file carries the names handed out here.
    EXPECT_EQ(compass[6].survey, "dup");
    EXPECT_EQ(compass[10].survey, "123456789012");
    const std::string dat = toCompassDat(centrelines);
    for (const CompassNames& n : compass)
        EXPECT_NE(dat.find("SURVEY NAME: " + n.survey + "\r\n"), std::string::npos) << n.survey;
}

// The instrument, when known, is named in each survey's comment.
TEST(CompassExport, CommentNamesTheInstrument) {
    // The instrument text follows the description after "; ", on the same header line.
    const auto lines = crlfLines(toCompassDat({sampleCentreline()}, {std::nullopt, "V7", "S1"}));
    EXPECT_EQ(lines[2], "SURVEY DATE: 5 20 2024  COMMENT:section \"AB1\", SURVEY_IN, 2024-05-20 "
                        "10:45; Vexo V7, serial S1");
}

TEST(CompassExport, ProjectFixesTheFirstStationOfEverySurveyWithLegs) {
    Centreline empty = sampleCentreline();
    empty.surveyName = "E";
    // Without legs there is no first station to fix, so this survey is missing from the expected
    // project.
    empty.legs.clear();
    Centreline surface = sampleCentreline();
    surface.surveyName = "S";
    // Negating a depth of 0 gives -0.0, but the project must read 0.0.
    surface.legs.front().fromDepth = 0.0;
    // The height is the negated depth of the first station, so 1.5 becomes -1.5. Commas part the
    // entries and the semicolon ends the last one.
    EXPECT_EQ(toCompassMak("my cave.dat", {sampleCentreline(), empty, surface}),
              "/ Written by vexo-convert. Each survey's first station is fixed at (0, 0, "
              "-depth).\r\n"
              "#my cave.dat,\r\n"
              " AB1.0[m,0.000,0.000,-1.5],\r\n"
              " S.0[m,0.000,0.000,0.0];\r\n");
}

// Comma, semicolon and square brackets have a meaning of their own in the project text above, so a
// file name containing them could not be told apart from it. A space is allowed, a tab is not, and
// the ending .mak is refused in either case.
TEST(CompassExport, DataFileNamesThatAProjectCannotList) {
    const struct {
        const char* name;
        bool listable;
    } cases[] = {{"cave.dat", true},  {"my cave.DAT", true}, {"", false},
                 {"a,b.dat", false},  {"a;b.dat", false},    {"a[1].dat", false},
                 {"cave.mak", false}, {"CAVE.MAK", false},   {"tab\t.dat", false}};
    for (const auto& c : cases)
        EXPECT_EQ(isCompassDataFileName(c.name), c.listable) << c.name;
}
