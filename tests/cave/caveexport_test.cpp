// The whole cave's exports judged by the survey tools: cavern and therion take them without a
// word, and the positions cavern computes (read back with dump3d) are the cave's own.

#include "adjustment.h"
#include "caveedits.h"
#include "caveexport.h"
#include "cavenetwork.h"
#include "cavetestsupport.h"
#include "compassexport.h"
#include "layout.h"
#include "loops.h"
#include "surveymemory.h"
#include "surveytoolsupport.h"
#include "text.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>

namespace vexo::cave {
namespace {

using test::CaveTest;
using test::dumpOf;
using test::fromFile;
using test::mentionsTrouble;
using vexo::test::linesOf;
using vexo::test::Outcome;
using vexo::test::readText;

class CaveExport : public CaveTest {
protected:
    void write(const CaveContents& contents) {
        for (const auto format : {CaveFormat::Survex, CaveFormat::Therion, CaveFormat::Compass})
            for (const SurveyFile& f : caveFiles(format,
                                                 path(format == CaveFormat::Compass  ? "cave.dat"
                                                      : format == CaveFormat::Survex ? "cave.svx"
                                                                                     : "cave.th"),
                                                 contents, "cave"))
                std::ofstream(f.path, std::ios::binary) << f.content;
    }

    std::map<std::string, Position> cavernStations(const std::string& input) {
        return test::cavernStations(m_dir, input);
    }

    void expectTherionAccepts() {
        const Outcome therion = run("therion", {"cave.thconfig"});
        const std::string log = therion.out + therion.err + readText(path("therion.log"));
        EXPECT_EQ(therion.exitCode, 0) << log;
        EXPECT_FALSE(mentionsTrouble(log)) << log;
        EXPECT_TRUE(std::filesystem::exists(path("cave.lox")));
    }
};

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Six sections downloaded in three growing dumps, tied into one piece and a second piece of one
// survey, without a loop.
TEST_F(CaveExport, CavernPlacesTheStationsOfACaveWithoutLoopsAsTheCaveDoes) {
    SurveyMemoryOptions options;
    options.sections = 6;
    options.maxShots = 40;
    options.now = LocalDateTime::fromComponents(2026, 6, 1);
    const auto memory = generateSurveyMemory(options);
    const auto first = [&](std::size_t n) {
        return encodeDump({memory.begin(), memory.begin() + static_cast<std::ptrdiff_t>(n)});
    };
    CaveFile cave = CaveFile::create(path("c.vxcave"));
    cave.add({fromFile(first(2)), fromFile(first(4)), fromFile(first(6))});
    CaveContents contents = cave.contents();
    ASSERT_EQ(contents.surveys.size(), 6u);
    std::vector<std::string> s;
    for (const CaveSurvey& survey : contents.surveys)
        s.push_back(survey.name);
    cave.tie(s[1] + ".0", s[0] + ".3");
    cave.tie(s[2] + ".0", s[0] + ".end");
    cave.tie(s[3] + ".4", s[1] + ".2");
    cave.tie(s[2] + ".1", s[4] + ".0");
    cave.rename(s[4], "SIDE");
    contents = cave.contents();
    const Network network = buildNetwork(contents);
    const Layout layout = layOut(network);
    ASSERT_EQ(layout.pieces, 2u);
    ASSERT_TRUE(layout.loops.empty());

    write(contents);
    const std::string svx = readText(path("cave.svx"));
    EXPECT_EQ(count(svx, "*equate "), 4u);
    EXPECT_EQ(count(svx, "*fix "), 2u);
    EXPECT_EQ(count(svx, "*title "), 1u);
    const auto survex = cavernStations("cave.svx");
    const auto compass = cavernStations("cave.mak");
    expectTherionAccepts();

    const auto centrelines = caveCentrelines(contents);
    const auto compassPrefixes = compassNames(centrelines);
    std::map<std::string, double> depthOffset; // cavern's depth less the cave's, by survey
    std::size_t compared = 0;
    for (std::size_t i = 0; i < network.stations.size(); ++i) {
        const std::string& name = network.stations[i];
        const Position& ours = layout.positions[i];
        const auto found = survex.find(name);
        ASSERT_NE(found, survex.end()) << name;
        EXPECT_NEAR(found->second.east, ours.east, 0.01) << name;
        EXPECT_NEAR(found->second.north, ours.north, 0.01) << name;
        // The cave keeps each gauge's depths; cavern hangs a survey at its tie station's depth:
        // the two differ by one amount per survey, nothing for the surveys that are fixed.
        const std::string survey = surveyOfStation(name);
        const double offset = found->second.depth - ours.depth;
        const auto [known, isNew] = depthOffset.emplace(survey, offset);
        EXPECT_NEAR(offset, known->second, 0.01) << name;

        const std::size_t index = static_cast<std::size_t>(
            std::find(s.begin(), s.end(), survey == "SIDE" ? s[4] : survey) - s.begin());
        const std::string k = name.substr(name.rfind('.') + 1);
        const auto inCompass = compass.find(compassStation(compassPrefixes[index], std::stoul(k)));
        if (inCompass != compass.end()) {
            EXPECT_NEAR(inCompass->second.east, ours.east, 0.01) << name;
            EXPECT_NEAR(inCompass->second.north, ours.north, 0.01) << name;
            ++compared;
        }
    }
    EXPECT_NEAR(depthOffset.at(s[0]), 0.0, 0.01);
    EXPECT_NEAR(depthOffset.at(s[5]), 0.0, 0.01);
    // Only the stations tied to another survey's go by its name in Compass.
    EXPECT_EQ(compared, network.stations.size() - 4);
}

// Where the two gauges agree at each tie, cavern's depths are the cave's too; a tie moves the
// survey it hangs, writes an equate and leaves one fix.
TEST_F(CaveExport, ATieJoinsTwoPiecesInTheExportAndMovesTheSurveyItHangs) {
    CaveFile cave = CaveFile::create(path("j.vxcave"));
    cave.add({fromFile(dumpOf({{"ENT", 1, {{10.0, 30.0, 2.0, 4.0}, {8.0, 100.0, 4.0, 4.5}}},
                               {"GAL", 2, {{6.0, 200.0, 4.5, 6.0}, {5.0, 270.0, 6.0, 5.0}}}}))});
    write(cave.contents());
    EXPECT_EQ(count(readText(path("cave.svx")), "*fix "), 2u);
    EXPECT_EQ(count(readText(path("cave.svx")), "*equate "), 0u);
    const auto apart = cavernStations("cave.svx");

    cave.tie("GAL.0", "ENT.2");
    const CaveContents contents = cave.contents();
    write(contents);
    const std::string svx = readText(path("cave.svx"));
    EXPECT_EQ(count(svx, "*fix "), 1u);
    EXPECT_NE(svx.find("*equate GAL.0 ENT.2\n"), std::string::npos) << svx;
    EXPECT_NE(readText(path("cave.th")).find("equate 0@GAL 2@ENT\n"), std::string::npos);
    const auto joined = cavernStations("cave.svx");
    expectTherionAccepts();

    const Network network = buildNetwork(contents);
    const Layout layout = layOut(network);
    for (std::size_t i = 0; i < network.stations.size(); ++i) {
        const std::string& name = network.stations[i];
        ASSERT_TRUE(joined.contains(name)) << name;
        EXPECT_NEAR(joined.at(name).east, layout.positions[i].east, 0.01) << name;
        EXPECT_NEAR(joined.at(name).north, layout.positions[i].north, 0.01) << name;
        EXPECT_NEAR(joined.at(name).depth, layout.positions[i].depth, 0.01) << name;
    }
    // GAL moved by where ENT.2 is; ENT stayed.
    const Position& ent2 = joined.at("ENT.2");
    for (const char* name : {"GAL.1", "GAL.2"}) {
        EXPECT_NEAR(joined.at(name).east, apart.at(name).east + ent2.east, 0.01) << name;
        EXPECT_NEAR(joined.at(name).north, apart.at(name).north + ent2.north, 0.01) << name;
    }
    EXPECT_NEAR(joined.at("ENT.1").east, apart.at("ENT.1").east, 0.005);
}

// One row per leg, named by its stations, with the laid positions of both ends to the
// millimetre.
TEST_F(CaveExport, TheCsvHasARowPerLegWithItsStationsAndPositions) {
    CaveFile cave = CaveFile::create(path("v.vxcave"));
    cave.add({fromFile(dumpOf({{"ENT", 1, {{10.0, 90.0, 2.0, 2.0}}},
                               {"GAL", 2, {{3.0, 0.0, 2.5, 6.0}, {3.0, 180.0, 6.0, 6.0}}}}))});
    cave.tie("GAL.0", "ENT.1");
    const auto rows = linesOf(caveToCsv(cave.contents()));
    ASSERT_EQ(rows.size(), 1u + 2u + 3u);
    EXPECT_EQ(rows[0], "survey,from,to,length,heading,fromDepth,toDepth,fromEast,fromNorth,toEast,"
                       "toNorth,note\r");
    EXPECT_EQ(rows[1], "ENT,ENT.0,ENT.1,10.0,90.0,2.0,2.0,0.0,0.0,10.0,0.0,\r");
    // A leg shorter than its depth change: raised to it, straight down, and said so.
    EXPECT_EQ(rows[3], "GAL,GAL.0,GAL.1,3.5,0.0,2.5,6.0,10.0,0.0,10.0,0.0,"
                       "length as sent 3.0 m is less than the depth change 3.5 m: written "
                       "vertical\r");
    EXPECT_EQ(rows[4], "GAL,GAL.1,GAL.2,3.0,180.0,6.0,6.0,10.0,0.0,10.0,-3.0,\r");
}

// A tie that closes a loop: the tools take it, and cavern spreads the misclosure the cave
// reports over the loop.
TEST_F(CaveExport, ALoopClosedByATieIsTakenByTheTools) {
    CaveFile cave = CaveFile::create(path("l.vxcave"));
    cave.add({fromFile(dumpOf({{"ENT", 1, {{10.0, 0.0, 2.0, 2.0}, {10.0, 90.0, 2.0, 2.0}}},
                               {"GAL", 2, {{14.0, 225.0, 2.0, 2.0}, {3.0, 0.0, 2.0, 2.0}}}}))});
    cave.tie("ENT.2", "GAL.0");
    cave.tie("GAL.1", "ENT.0");
    const CaveContents contents = cave.contents();
    const Layout layout = layOut(buildNetwork(contents));
    ASSERT_EQ(layout.loops.size(), 1u);
    write(contents);
    const auto stations = cavernStations("cave.svx");
    cavernStations("cave.mak");
    expectTherionAccepts();
    // Adjusted, the loop closes: GAL.1 is ENT.0 again.
    EXPECT_NEAR(stations.at("GAL.1").east, stations.at("ENT.0").east, 0.005);
    EXPECT_NEAR(stations.at("GAL.1").north, stations.at("ENT.0").north, 0.005);
    const double miss =
        std::hypot(layout.loops[0].misclosure.east, layout.loops[0].misclosure.north);
    EXPECT_NEAR(miss, std::hypot(10.0 - 14.0 / std::sqrt(2.0), 10.0 - 14.0 / std::sqrt(2.0)), 1e-9);
}

// A loop on cardinal headings that closes in depth, an out-survey paired with its in-survey, and
// a side survey whose first leg is excluded. cavern 1.4.4's covariance of a diving leg is exact
// only on the four cardinal headings, so the cave's adjustment is compared with cavern's on
// such a cave.
class QualityExport : public CaveExport {
protected:
    CaveContents makeCave() {
        CaveFile cave = CaveFile::create(path("q.vxcave"));
        cave.add({fromFile(dumpOf({
            {"ENT", 1, {{10.0, 0.0, 2.0, 2.0}, {10.0, 90.0, 2.0, 3.0}, {10.0, 180.0, 3.0, 3.0}}},
            {"GAL", 1, {{10.1, 270.0, 3.0, 2.0}}},
            {"SID", 1, {{5.0, 90.0, 2.0, 2.0}, {4.0, 0.0, 2.0, 2.0}}},
            {"OUT",
             1,
             {{10.1, 0.0, 3.0, 3.0}, {9.95, 270.0, 3.0, 2.0}, {10.05, 180.0, 2.0, 2.0}},
             1},
        }))});
        cave.tie("GAL.0", "ENT.end");
        cave.tie("GAL.end", "ENT.0");
        cave.tie("SID.0", "ENT.1");
        excludeLeg(cave, "SID.0", "compass\nflipped");
        pairSurveys(cave, "OUT", "ENT");
        return cave.contents();
    }
};

TEST_F(QualityExport, ExcludedLegsAndDuplicatesReachEveryFormatAndTheToolsTakeThem) {
    const CaveContents contents = makeCave();
    write(contents);
    const std::string svx = readText(path("cave.svx"));
    // The reason stays on its comment line.
    EXPECT_NE(svx.find("; excluded (compass flipped): 0 1 5.0 90.0 2.0 2.0\n"), std::string::npos)
        << svx;
    EXPECT_EQ(count(svx, "; 1 leg is excluded: each is a comment with its reason.\n"), 1u);
    EXPECT_EQ(count(svx, "*flags duplicate"), 1u);
    EXPECT_EQ(count(svx, "*sd depth 0.01 metres"), 4u);
    EXPECT_NE(svx.find("*sd tape 0.1005 metres\n"), std::string::npos) << svx; // GAL's 10.1 m
    const std::string th = readText(path("cave.th"));
    EXPECT_NE(th.find("# excluded (compass flipped): 0 1 5.0 90.0 2.0 2.0\n"), std::string::npos);
    EXPECT_EQ(count(th, "flags duplicate"), 1u);
    EXPECT_EQ(count(th, "# 1 leg is excluded: each is a comment with its reason.\n"), 1u);
    const std::string dat = readText(path("cave.dat"));
    EXPECT_EQ(count(dat, "#|X#"), 1u);
    EXPECT_EQ(count(dat, "#|L#"), 4u); // OUT's legs, its closing shot's too
    // Therion is given the closing shots as the one place they are: a leg of no length would
    // make its loop errors 0/0.
    EXPECT_EQ(count(th, "    equate 3 4\n"), 2u);
    EXPECT_EQ(excludedLegsNotice(contents), "1 leg excluded: left out of the export");

    const auto survex = cavernStations("cave.svx");
    const auto compass = cavernStations("cave.mak");
    expectTherionAccepts();
    // The excluded leg is nowhere: SID.1 is where its piece is fixed, not 5 m east of ENT.1.
    EXPECT_NEAR(survex.at("SID.1").east, 0.0, 0.005);
    EXPECT_NEAR(survex.at("SID.1").north, 0.0, 0.005);
    EXPECT_FALSE(compass.empty());
}

// cavern keeps positions to the centimetre: the loops here misclose by some 10 cm, so that its
// rounding and its depth σ (which it adds to every leg's length) stay within the centimetre.
// The adjustment's own comparison with cavern, to a tenth of a millimetre, is in
// adjustment_cavern_test.cpp.
TEST_F(QualityExport, TheAdjustedCaveIsWhereCavernPutsItFromTheExport) {
    const CaveContents contents = makeCave();
    write(contents);
    const auto survex = cavernStations("cave.svx");
    const Network network = buildNetwork(contents);
    const Adjustment adjusted = adjust(network, contents.errors);
    double moved = 0.0;
    for (double c : adjusted.legCorrections)
        moved = std::max(moved, c);
    EXPECT_GT(moved, 0.03);
    for (std::size_t i = 0; i < network.stations.size(); ++i) {
        const std::string& name = network.stations[i];
        if (name == "SID.0") { // its one leg is excluded: written nowhere
            EXPECT_FALSE(survex.contains(name));
            continue;
        }
        ASSERT_TRUE(survex.contains(name)) << name;
        EXPECT_LT(std::hypot(survex.at(name).east - adjusted.positions[i].east,
                             survex.at(name).north - adjusted.positions[i].north),
                  0.01)
            << name;
    }
    // The JSON carries the same adjusted positions beside the laid ones.
    const std::string json = caveToJson(contents);
    const std::size_t at = json.find("{\"name\": \"GAL.1\"");
    ASSERT_NE(at, std::string::npos);
    const std::size_t gal1 = static_cast<std::size_t>(
        std::find(network.stations.begin(), network.stations.end(), "GAL.1") -
        network.stations.begin());
    EXPECT_NE(
        json.find("\"adjusted\": {\"east\": " + formatNumber(adjusted.positions[gal1].east + 0.0),
                  at),
        std::string::npos)
        << json.substr(at, 200);
}

} // namespace
} // namespace vexo::cave
