#pragma once

// The survey tools' verdict on the cave's exports: whether cavern or therion complained, and the
// positions cavern computes, read back with dump3d.

#include "network.h"
#include "process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>

namespace vexo::cave::test {

inline bool mentionsTrouble(const std::string& text) {
    // therion reports the loops' errors as statistics, not as faults: their table in its log and
    // their average (a number; "nan" would be a fault).
    static const std::regex statistic("average loop error: [0-9.]+%|#+ loop errors #+[\\s\\S]*?"
                                      "#+ end of loop errors #+");
    static const std::regex trouble("warning|error", std::regex::icase);
    return std::regex_search(std::regex_replace(text, statistic, ""), trouble);
}

struct ThreeD {
    // By name; depth positive down (the altitude's negative).
    std::map<std::string, Position> stations;
    std::string coordinateSystem; // dump3d's CS line, "" for none
};

// The stations of a .3d file in `dir`, read with dump3d.
inline ThreeD readThreeD(const std::filesystem::path& dir, const std::string& threeD) {
    const vexo::test::Outcome dump = vexo::test::runProcess("dump3d", {threeD}, dir);
    EXPECT_EQ(dump.exitCode, 0) << dump.err;
    ThreeD result;
    static const std::regex node(R"(^NODE (\S+) (\S+) (\S+) \[([^\]]+)\])");
    for (const auto& line : vexo::test::linesOf(dump.out)) {
        std::smatch m;
        if (std::regex_search(line, m, node))
            result.stations[m[4]] = {std::stod(m[1]), std::stod(m[2]), -std::stod(m[3])};
        else if (line.starts_with("CS "))
            result.coordinateSystem = line.substr(3);
    }
    return result;
}

// cavern run on `input` (a .svx or a .mak) in `dir`, its stations read back with dump3d.
inline ThreeD cavern(const std::filesystem::path& dir, const std::string& input) {
    const vexo::test::Outcome cavern = vexo::test::runProcess("cavern", {input}, dir);
    EXPECT_EQ(cavern.exitCode, 0) << cavern.out << cavern.err;
    EXPECT_FALSE(mentionsTrouble(cavern.out + cavern.err)) << cavern.out << cavern.err;
    return readThreeD(dir, std::filesystem::path(input).replace_extension(".3d").string());
}

inline std::map<std::string, Position> cavernStations(const std::filesystem::path& dir,
                                                      const std::string& input) {
    return cavern(dir, input).stations;
}

} // namespace vexo::cave::test
