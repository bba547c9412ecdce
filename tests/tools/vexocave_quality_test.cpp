// vexo-cave's survey quality as a script runs it: check's lines, JSON and exit status, and the
// edits that never touch the raw data.

#include "cavetestsupport.h"
#include "dmpfile.h"
#include "process.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vexo::cave::test::dumpOf;
using vexo::cave::test::TestSection;
using vexo::test::linesOf;
using vexo::test::Outcome;
using vexo::test::readText;

// A 10 m square in legs of unequal length whose 7 m leg east was read north, and a 10 m square
// (LUP) on its first station that closes to 5 cm; each ends in the instrument's closing shot.
const TestSection kBad{"SQR",
                       1,
                       {{6, 0, 2, 2},
                        {4, 0, 2, 2},
                        {7, 0, 2, 2},
                        {3, 90, 2, 2},
                        {8, 180, 2, 2},
                        {2, 180, 2, 2},
                        {9, 270, 2, 2},
                        {1, 270, 2, 2}}};
const TestSection kGood{
    "LUP", 1, {{10, 0, 2, 2}, {10, 90, 2, 2}, {10, 180, 2, 2}, {10.05, 270, 2, 2}}};

class VexoCaveQuality : public vexo::test::ProcessTest {
protected:
    Outcome cave(const std::vector<std::string>& args) { return run(VEXO_CAVE, args); }

    void loopedCave() {
        std::ofstream(path("d.dmp"), std::ios::binary) << vexo::toDmpText(dumpOf({kBad, kGood}));
        ASSERT_EQ(cave({"new", "c.vxcave"}).exitCode, 0);
        ASSERT_EQ(cave({"add", "c.vxcave", "d.dmp"}).exitCode, 0);
        for (const auto& [a, b] :
             {std::pair{"SQR.end", "SQR.0"}, {"LUP.0", "SQR.0"}, {"LUP.end", "SQR.0"}})
            ASSERT_EQ(cave({"tie", "c.vxcave", a, b}).exitCode, 0);
    }
};

TEST_F(VexoCaveQuality, CheckNamesTheWorstLoopFirstAndExitsOneWhileALoopIsFlagged) {
    loopedCave();
    const Outcome text = cave({"check", "c.vxcave"});
    EXPECT_EQ(text.exitCode, 1) << text.err;
    const auto lines = linesOf(text.out);
    ASSERT_EQ(lines.size(), 3u) << text.out;
    EXPECT_EQ(lines[0], "2 loops");
    // North 10 + 7, east 3, south 10, west 10: 7√2 m over 40 m.
    char bad[200];
    std::snprintf(bad, sizeof bad,
                  "  SQR (9 legs): horizontal %.2f m (%.1f %%), vertical +0.00 m, E ",
                  7 * std::sqrt(2.0), 100 * 7 * std::sqrt(2.0) / 40);
    EXPECT_TRUE(lines[1].starts_with(bad)) << lines[1];
    EXPECT_TRUE(
        lines[1].ends_with(", flagged; likely blunder: SQR.2\u20133, heading 0.0\u00B0 (the "
                           "loop closes to 0.0 % without it)"))
        << lines[1];
    EXPECT_TRUE(lines[2].starts_with("  LUP (5 legs): horizontal 0.05 m (0.1 %), vertical +0.00 m, "
                                     "E 0.1"))
        << lines[2];

    const Outcome json = cave({"check", "c.vxcave", "--json"});
    EXPECT_EQ(json.exitCode, 1);
    std::ofstream(path("check.json")) << json.out;
    const Outcome read =
        run(VEXO_PYTHON3,
            {"-c", "import json; d = json.load(open('check.json'))['loops'];"
                   "print([sorted(l) for l in d][0]);"
                   "b = lambda l: l and (l['from'], l['to'], round(l['percentWithout'], 9));"
                   "print([(l['flagged'], b(l['likelyBlunder'])) for l in d]);"
                   "print(d[0]['stations'][0], d[0]['stations'][-1], round(d[0]['horizontal'], 6),"
                   " round(d[0]['horizontalPercent'], 6), d[0]['vertical'])"});
    char numbers[100];
    std::snprintf(numbers, sizeof numbers, "%.6f %.6f", 7 * std::sqrt(2.0),
                  100 * 7 * std::sqrt(2.0) / 40);
    EXPECT_EQ(read.out,
              "['E', 'flagged', 'horizontal', 'horizontalPercent', 'likelyBlunder', 'stations', "
              "'vertical']\n"
              "[(True, ('SQR.2', 'SQR.3', 0.0)), (False, None)]\n" +
                  std::string("SQR.9 SQR.9 ") + numbers + " 0.0\n")
        << read.err << json.out;
}

TEST_F(VexoCaveQuality, AnExcludedLegLeavesTheLoopAndEveryExportWithoutTouchingTheRawData) {
    loopedCave();
    const std::string dump = readText(path("d.dmp"));
    const Outcome excluded = cave({"exclude", "c.vxcave", "SQR.2", "--reason", "read north"});
    EXPECT_EQ(excluded.exitCode, 0) << excluded.err;
    EXPECT_EQ(excluded.out, "exclude SQR.2\u20133 (read north)\n");
    // Without its leg SQR no longer closes a loop: only LUP's is left, and it is fine.
    const Outcome check = cave({"check", "c.vxcave"});
    EXPECT_EQ(check.exitCode, 0) << check.out;
    EXPECT_TRUE(check.out.starts_with("1 loop\n  LUP (5 legs)")) << check.out;

    const Outcome list = cave({"list", "c.vxcave"});
    EXPECT_NE(list.out.find("piece 1  1 leg excluded\n"), std::string::npos) << list.out;
    std::ofstream(path("list.json")) << cave({"list", "c.vxcave", "--json"}).out;
    EXPECT_EQ(run(VEXO_PYTHON3, {"-c", "import json; s = json.load(open('list.json'))['surveys'];"
                                       "print([(x['duplicate'], x['excludedLegs']) for x in s])"})
                  .out,
              "[(False, [{'leg': 2, 'reason': 'read north'}]), (False, [])]\n");

    const Outcome exported = cave({"export", "c.vxcave", "--svx", "c.svx", "--dat", "c.dat"});
    EXPECT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_NE(exported.err.find("1 leg excluded: left out of the export"), std::string::npos)
        << exported.err;
    EXPECT_NE(readText(path("c.svx")).find("; excluded (read north): 2 3 7.0 0.0 2.0 2.0\n"),
              std::string::npos);
    EXPECT_NE(readText(path("c.dat")).find("#|X# excluded: read north"), std::string::npos);

    EXPECT_EQ(cave({"include", "c.vxcave", "SQR.2"}).out, "include SQR.2\u20133\n");
    EXPECT_EQ(cave({"check", "c.vxcave"}).exitCode, 1);
    EXPECT_EQ(cave({"undo", "c.vxcave"}).exitCode, 0);
    EXPECT_EQ(cave({"check", "c.vxcave"}).exitCode, 0);
    // The dump the cave keeps is the file added, byte for byte.
    ASSERT_EQ(cave({"export", "c.vxcave", "--svx", "again.svx"}).exitCode, 0);
    EXPECT_EQ(readText(path("d.dmp")), dump);
}

TEST_F(VexoCaveQuality, CheckSaysWhereAPairsTraversesPart) {
    // OUT's first leg is 10 m too long: walked back from INN.0, the pair parts at INN.2–3 (each
    // survey's closing shot, at the place of its last station, no station of the line).
    const TestSection in{"INN", 3, {{10, 0, 2, 2}, {5, 90, 2, 2}, {8, 0, 2, 2}}};
    const TestSection out{"OUT", 3, {{18, 180, 2, 2}, {5, 270, 2, 2}, {10, 180, 2, 2}}, 1};
    std::ofstream(path("p.dmp"), std::ios::binary) << vexo::toDmpText(dumpOf({in, out}));
    ASSERT_EQ(cave({"new", "c.vxcave"}).exitCode, 0);
    ASSERT_EQ(cave({"add", "c.vxcave", "p.dmp"}).exitCode, 0);
    ASSERT_EQ(cave({"pair", "c.vxcave", "OUT", "INN"}).exitCode, 0);
    const Outcome check = cave({"check", "c.vxcave"});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_TRUE(check.out.ends_with(", flagged; likely blunder: OUT.0\u20131, length 18.0 m (the "
                                    "loop closes to 0.0 % without it); INN and OUT part at "
                                    "INN.2\u20133\n"))
        << check.out;
}

TEST_F(VexoCaveQuality, PairAndDuplicateAreOneChangeEachAndARefusalChangesNothing) {
    const TestSection in{"INN", 3, {{10, 0, 2, 2}, {5, 90, 2, 2}}};
    const TestSection out{"OUT", 3, {{5.1, 270, 2, 2}, {10, 180, 2, 2}}, 1};
    std::ofstream(path("p.dmp"), std::ios::binary) << vexo::toDmpText(dumpOf({in, out}));
    ASSERT_EQ(cave({"new", "c.vxcave"}).exitCode, 0);
    ASSERT_EQ(cave({"add", "c.vxcave", "p.dmp"}).exitCode, 0);
    // Out the same day, as long as the way in within 10 %: suggested until paired.
    EXPECT_TRUE(
        cave({"list", "c.vxcave"})
            .out.ends_with("OUT is likely a resurvey of INN: vexo-cave pair CAVE OUT INN\n"));
    std::ofstream(path("list.json")) << cave({"list", "c.vxcave", "--json"}).out;
    EXPECT_EQ(run(VEXO_PYTHON3,
                  {"-c", "import json; print(json.load(open('list.json'))['suggestedPairs'])"})
                  .out,
              "[['OUT', 'INN']]\n");
    const Outcome paired = cave({"pair", "c.vxcave", "OUT", "INN"});
    EXPECT_EQ(paired.exitCode, 0) << paired.err;
    EXPECT_EQ(paired.out, "OUT is a resurvey of INN\n");
    EXPECT_NE(cave({"list", "c.vxcave"}).out.find("OUT.0 = INN.3"), std::string::npos);
    const Outcome svx = cave({"export", "c.vxcave", "--svx", "-"});
    EXPECT_EQ(svx.exitCode, 2); // Survex goes to a file
    ASSERT_EQ(cave({"export", "c.vxcave", "--svx", "c.svx"}).exitCode, 0);
    EXPECT_NE(readText(path("c.svx")).find("*flags duplicate\n"), std::string::npos);
    EXPECT_EQ(cave({"check", "c.vxcave"}).exitCode, 0);
    EXPECT_NE(cave({"list", "c.vxcave"}).out.find("piece 1  duplicate\n"), std::string::npos);
    EXPECT_EQ(cave({"list", "c.vxcave"}).out.find("likely a resurvey"), std::string::npos);
    EXPECT_EQ(cave({"check", "c.vxcave"}).out.find(" part at "), std::string::npos);

    struct {
        std::vector<std::string> args;
        const char* message;
    } refused[] = {
        {{"duplicate", "c.vxcave", "OUT"}, "OUT is already a duplicate"},
        {{"duplicate", "c.vxcave", "NOPE"}, "there is no survey NOPE in the cave"},
        {{"exclude", "c.vxcave", "INN.3"}, "INN has no leg 3: its legs start at stations 0 to 2"},
        {{"exclude", "c.vxcave", "INN"}, "is no leg: give SURVEY.k"},
        {{"include", "c.vxcave", "INN.0"}, "INN.0\u20131 is not left out"},
        {{"pair", "c.vxcave", "OUT"}, "pair needs a CAVE, an OUT and an IN survey"},
        {{"exclude", "c.vxcave", "INN.0", "--why", "x"}, "unknown option --why"},
        {{"check", "nothing.vxcave"}, "nothing.vxcave"},
    };
    for (const auto& r : refused) {
        const std::string before = readText(path("c.vxcave"));
        const Outcome o = cave(r.args);
        EXPECT_EQ(o.exitCode, 2) << r.args[0];
        EXPECT_NE(o.err.find(r.message), std::string::npos) << r.args[0] << ": " << o.err;
        EXPECT_EQ(readText(path("c.vxcave")), before) << r.args[0];
    }
    EXPECT_EQ(cave({"duplicate", "c.vxcave", "INN", "--reason", "x"}).out,
              "mark INN a duplicate (x)\n");
}

} // namespace
