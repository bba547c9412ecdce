#include "caveedits.h"

#include "cavenetwork.h"
#include "cavetestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vexo::cave {
namespace {

using test::CaveTest;
using test::dumpOf;
using test::fileBytes;
using test::fromFile;

// ENT north 10 m, east 5 m, north 4 m; GAL hangs on ENT.2 and goes 4 m south. Each ends in
// the closing shot the instrument adds, a leg too.
const test::TestSection kEnt{
    "ENT", 1, {{10.0, 0.0, 2.0, 3.0}, {5.0, 90.0, 3.0, 3.0}, {4.0, 0.0, 3.0, 3.0}}};
const test::TestSection kGal{"GAL", 2, {{4.0, 180.0, 3.0, 4.0}}};

class CaveEdits : public CaveTest {
protected:
    // A cave of ENT and GAL (GAL.0 = ENT.2) added from a .dmp file, whose bytes each test
    // compares with what the cave keeps.
    CaveFile makeCave() {
        const auto bytes = dumpOf({kEnt, kGal});
        std::ofstream(path("dive.bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        CaveFile cave = CaveFile::create(path("cave.vxcave"));
        const std::string added = fileBytes(path("dive.bin"));
        cave.add({fromFile({added.begin(), added.end()}, "dive.bin")});
        cave.tie("GAL.0", "ENT.2");
        return cave;
    }

    void expectRawBytesKept(const CaveFile& cave) {
        const auto dumps = cave.dumps();
        ASSERT_EQ(dumps.size(), 1u);
        EXPECT_EQ(std::string(dumps[0].bytes.begin(), dumps[0].bytes.end()),
                  fileBytes(path("dive.bin")));
    }
};

std::vector<std::string> legNames(const Network& n) {
    std::vector<std::string> names;
    for (const NetworkLeg& leg : n.legs)
        names.push_back(leg.from + "-" + leg.to);
    return names;
}

std::vector<std::string> anchorNames(const Network& n) {
    std::vector<std::string> names;
    for (const Anchor& a : n.anchors)
        names.push_back(a.station);
    return names;
}

TEST_F(CaveEdits, AnExcludedLegIsLeftOutWithItsReasonAndComesBackOnIncludeOrUndo) {
    CaveFile cave = makeCave();
    excludeLeg(cave, "ENT.0", "compass read 0 not 90");
    const CaveContents c = cave.contents();
    EXPECT_EQ(c.surveys[0].edits.excludedLegs,
              (std::map<std::size_t, std::string>{{0, "compass read 0 not 90"}}));
    const Network n = buildNetwork(c);
    EXPECT_EQ(legNames(n), (std::vector<std::string>{"ENT.1-ENT.2", "ENT.2-ENT.3", "ENT.3-ENT.4",
                                                     "GAL.0-GAL.1", "GAL.1-GAL.2"}));
    // ENT.0 stands alone; the rest of ENT, with GAL on it, is a piece of its own.
    EXPECT_EQ(anchorNames(n), (std::vector<std::string>{"ENT.0", "ENT.1"}));
    EXPECT_DOUBLE_EQ(n.anchors[1].at.depth, 3.0);
    EXPECT_EQ(cave.undoLabel(), "exclude ENT.0\u20131 (compass read 0 not 90)");
    expectRawBytesKept(cave);

    EXPECT_TRUE(cave.undo());
    EXPECT_TRUE(cave.contents().surveys[0].edits.excludedLegs.empty());
    EXPECT_EQ(buildNetwork(cave.contents()).legs.size(), 6u);
    EXPECT_TRUE(cave.redo());
    EXPECT_EQ(buildNetwork(cave.contents()).legs.size(), 5u);

    includeLeg(cave, "ENT.0");
    EXPECT_EQ(cave.undoLabel(), "include ENT.0\u20131");
    EXPECT_EQ(buildNetwork(cave.contents()).legs.size(), 6u);
    EXPECT_EQ(anchorNames(buildNetwork(cave.contents())), (std::vector<std::string>{"ENT.0"}));
    expectRawBytesKept(cave);
}

TEST_F(CaveEdits, StationsAfterAnExcludedLegHangOnTheNextTie) {
    CaveFile cave = makeCave();
    // GAL's end tied back onto ENT.3: leaving out ENT.2–3 keeps ENT.3 in the piece.
    cave.tie("GAL.end", "ENT.3");
    excludeLeg(cave, "ENT.2");
    const Network n = buildNetwork(cave.contents());
    EXPECT_EQ(anchorNames(n), (std::vector<std::string>{"ENT.0"}));
    EXPECT_EQ(n.legs.size(), 5u);
}

TEST_F(CaveEdits, ARefusedEditChangesNothing) {
    CaveFile cave = makeCave();
    const std::string before = cave.undoLabel();
    struct Case {
        const char* what;
        std::function<void()> edit;
    } cases[] = {
        {"no such survey", [&] { excludeLeg(cave, "XYZ.1"); }},
        {"the last station starts no leg", [&] { excludeLeg(cave, "ENT.4"); }},
        {"no station number", [&] { excludeLeg(cave, "ENT"); }},
        {"a leg not left out", [&] { includeLeg(cave, "ENT.1"); }},
        {"a survey already so", [&] { setDirection(cave, "ENT", SurveyDirection::SURVEY_IN); }},
        {"a resurvey of itself", [&] { pairSurveys(cave, "ENT", "ENT"); }},
        {"a negative σ",
         [&] {
             setErrorModel(cave, {-1.0, 0.005, 1.0, 0.1});
         }},
        // cavern refuses "*sd tape 0 metres" and "*sd compass 0 degrees".
        {"no tape error on a leg of no length",
         [&] {
             setErrorModel(cave, {0.0, 0.005, 1.0, 0.1});
         }},
        {"no heading error",
         [&] {
             setErrorModel(cave, {0.05, 0.005, 0.0, 0.1});
         }},
        {"no gauge error",
         [&] {
             setErrorModel(cave, {0.05, 0.005, 1.0, 0.0});
         }},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(c.edit(), CaveError) << c.what;
        EXPECT_EQ(cave.undoLabel(), before) << c.what;
    }
    excludeLeg(cave, "ENT.1");
    EXPECT_THROW(excludeLeg(cave, "ent.1"), CaveError);
    markDuplicate(cave, "GAL");
    EXPECT_THROW(markDuplicate(cave, "GAL"), CaveError);
    expectRawBytesKept(cave);
}

TEST_F(CaveEdits, ADuplicateSurveysLegsAreMarkedSo) {
    CaveFile cave = makeCave();
    markDuplicate(cave, "GAL", "second team's line");
    const CaveContents c = cave.contents();
    EXPECT_TRUE(c.surveys[1].edits.duplicate);
    EXPECT_EQ(c.surveys[1].edits.duplicateReason, "second team's line");
    for (const NetworkLeg& leg : buildNetwork(c).legs)
        EXPECT_EQ(leg.duplicate, leg.survey == "GAL") << leg.from;
    // ENT's 10 + 5 + 4 m; GAL's 4 m not counted.
    EXPECT_NEAR(caveLength(buildNetwork(c)), 19.0, 1e-9);
    EXPECT_TRUE(cave.undo());
    EXPECT_NEAR(caveLength(buildNetwork(cave.contents())), 23.0, 1e-9);
    EXPECT_TRUE(cave.redo());
    EXPECT_TRUE(cave.undo());
    EXPECT_FALSE(cave.contents().surveys[1].edits.duplicate);
    expectRawBytesKept(cave);
}

TEST_F(CaveEdits, ADirectionSetRightKeepsWhatTheInstrumentRecorded) {
    CaveFile cave = makeCave();
    setDirection(cave, "GAL", SurveyDirection::SURVEY_OUT, "switch forgotten");
    CaveContents c = cave.contents();
    EXPECT_EQ(c.surveys[1].section.direction, SurveyDirection::SURVEY_OUT);
    EXPECT_EQ(c.surveys[1].edits.recordedDirection, SurveyDirection::SURVEY_IN);
    EXPECT_EQ(c.surveys[1].edits.directionReason, "switch forgotten");
    // Set back: no edit stands, but the change can still be undone.
    setDirection(cave, "GAL", SurveyDirection::SURVEY_IN);
    c = cave.contents();
    EXPECT_EQ(c.surveys[1].section.direction, SurveyDirection::SURVEY_IN);
    EXPECT_FALSE(c.surveys[1].edits.recordedDirection);
    EXPECT_TRUE(cave.undo());
    EXPECT_EQ(cave.contents().surveys[1].section.direction, SurveyDirection::SURVEY_OUT);
    expectRawBytesKept(cave);
}

TEST_F(CaveEdits, AResurveyIsTiedEndToEndAndMarkedInOneChange) {
    CaveFile cave = CaveFile::create(path("pair.vxcave"));
    const test::TestSection in{"INN", 3, {{10.0, 0.0, 2.0, 3.0}, {5.0, 90.0, 3.0, 3.0}}};
    const test::TestSection out{"OUT", 3, {{5.1, 270.0, 3.0, 3.0}, {10.0, 180.0, 3.0, 2.0}}, 1};
    cave.add({fromFile(dumpOf({in, out}))});
    const std::string before = cave.undoLabel();
    pairSurveys(cave, "OUT", "INN");
    const CaveContents c = cave.contents();
    ASSERT_EQ(c.ties.size(), 2u);
    EXPECT_EQ(stationName(c, c.ties[0].a) + "=" + stationName(c, c.ties[0].b), "OUT.0=INN.3");
    EXPECT_EQ(stationName(c, c.ties[1].a) + "=" + stationName(c, c.ties[1].b), "OUT.3=INN.0");
    EXPECT_TRUE(c.surveys[1].edits.duplicate);
    EXPECT_EQ(cave.undoLabel(), "OUT is a resurvey of INN");
    EXPECT_TRUE(cave.undo());
    EXPECT_TRUE(cave.contents().ties.empty());
    EXPECT_FALSE(cave.contents().surveys[1].edits.duplicate);
    EXPECT_EQ(cave.undoLabel(), before);
}

// A pair is made once, of an out-survey with a survey that is not itself a duplicate: pairing
// again made a change of nothing, and pairing the way in with the way out marked both
// duplicates, so that neither counted in the cave's length.
TEST_F(CaveEdits, APairIsMadeOnceAndOnlyOfAnOutSurveyWithAnotherLine) {
    CaveFile cave = CaveFile::create(path("again.vxcave"));
    const test::TestSection in{"INN", 3, {{10.0, 0.0, 2.0, 3.0}, {5.0, 90.0, 3.0, 3.0}}};
    const test::TestSection out{"OUT", 3, {{5.1, 270.0, 3.0, 3.0}, {10.0, 180.0, 3.0, 2.0}}, 1};
    const test::TestSection back{"BAK", 4, {{5.0, 270.0, 3.0, 3.0}, {10.0, 180.0, 3.0, 2.0}}, 1};
    cave.add({fromFile(dumpOf({in, out, back}))});
    pairSurveys(cave, "OUT", "INN");
    const std::string before = fileBytes(path("again.vxcave"));
    const struct {
        const char* what;
        const char* out;
        const char* in;
        const char* message;
    } refused[] = {
        {"again", "out", "INN", "OUT is already a resurvey of INN"},
        {"the way in as the resurvey", "INN", "OUT", "INN is surveyed in"},
        {"of a duplicate", "BAK", "OUT", "OUT is itself a duplicate"},
    };
    for (const auto& r : refused) {
        try {
            pairSurveys(cave, r.out, r.in);
            ADD_FAILURE() << r.what << ": paired";
        } catch (const CaveError& e) {
            EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos)
                << r.what << ": " << e.what();
        }
        EXPECT_EQ(cave.undoLabel(), "OUT is a resurvey of INN") << r.what;
    }
    EXPECT_EQ(fileBytes(path("again.vxcave")), before);
    pairSurveys(cave, "BAK", "INN");
    EXPECT_EQ(cave.undoLabel(), "BAK is a resurvey of INN");
}

TEST_F(CaveEdits, APairIsSuggestedForAnOutSurveyWithin24HoursOfAnInSurveyOfItsLength) {
    // Every section of these dumps starts at 10:45 on its day.
    const test::TestSection in1{"IN1", 3, {{10.0, 0.0, 2.0, 2.0}, {10.0, 90.0, 2.0, 2.0}}};
    const struct {
        const char* what;
        test::TestSection out;
        bool suggested;
    } cases[] = {
        {"the same day, as long", {"OUA", 3, {{10.0, 270, 2, 2}, {10.0, 180, 2, 2}}, 1}, true},
        {"a day later to the minute, 9 % longer",
         {"OUB", 4, {{11.8, 270, 2, 2}, {10.0, 180, 2, 2}}, 1},
         true},
        {"11 % longer", {"OUC", 3, {{12.2, 270, 2, 2}, {10.0, 180, 2, 2}}, 1}, false},
        {"two days later", {"OUD", 5, {{10.0, 270, 2, 2}, {10.0, 180, 2, 2}}, 1}, false},
        {"the day before", {"OUE", 2, {{10.0, 270, 2, 2}, {10.0, 180, 2, 2}}, 1}, false},
        {"an in-survey", {"INE", 3, {{10.0, 270, 2, 2}, {10.0, 180, 2, 2}}, 0}, false},
    };
    for (const auto& c : cases) {
        const std::string file = std::string(c.out.name) + ".vxcave";
        CaveFile cave = CaveFile::create(path(file));
        cave.add({fromFile(dumpOf({in1, c.out}))});
        const auto suggested = suggestPairs(cave.contents());
        EXPECT_EQ(suggested.size(), c.suggested ? 1u : 0u) << c.what;
        if (c.suggested && suggested.size() == 1) {
            EXPECT_EQ(suggested[0].out, 1u) << c.what;
            EXPECT_EQ(suggested[0].in, 0u) << c.what;
            pairSurveys(cave, c.out.name, "IN1");
            EXPECT_TRUE(suggestPairs(cave.contents()).empty()) << c.what << ": paired already";
        }
    }
}

TEST_F(CaveEdits, TheCavesStandardDeviationsAreKeptAndUndone) {
    CaveFile cave = makeCave();
    const ErrorModel defaults = errorModel(cave.database());
    EXPECT_DOUBLE_EQ(defaults.lengthFixed, 0.05);
    EXPECT_DOUBLE_EQ(defaults.lengthPerMetre, 0.005);
    EXPECT_DOUBLE_EQ(defaults.headingDegrees, 1.0);
    EXPECT_DOUBLE_EQ(defaults.depth, 0.10);
    setErrorModel(cave, {0.02, 0.01, 2.5, 0.05});
    {
        const CaveFile reopened = CaveFile::open(path("cave.vxcave"));
        const ErrorModel set = errorModel(reopened.database());
        EXPECT_DOUBLE_EQ(set.lengthFixed, 0.02);
        EXPECT_DOUBLE_EQ(set.lengthPerMetre, 0.01);
        EXPECT_DOUBLE_EQ(set.headingDegrees, 2.5);
        EXPECT_DOUBLE_EQ(set.depth, 0.05);
    }
    EXPECT_TRUE(cave.undo());
    EXPECT_DOUBLE_EQ(errorModel(cave.database()).headingDegrees, 1.0);
    expectRawBytesKept(cave);
}

} // namespace
} // namespace vexo::cave
