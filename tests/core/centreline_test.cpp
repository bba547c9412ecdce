/*
 * Pins down how sections become centrelines: unique survey names, one-line descriptions, legs with
 * their notes, and the small text helpers for tenths, declination and instrument. Many cases are
 * tables of an input and its expected result. The two leg tests also build the plan view with
 * MapSurvey from the same section, so that the exported legs and the drawn plan are checked
 * against each other.
 */
#include "centreline.h"

#include "mapsurvey.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

using namespace vexo;

namespace {

// The two shots hold default values; the tests that use this helper look at names, descriptions
// and dates only.
Section namedSection(std::string name) {
    Section s;
    s.name = std::move(name);
    s.shots.resize(2);
    return s;
}

// The heading is in tenths of a degree and may lie outside 0 to 3599; fields not named here keep
// their defaults.
Shot shotOf(double length, double depthIn, double depthOut, std::int64_t headingOut) {
    Shot shot;
    shot.length = length;
    shot.depthIn = depthIn;
    shot.depthOut = depthOut;
    shot.headingOut = headingOut;
    return shot;
}

} // namespace

// Names with a NUL are given with an explicit length, because a string built from a plain literal
// would end at the first NUL.
TEST(SurveyName, SectionNamesBecomeValidSurveyNames) {
    const struct {
        std::string sectionName;
        std::string surveyName;
    } cases[] = {
        {"AB1", "AB1"},
        {std::string("A1\0", 3), "A1"}, // NUL padding of a short name is dropped
        {std::string("\0\0\0", 3), "section"},
        {std::string("A\0B", 3), "A_B"}, // a NUL inside the name is not padding
        {"a b", "a_b"},
        {"-ab", "_ab"}, // survey software refuses a leading '-'
        {"a-b", "a-b"},
        {"a.b", "a_b"}, // '.' separates survey levels
        {"\xC5\xBD"
         "1",
         "_1"}, // one '_' per character, not per byte
        {"\xFF"
         "1",
         "_1"}, // malformed UTF-8
        {"x\n*", "x__"},
        {"", "section"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(surveyNameBase(c.sectionName), c.surveyName) << c.surveyName;
}

TEST(Centrelines, SurveyNamesAreUniqueIgnoringCase) {
    SectionList list;
    for (const char* name : {"A1", "a1", "A1", "A1_2", "B.1", "B 1"})
        list.sections.push_back(namedSection(name));
    std::vector<std::string> names;
    for (const Centreline& c : buildCentrelines(list))
        names.push_back(c.surveyName);
    // Each name is compared with the ones already handed out. "a1" clashes with "A1" and becomes
    // "a1_2"; the third "A1" finds _2 taken and gets _3; a section really called "A1_2" then
    // clashes with "a1_2" and gets a suffix of its own. "B.1" and "B 1" clash only after both have
    // turned into "B_1".
    EXPECT_EQ(names, (std::vector<std::string>{"A1", "a1_2", "A1_3", "A1_2_2", "B_1", "B_1_2"}));
}

TEST(Centrelines, DescriptionKeepsTheOriginalNameOnOneLine) {
    SectionList list;
    list.sections.push_back(namedSection(std::string("A\"\n\0", 4)));
    list.sections.back().direction = SurveyDirection::SURVEY_OUT;
    list.sections.back().dateSurvey = LocalDateTime::fromComponents(2024, 3, 9, 7, 5);
    const auto centrelines = buildCentrelines(list);
    // The description escapes instead of dropping: the quote gets a backslash and the line feed
    // and the NUL appear as \x0A and \x00. The padding NUL that a survey name loses is therefore
    // still visible here.
    EXPECT_EQ(centrelines[0].description,
              "section \"A\\\"\\x0A\\x00\", SURVEY_OUT, 2024-03-09 07:05");
    EXPECT_EQ(centrelines[0].date, list.sections[0].dateSurvey);
}

// A leg, drawn the way survey software draws it (east = h sin compass, north = h cos compass),
// must land where the plan view puts the station (east = -x, north = y), and is flagged exactly
// where the plan view has no position.
TEST(Centrelines, LegsReproduceThePlanView) {
    Section section;
    // Every length is at least its depth change, so no station loses its position. The headings go
    // below 0 and above a full turn: 36125 is the same direction as 125, or 12.5 degrees. The
    // negative length checks that `tape` stays non-negative while `measuredLength` keeps the sign.
    section.shots = {
        shotOf(10.0, 0.0, 6.0, 0),    shotOf(5.0, 6.0, 6.0, 900),   shotOf(3.25, 6.0, 5.0, -900),
        shotOf(-4.5, 5.0, 4.0, 3600), shotOf(2.0, 4.0, 4.5, 36125), shotOf(7.77, 4.5, 9.0, -32768),
        shotOf(1.0, 9.0, 9.0, 32767), shotOf(0.0, 9.0, 9.0, 0),
    };
    SectionList list{{section}};
    const auto legs = buildCentrelines(list).front().legs;
    MapSurvey plan;
    plan.buildMap(section);
    ASSERT_EQ(legs.size(), section.shots.size());

    double east = 0.0, north = 0.0;
    for (std::size_t i = 0; i < legs.size(); ++i) {
        const Leg& leg = legs[i];
        EXPECT_EQ(leg.from, i);
        EXPECT_GE(leg.compassTenths, 0);
        EXPECT_LT(leg.compassTenths, 3600);
        EXPECT_GE(leg.tape, 0.0);
        EXPECT_EQ(leg.measuredLength, section.shots[i].length);
        const double dz = leg.toDepth - leg.fromDepth;
        // The horizontal part by Pythagoras: the first leg is 10 long and 6 deeper, so it goes 8
        // across.
        const double h = std::sqrt(leg.tape * leg.tape - dz * dz);
        const double compass =
            static_cast<double>(leg.compassTenths) / 10.0 * std::numbers::pi / 180.0;
        east += h * std::sin(compass);
        north += h * std::cos(compass);
        // Positions are running sums, so one wrong leg also shows in every station after it.
        // Station 0 is the start, which is why leg i ends at point i + 1.
        EXPECT_NEAR(east, -plan.points[i + 1].x, 1e-9) << "leg " << i;
        EXPECT_NEAR(north, plan.points[i + 1].y, 1e-9) << "leg " << i;
    }
}

// The legs the plan view cannot place go vertical: their length is raised to the depth change,
// and the note keeps the length as sent. A length equal to the depth change goes vertical as
// it is, even where the decimals differ in the last bit (156.86 - 27.75 against 129.11).
TEST(Centrelines, LegsThePlanViewCannotPlaceGoVertical) {
    Section section;
    // In order: a length equal to the depth change, one too short, one long enough, zero, negative
    // and too short, negative but long enough, equal except perhaps for the last bit, and a
    // closing shot with neither length nor depth change.
    section.shots = {shotOf(2.0, 0.0, 2.0, 0),         shotOf(2.0, 2.0, 5.0, 0),
                     shotOf(1.0, 5.0, 4.5, 0),         shotOf(0.0, 4.0, 4.01, 0),
                     shotOf(-3.0, 4.0, 0.5, 0),        shotOf(-1.5, 0.5, 0.5, 0),
                     shotOf(129.11, 27.75, 156.86, 0), shotOf(0.0, 3.0, 3.0, 0)};
    SectionList list{{section}};
    const auto centrelines = buildCentrelines(list);
    const struct {
        bool vertical;
        bool raised;
        double tape;
        const char* note;
    } expected[] = {
        {true, false, 2.0, ""},
        {true, true, 3.0,
         "length as sent 2.0 m is less than the depth change 3.0 m: written vertical"},
        {false, false, 1.0, ""},
        {true, true, 0.01,
         "length as sent 0.0 m is less than the depth change 0.01 m: written vertical"},
        {true, true, 3.5,
         "length as sent -3.0 m is less than the depth change 3.5 m: written vertical"},
        {false, false, 1.5, "length as sent -1.5 m"},
        {true, false, 129.11, ""},
        {false, false, 0.0, ""}, // the end of the chain: no length, no depth change
    };
    const auto& legs = centrelines.front().legs;
    ASSERT_EQ(legs.size(), std::size(expected));
    for (std::size_t i = 0; i < legs.size(); ++i) {
        EXPECT_EQ(legs[i].vertical, expected[i].vertical) << i;
        EXPECT_EQ(legs[i].raised, expected[i].raised) << i;
        EXPECT_NEAR(legs[i].tape, expected[i].tape, 1e-9) << i;
        // Compared without a tolerance: a tape even one bit below the depth change would make
        // tape² - dz² negative, and its square root NaN.
        EXPECT_GE(legs[i].tape, std::fabs(legs[i].toDepth - legs[i].fromDepth)) << i;
        EXPECT_EQ(legNote(legs[i]), expected[i].note) << i;
    }
    // The second, fourth and fifth rows. The first and seventh are vertical too, but their length
    // did not have to be raised.
    EXPECT_EQ(countRaisedLegs(list), 3u);

    // The plan view loses its position at the first flagged leg.
    MapSurvey plan;
    plan.buildMap(section);
    // Leg 0 is vertical but not raised, so station 1 still has a position; leg 1 is the first
    // raised one and station 2 has none.
    EXPECT_FALSE(std::isnan(plan.points[1].x));
    EXPECT_TRUE(std::isnan(plan.points[2].x));
}

// -1 checks that the sign survives when the whole part is 0. INT64_MIN has no positive counterpart
// in 64 bits, so simply negating the value would overflow.
TEST(FormatTenths, WritesTenthsAsExactDecimalText) {
    const struct {
        std::int64_t tenths;
        const char* text;
    } cases[] = {{0, "0.0"},
                 {5, "0.5"},
                 {900, "90.0"},
                 {3599, "359.9"},
                 {-1, "-0.1"},
                 {-32768, "-3276.8"},
                 {INT64_MIN, "-922337203685477580.8"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatTenths(c.tenths), c.text);
}

// The two-byte character turns into a single '_' in the survey name, while `sectionName` keeps its
// bytes and loses only the NULs at the end.
TEST(Centrelines, SectionNameKeepsTheTextWithoutPadding) {
    SectionList list;
    list.sections = {namedSection(std::string("S\xC3\xBCmp\0\0", 7)), namedSection("AB1")};
    const auto centrelines = buildCentrelines(list);
    EXPECT_EQ(centrelines[0].surveyName, "S_mp");
    EXPECT_EQ(centrelines[0].sectionName, "S\xC3\xBCmp");
    EXPECT_EQ(centrelines[1].sectionName, "AB1");
}

// A count of zero gives an empty text, not a sentence about 0 legs.
TEST(VerticalLegsNotice, CountsInWords) {
    EXPECT_EQ(verticalLegsNotice(0), "");
    EXPECT_EQ(verticalLegsNotice(1), "1 leg shorter than its depth change was written vertical");
    EXPECT_EQ(verticalLegsNotice(2),
              "2 legs shorter than their depth change were written vertical");
}

// Both limits are included, spaces around the number are allowed, and anything else left over
// makes the whole text invalid, as in "2.5E" or "2,5".
TEST(Declination, DegreesFromMinus180To180) {
    const struct {
        const char* text;
        std::optional<double> degrees;
    } cases[] = {
        {"2.5", 2.5},
        {" -3.25 ", -3.25},
        {"+1", 1.0},
        {"0", 0.0},
        {"-0", 0.0},
        {"180", 180.0},
        {"-180", -180.0},
        {"1e1", 10.0},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"180.01", std::nullopt},
        {"-200", std::nullopt},
        {"east", std::nullopt},
        {"2.5E", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"+-1", std::nullopt},
        {"2,5", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = parseDeclination(c.text);
        EXPECT_EQ(got, c.degrees) << '"' << c.text << '"';
        // -0.0 and 0.0 compare equal, so the comparison above cannot see the sign. An empty
        // optional is not equal to 0.0, so *got is read only when there is a value.
        if (got == 0.0) {
            EXPECT_FALSE(std::signbit(*got)) << "no -0 for " << c.text;
        }
    }
}

// Double quotes become single ones and a backslash becomes '/', white space at the ends goes, and
// a name or serial number of spaces alone counts as unknown.
TEST(InstrumentText, SaysWhatIsKnownOnOneLineWithoutQuotes) {
    const struct {
        SurveyMetadata metadata;
        const char* text;
    } cases[] = {
        {{std::nullopt, "", ""}, ""},
        {{std::nullopt, "Vexo-07", "3A2F"}, "Vexo Vexo-07, serial 3A2F"},
        {{std::nullopt, "Cave \"A\"\n", ""}, "Vexo Cave 'A'"},
        {{std::nullopt, "", "12\\34"}, "Vexo, serial 12/34"},
        {{std::nullopt, "  ", " "}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(instrumentText(c.metadata), c.text) << c.text;
}
