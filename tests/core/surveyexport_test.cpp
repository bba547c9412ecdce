#include "surveyexport.h"

#include "samplecentreline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

using namespace vexo;
using vexo::testing::sampleCentreline;

namespace {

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
    for (const char* expected :
         {"; section \"AB1\", SURVEY_IN, 2024-05-20 10:45", "*begin AB1", "*date 2024.05.20",
          "*calibrate depth 0 -1", "*fix 0 0.0 0.0 -1.5",
          "*data diving from to tape compass fromdepth todepth", "0 1 5.0 90.2 1.5 2.0",
          "1 2 3.0 270.0 2.0 2.5 ; length as sent: -3.0",
          "2 3 1.0 0.0 2.5 4.0 ; depth change exceeds the length, no plan position", "*end AB1"})
        EXPECT_TRUE(contains(lines, expected)) << expected;
}

TEST(SurveyExport, TherionCentrelineCarriesTheSameLegs) {
    const auto lines = linesOf(toTherion({sampleCentreline()}));
    EXPECT_EQ(lines.front(), "encoding utf-8");
    for (const char* expected :
         {"# section \"AB1\", SURVEY_IN, 2024-05-20 10:45", "survey AB1", "  centreline",
          "    date 2024.05.20@10:45", "    calibrate depth 0 -1", "    fix 0 0.0 0.0 -1.5",
          "    data diving from to length compass fromdepth todepth", "    0 1 5.0 90.2 1.5 2.0",
          "    1 2 3.0 270.0 2.0 2.5 # length as sent: -3.0", "  endcentreline", "endsurvey"})
        EXPECT_TRUE(contains(lines, expected)) << expected;
}

TEST(SurveyExport, SurfaceStartIsFixedAtPlusZero) {
    Centreline c = sampleCentreline();
    c.legs.front().fromDepth = 0.0;
    EXPECT_TRUE(contains(linesOf(toSvx({c})), "*fix 0 0.0 0.0 0.0"));
    EXPECT_TRUE(contains(linesOf(toTherion({c})), "    fix 0 0.0 0.0 0.0"));
}

TEST(SurveyExport, ThconfigReadsTheDataAndWritesAModel) {
    const auto lines = linesOf(toThconfig("my cave.th", "my cave.lox"));
    EXPECT_TRUE(contains(lines, "source \"my cave.th\""));
    EXPECT_TRUE(contains(lines, "export model -o \"my cave.lox\""));
}
