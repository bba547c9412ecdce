/*
 * Pins down the Survex, Therion and thconfig text that the exporters write, using one sample
 * centreline that some tests copy and alter. The text is cut into lines, and the checks mainly ask
 * for a whole line with its exact indentation, wherever it stands. The test of vertical legs
 * compares an ordered list instead, because a style heading depends on the leg before it.
 */
#include "surveyexport.h"

#include "samplecentreline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

using namespace vexo;
using vexo::testing::sampleCentreline;

namespace {

// getline drops the line feed and adds no empty entry for a final one. A carriage return would
// stay in the line and make the comparisons fail.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace

TEST(SurveyExport, SvxBlockHoldsDateCalibrationFixAndOneLegPerShot) {
    const auto lines = linesOf(toSvx({sampleCentreline()}));
    // The sample has both kinds of odd length. The -3.0 m leg is written as 3.0 with the sent
    // value kept in a comment; 1.0 m cannot span the depth change from 2.5 to 4.0, so that leg
    // goes out vertical with tape 0.0.
    for (const char* expected :
         {"; section \"AB1\", SURVEY_IN, 2024-05-20 10:45", "*begin AB1", "*date 2024.05.20",
          "*calibrate depth 0 -1", "*fix 0 0.0 0.0 -1.5",
          "*data diving from to tape compass fromdepth todepth", "0 1 5.0 90.2 1.5 2.0",
          "1 2 3.0 270.0 2.0 2.5 ; length as sent -3.0 m",
          "*data cylpolar from to tape compass fromdepth todepth",
          "2 3 0.0 0.0 2.5 4.0 ; length as sent 1.0 m is less than the depth change 1.5 m: "
          "written vertical",
          "*end AB1"})
        EXPECT_TRUE(contains(lines, expected)) << expected;
}

// A vertical leg switches to cylpolar style (no horizontal length, the gauge's depths) and the
// legs after it switch back, in Survex and in Therion alike.
TEST(SurveyExport, VerticalLegsAreCylpolarBetweenDivingLegs) {
    Centreline c = sampleCentreline();
    c.legs.push_back({3, 2.0, 450, 4.0, 4.0, 2.0, false, false});
    c.legs.insert(c.legs.begin() + 2, {2, 0.75, 900, 2.5, 1.75, 0.25, true, true});
    // The insertion leaves the start stations as 0, 1, 2, 2, 3. Renumbering makes one unbroken
    // chain, so the last leg runs from 4 to 5.
    for (std::size_t i = 0; i < c.legs.size(); ++i)
        c.legs[i].from = i;
    const struct {
        std::string text;
        std::string indent;
        std::string data;
    } formats[] = {{toSvx({c}), "", "*data"}, {toTherion({c}), "    ", "data"}};
    for (const auto& f : formats) {
        std::vector<std::string> legLines;
        // Keeps the style headings and the lines with a digit right after the indent, which are
        // the legs. The size test guards the index on shorter lines.
        for (const std::string& line : linesOf(f.text))
            if (line.starts_with(f.indent + f.data + " ") ||
                (line.size() > f.indent.size() && std::isdigit(line[f.indent.size()])))
                legLines.push_back(line.substr(f.indent.size()));
        const std::string length = f.data == "data" ? "length" : "tape";
        const std::string readings = " from to " + length + " compass fromdepth todepth";
        const std::string mark = f.data == "data" ? "#" : ";";
        // The ordered list also shows that two vertical legs in a row share one cylpolar heading,
        // and that the diving heading returns for the leg after them. A compass value of 450 comes
        // out as 45.0 degrees.
        EXPECT_EQ(legLines,
                  (std::vector<std::string>{
                      f.data + " diving" + readings, "0 1 5.0 90.2 1.5 2.0",
                      "1 2 3.0 270.0 2.0 2.5 " + mark + " length as sent -3.0 m",
                      f.data + " cylpolar" + readings,
                      "2 3 0.0 90.0 2.5 1.75 " + mark +
                          " length as sent 0.25 m is less than the depth change 0.75 m: written "
                          "vertical",
                      "3 4 0.0 0.0 2.5 4.0 " + mark +
                          " length as sent 1.0 m is less than the depth change 1.5 m: written "
                          "vertical",
                      f.data + " diving" + readings, "4 5 2.0 45.0 4.0 4.0"}))
            << f.text;
    }
}

// Declination and instrument only where they are known: an unknown declination is not zero.
TEST(SurveyExport, DeclinationInstrumentAndTitleWhereKnown) {
    Centreline renamed = sampleCentreline();
    // In the title the umlaut survives, double quotes become single ones, as a raw quote would end
    // the title early, and the control byte becomes a question mark.
    renamed.sectionName = "S\xC3\xBCmp \"1\"\x01";
    renamed.surveyName = "S_mp__1__";
    const SurveyMetadata known{-2.25, "Vexo-07", "3A2F"};
    const auto svx = linesOf(toSvx({sampleCentreline(), renamed}, known));
    for (const char* expected :
         {"*declination -2.25 degrees", "*instrument tape \"Vexo Vexo-07, serial 3A2F\"",
          "*instrument compass \"Vexo Vexo-07, serial 3A2F\"",
          "*instrument depth \"Vexo Vexo-07, serial 3A2F\"", "*title \"S\xC3\xBCmp '1'?\""})
        EXPECT_TRUE(contains(svx, expected)) << expected;
    const auto th = linesOf(toTherion({sampleCentreline(), renamed}, known));
    for (const char* expected :
         {"survey AB1", "survey S_mp__1__ -title \"S\xC3\xBCmp '1'?\"",
          "    declination -2.25 degrees",
          "    instrument length compass depth \"Vexo Vexo-07, serial 3A2F\""})
        EXPECT_TRUE(contains(th, expected)) << expected;

    for (const std::string& text : {toSvx({renamed}), toTherion({renamed})}) {
        EXPECT_EQ(text.find("declination"), std::string::npos) << text;
        EXPECT_EQ(text.find("instrument"), std::string::npos) << text;
    }
}

TEST(SurveyExport, TherionCentrelineCarriesTheSameLegs) {
    const auto lines = linesOf(toTherion({sampleCentreline()}));
    // Position matters for this line, so it is checked as the first one and not just looked up.
    EXPECT_EQ(lines.front(), "encoding utf-8");
    for (const char* expected :
         {"# section \"AB1\", SURVEY_IN, 2024-05-20 10:45", "survey AB1", "  centreline",
          "    date 2024.05.20@10:45", "    calibrate depth 0 -1", "    fix 0 0.0 0.0 -1.5",
          "    data diving from to length compass fromdepth todepth", "    0 1 5.0 90.2 1.5 2.0",
          "    1 2 3.0 270.0 2.0 2.5 # length as sent -3.0 m", "  endcentreline", "endsurvey"})
        EXPECT_TRUE(contains(lines, expected)) << expected;
}

TEST(SurveyExport, SurfaceStartIsFixedAtPlusZero) {
    Centreline c = sampleCentreline();
    // The fix is the negated start depth: 1.5 gives -1.5. Negating 0.0 yields a floating-point
    // negative zero, which must not be printed as -0.0.
    c.legs.front().fromDepth = 0.0;
    EXPECT_TRUE(contains(linesOf(toSvx({c})), "*fix 0 0.0 0.0 0.0"));
    EXPECT_TRUE(contains(linesOf(toTherion({c})), "    fix 0 0.0 0.0 0.0"));
}

TEST(SurveyExport, ThconfigReadsTheDataAndWritesAModel) {
    const auto lines = linesOf(toThconfig("my cave.th", "my cave.lox"));
    EXPECT_TRUE(contains(lines, "source \"my cave.th\""));
    EXPECT_TRUE(contains(lines, "export model -o \"my cave.lox\""));
}
