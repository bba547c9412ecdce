#include "loopquality.h"

#include "loops.h"
#include "networkbuilder.h"
#include "simnetwork.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>

namespace vexo::cave {
namespace {

using namespace testing;

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

std::string oneDecimal(double value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", value);
    return buf;
}

// What a level leg of `length` adds to a loop's expected horizontal variance under the default
// σs: the tape's (0.05 m + 0.5 %) along it, one degree across it.
double levelVariance(double length) {
    const double along = 0.05 + 0.005 * length;
    const double across = length * kRadiansPerDegree;
    return along * along + across * across;
}

// A 10 m square, N E S W, one leg per side; the last leg `extra` metres long.
Network square(double extra) {
    Network n;
    addSurvey(n, "SQ", {level(10, 0), level(10, 90), level(10, 180), level(10 + extra, 270)});
    addTie(n, "SQ.4", "SQ.0");
    addAnchor(n, "SQ.0");
    return n;
}

const std::vector<std::string> kSquareWalk{"SQ.0", "SQ.1", "SQ.2", "SQ.3", "SQ.4", "SQ.0"};

TEST(LoopQuality, ASquareWithOneHeadingOffBy90DegreesNamesThatLeg) {
    // Sides of 10 m in legs of unequal length, so that no other leg could be turned to close
    // it: the 7 m leg east was read north.
    Network n;
    addSurvey(n, "SQ",
              {level(6, 0), level(4, 0), level(7, 0), level(3, 90), level(8, 180), level(2, 180),
               level(9, 270), level(1, 270)});
    addTie(n, "SQ.8", "SQ.0");
    addAnchor(n, "SQ.0");
    const LoopQuality q = assessLoop(
        n,
        walk(n, {"SQ.0", "SQ.1", "SQ.2", "SQ.3", "SQ.4", "SQ.5", "SQ.6", "SQ.7", "SQ.8", "SQ.0"}),
        {});

    // North 10 + 7, east 3, south 10, west 10.
    EXPECT_NEAR(q.east, -7.0, 1e-9);
    EXPECT_NEAR(q.north, 7.0, 1e-9);
    EXPECT_NEAR(q.horizontal, 7.0 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(q.horizontalLength, 40.0, 1e-9);
    EXPECT_NEAR(q.horizontalPercent, 100.0 * 7.0 * std::sqrt(2.0) / 40.0, 1e-9);
    EXPECT_DOUBLE_EQ(q.vertical, 0.0);
    double variance = 0.0;
    for (double length : {6, 4, 7, 3, 8, 2, 9, 1})
        variance += levelVariance(length);
    EXPECT_NEAR(q.E, 7.0 * std::sqrt(2.0) / std::sqrt(variance), 1e-9);
    EXPECT_TRUE(q.flagged);

    ASSERT_TRUE(q.likelyBlunder);
    const LikelyBlunder& b = *q.likelyBlunder;
    EXPECT_EQ(n.legs[b.leg].from, "SQ.2");
    EXPECT_EQ(b.reading, LikelyBlunder::Reading::Heading);
    EXPECT_DOUBLE_EQ(b.recorded, 0.0);
    EXPECT_NEAR(b.mended, 90.0, 1e-9);
    EXPECT_NEAR(b.misclosure, 0.0, 1e-9);
    EXPECT_EQ(
        blunderText(n, b),
        "likely blunder: SQ.2\u20133, heading 0.0\u00B0 (the loop closes to 0.0 % without it)");
}

TEST(LoopQuality, APairWithOneLengthTenMetresTooLongNamesTheLongReading) {
    Network n;
    addSurvey(n, "IN", {level(10, 0, 5), level(12, 90, 5), level(8, 0, 5), level(15, 90, 5)});
    addSurvey(n, "OUT",
              {level(15, 270, 5), level(18, 180, 5), level(12, 270, 5), level(10, 180, 5)});
    addTie(n, "OUT.0", "IN.4");
    addTie(n, "OUT.4", "IN.0");
    addAnchor(n, "IN.0");
    const LoopQuality q = assessLoop(n,
                                     walk(n, {"IN.0", "IN.1", "IN.2", "IN.3", "IN.4", "OUT.0",
                                              "OUT.1", "OUT.2", "OUT.3", "OUT.4", "IN.0"}),
                                     {});

    EXPECT_NEAR(q.east, 0.0, 1e-9);
    EXPECT_NEAR(q.north, -10.0, 1e-9);
    EXPECT_NEAR(q.horizontalLength, 45.0 + 55.0, 1e-9);
    EXPECT_NEAR(q.horizontalPercent, 10.0, 1e-9);
    double variance = 0.0;
    for (double length : {10, 12, 8, 15, 15, 18, 12, 10})
        variance += levelVariance(length);
    EXPECT_NEAR(q.E, 10.0 / std::sqrt(variance), 1e-9);
    ASSERT_TRUE(q.likelyBlunder);
    // IN.2–3 lengthened to 18 m would close it as well; 10 m is fewer σs of an 18 m reading.
    const LikelyBlunder& b = *q.likelyBlunder;
    EXPECT_EQ(n.legs[b.leg].from, "OUT.1");
    EXPECT_EQ(b.reading, LikelyBlunder::Reading::Length);
    EXPECT_NEAR(b.mended, 8.0, 1e-9);
    EXPECT_NEAR(b.percentWithout, 0.0, 1e-9);
    EXPECT_EQ(blunderText(n, b),
              "likely blunder: OUT.1\u20132, length 18.0 m (the loop closes to 0.0 % without it)");
}

TEST(LoopQuality, TwoLoopsSharingALegBothNameIt) {
    // A 20 × 10 m rectangle (A, west side in legs of 6 and 4 m) split by B from A.3 to A.7,
    // whose heading was read 190° instead of 180°.
    Network n;
    addSurvey(n, "A",
              {level(6, 0), level(4, 0), level(10, 90), level(10, 90), level(6, 180), level(4, 180),
               level(10, 270), level(10, 270)});
    addSurvey(n, "B", {level(10, 190)});
    addTie(n, "B.0", "A.3");
    addTie(n, "B.1", "A.7");
    addTie(n, "A.8", "A.0");
    addAnchor(n, "A.0");
    const Loop west = walk(n, {"A.0", "A.1", "A.2", "A.3", "B.0", "B.1", "A.7", "A.8", "A.0"});
    const Loop east = walk(n, {"A.3", "A.4", "A.5", "A.6", "A.7", "B.1", "B.0", "A.3"});

    // B ends 2·10·sin 5° from where it should, on the one side for the west loop and on the
    // other for the east one.
    const double off = 20.0 * std::sin(5.0 * kRadiansPerDegree);
    const double variance = levelVariance(6) + levelVariance(4) + 3 * levelVariance(10);
    for (const Loop& loop : {west, east}) {
        const LoopQuality q = assessLoop(n, loop, {});
        EXPECT_NEAR(q.horizontal, off, 1e-9);
        EXPECT_NEAR(q.horizontalPercent, 100.0 * off / 40.0, 1e-9);
        EXPECT_NEAR(q.E, off / std::sqrt(variance), 1e-9);
        ASSERT_TRUE(q.likelyBlunder);
        EXPECT_EQ(n.legs[q.likelyBlunder->leg].survey, "B");
        EXPECT_NEAR(q.likelyBlunder->mended, 180.0, 1e-9);
        EXPECT_EQ(blunderText(n, *q.likelyBlunder),
                  "likely blunder: B.0\u20131, heading 190.0\u00B0 (the loop closes to 0.0 % "
                  "without it)");
    }
    const LoopQuality q = assessLoop(n, west, {});
    EXPECT_EQ(closureNotice(n, west, q, "B"), "B closes to " + oneDecimal(100.0 * off / 40.0) +
                                                  " % against A: likely blunder "
                                                  "B.0\u20131");
    EXPECT_EQ(closureNotice(n, west, q, "A"), "A closes to " + oneDecimal(100.0 * off / 40.0) +
                                                  " % against B: likely blunder B.0\u20131");
    EXPECT_NEAR(assessLoop(n, west, {}).east, -10.0 * std::sin(10.0 * kRadiansPerDegree), 1e-9);
    EXPECT_NEAR(assessLoop(n, east, {}).east, 10.0 * std::sin(10.0 * kRadiansPerDegree), 1e-9);
}

TEST(LoopQuality, TheCavesOwnLoopsOfThatNetworkAreAssessedAlike) {
    Network n;
    addSurvey(n, "A",
              {level(6, 0), level(4, 0), level(10, 90), level(10, 90), level(6, 180), level(4, 180),
               level(10, 270), level(10, 270)});
    addSurvey(n, "B", {level(10, 190)});
    addTie(n, "B.0", "A.3");
    addTie(n, "B.1", "A.7");
    addTie(n, "A.8", "A.0");
    addAnchor(n, "A.0");
    const auto assessed = assessLoops(n, independentLoops(n), {});
    ASSERT_EQ(assessed.size(), 2u);
    // A's own ring (the rectangle, which closes) and the east loop through B.
    EXPECT_TRUE(assessed[0].flagged);
    ASSERT_TRUE(assessed[0].likelyBlunder);
    EXPECT_EQ(
        blunderText(n, *assessed[0].likelyBlunder),
        "likely blunder: B.0\u20131, heading 190.0\u00B0 (the loop closes to 0.0 % without it)");
    EXPECT_FALSE(assessed[1].flagged);
    EXPECT_NEAR(assessed[1].horizontal, 0.0, 1e-9);
    EXPECT_FALSE(assessed[1].likelyBlunder);
}

// The simulator's survey as surveyed (headings anywhere), tied into loops (two or more: its
// stations meet less often than on cardinal headings) that close to a few
// decimetres: none flagged. The heading of the longest chain leg of one loop turned by 30°, or
// a length read 10 m long, is named, with what mending it leaves.
TEST(LoopQuality, TheSimulatorsSurveyWithOneReadingWrongNamesIt) {
    const Network clean = simulatorLoops(Headings::AsSurveyed);
    const std::vector<Loop> loops = independentLoops(clean);
    ASSERT_GE(loops.size(), 2u);
    for (const LoopQuality& q : assessLoops(clean, loops, {}))
        EXPECT_FALSE(q.flagged) << q.stations.front() << " E " << q.E;

    // The longest measured leg of the first loop, not of its closing traverse.
    std::size_t wrong = clean.legs.size();
    for (const LoopStep& step : loops[0].steps)
        if (step.kind == LoopStep::Kind::Leg && clean.legs[step.item].survey.rfind("CL", 0) != 0 &&
            (wrong == clean.legs.size() ||
             horizontalLength(clean.legs[step.item]) > horizontalLength(clean.legs[wrong])))
            wrong = step.item;
    ASSERT_LT(wrong, clean.legs.size());
    const auto misclosureOf = [&](const Network& n) {
        const LoopQuality q = assessLoop(n, loops[0], {});
        return q.horizontal;
    };
    const double left = misclosureOf(clean);

    Network turned = clean;
    turned.legs[wrong].heading = std::fmod(turned.legs[wrong].heading + 30.0, 360.0);
    const LoopQuality t = assessLoop(turned, loops[0], {});
    ASSERT_TRUE(t.flagged);
    ASSERT_TRUE(t.likelyBlunder);
    EXPECT_EQ(t.likelyBlunder->leg, wrong);
    EXPECT_EQ(t.likelyBlunder->reading, LikelyBlunder::Reading::Heading);
    // Turned back as far as closes best: no worse than the reading as surveyed.
    EXPECT_LE(t.likelyBlunder->misclosure, left + 1e-9);

    // A length error along a direction is closed as well by any leg along it: the length read
    // wrong is that of the leg over 3 m whose heading is farthest from every other leg's.
    const auto apart = [](double a, double b) {
        const double d = std::fmod(std::abs(a - b), 180.0);
        return std::min(d, 180.0 - d);
    };
    std::size_t alone = clean.legs.size();
    double widest = -1.0;
    for (const LoopStep& step : loops[0].steps) {
        const NetworkLeg& leg = clean.legs[step.item];
        if (step.kind != LoopStep::Kind::Leg || horizontalLength(leg) <= 3.0)
            continue;
        double nearest = 180.0;
        for (const LoopStep& other : loops[0].steps)
            if (other.kind == LoopStep::Kind::Leg && other.item != step.item &&
                horizontalLength(clean.legs[other.item]) > 0.0)
                nearest = std::min(nearest, apart(leg.heading, clean.legs[other.item].heading));
        if (nearest > widest) {
            widest = nearest;
            alone = step.item;
        }
    }
    ASSERT_LT(alone, clean.legs.size());
    Network stretched = clean;
    stretched.legs[alone].tape += 10.0;
    const LoopQuality l = assessLoop(stretched, loops[0], {});
    ASSERT_TRUE(l.flagged) << "E " << l.E << ", " << l.horizontalPercent << " % of "
                           << l.horizontalLength << " m";
    ASSERT_TRUE(l.likelyBlunder);
    EXPECT_EQ(l.likelyBlunder->leg, alone);
    EXPECT_EQ(l.likelyBlunder->reading, LikelyBlunder::Reading::Length);
    EXPECT_NEAR(l.likelyBlunder->mended, clean.legs[alone].tape, 1.0);
    EXPECT_LE(l.likelyBlunder->misclosure, left + 1e-9);
}

TEST(LoopQuality, FlaggedPastEitherLimitAndOnlyThenABlunderIsNamed) {
    const ErrorModel loose{0.05, 0.005, 10.0, 0.1};
    const ErrorModel tight{0.001, 0.0, 0.01, 0.1};
    struct Case {
        const char* what;
        double extra;
        ErrorModel model;
        bool flagged;
    };
    const Case cases[] = {
        {"5 cm in 40 m, default σs", 0.05, {}, false},
        {"1 m in 40 m (2.5 %), headings to 10°: E well below 3", 1.0, loose, true},
        {"0.5 m in 40 m (1.25 %), default σs", 0.5, {}, false},
        {"1.5 m in 40 m (3.6 %), default σs: E above 3 too", 1.5, {}, true},
        {"0.2 m in 40 m (0.5 %), tight σs: E far above 3", 0.2, tight, true},
        {"0.7 m in 40 m (1.75 %), headings to 10°", 0.7, loose, false},
    };
    for (const Case& c : cases) {
        const Network n = square(c.extra);
        const LoopQuality q = assessLoop(n, walk(n, kSquareWalk), c.model);
        const double along = c.model.lengthFixed + c.model.lengthPerMetre * 10.0;
        const double across = 10.0 * c.model.headingDegrees * kRadiansPerDegree;
        const double alongLast = c.model.lengthFixed + c.model.lengthPerMetre * (10.0 + c.extra);
        const double acrossLast = (10.0 + c.extra) * c.model.headingDegrees * kRadiansPerDegree;
        const double expectedE =
            c.extra / std::sqrt(3 * (along * along + across * across) + alongLast * alongLast +
                                acrossLast * acrossLast);
        EXPECT_NEAR(q.E, expectedE, 1e-9) << c.what;
        EXPECT_NEAR(q.horizontalPercent, 100.0 * c.extra / (40.0 + c.extra), 1e-9) << c.what;
        EXPECT_EQ(q.flagged, c.flagged) << c.what;
        EXPECT_EQ(q.likelyBlunder.has_value(), c.flagged) << c.what;
        EXPECT_EQ(closureNotice(n, walk(n, kSquareWalk), q, "SQ").empty(), !c.flagged) << c.what;
    }
}

TEST(LoopQuality, TheVerticalMisclosureIsWhatTheGaugesDisagreeAtTheTies) {
    // A east down from 2.0 to 4.0 m; B back west, its gauge reading 4.5 m at the tie with A.1
    // and 2.0 m at A.0.
    Network n;
    addSurvey(n, "A", {{10, 90, 2.0, 4.0}});
    addSurvey(n, "B", {{10, 270, 4.5, 2.0}});
    addTie(n, "B.0", "A.1");
    addTie(n, "B.1", "A.0");
    addAnchor(n, "A.0", {0, 0, 2.0});
    const LoopQuality q = assessLoop(n, walk(n, {"A.0", "A.1", "B.0", "B.1", "A.0"}), {});
    EXPECT_NEAR(q.vertical, (4.0 - 4.5) + (2.0 - 2.0), 1e-12);
    EXPECT_NEAR(q.east, std::sqrt(100.0 - 4.0) - std::sqrt(100.0 - 2.5 * 2.5), 1e-12);
    EXPECT_NEAR(q.horizontalLength, std::sqrt(100.0 - 4.0) + std::sqrt(100.0 - 2.5 * 2.5), 1e-12);
}

TEST(LoopQuality, LoopsComeWorstFirst) {
    Network n = square(0.05);
    // A second, badly closing square on the same survey's end.
    addSurvey(n, "BAD", {level(10, 0), level(10, 90), level(10, 180), level(12, 270)});
    addTie(n, "BAD.0", "SQ.0");
    addTie(n, "BAD.4", "SQ.0");
    addSurvey(n, "MID", {level(10, 0), level(10, 90), level(10, 180), level(10.3, 270)});
    addTie(n, "MID.0", "SQ.0");
    addTie(n, "MID.4", "SQ.0");
    const std::vector<Loop> loops{
        walk(n, kSquareWalk),
        walk(n, {"MID.0", "MID.1", "MID.2", "MID.3", "MID.4", "SQ.0", "MID.0"}),
        walk(n, {"BAD.0", "BAD.1", "BAD.2", "BAD.3", "BAD.4", "SQ.0", "BAD.0"}),
    };
    const auto assessed = assessLoops(n, loops, {});
    ASSERT_EQ(assessed.size(), 3u);
    EXPECT_EQ(assessed[0].stations.front(), "BAD.0");
    EXPECT_TRUE(assessed[0].flagged);
    EXPECT_EQ(assessed[1].stations.front(), "MID.0");
    EXPECT_FALSE(assessed[1].flagged);
    EXPECT_GT(assessed[1].E, assessed[2].E);
    EXPECT_EQ(assessed[2].stations.front(), "SQ.0");
}

} // namespace
} // namespace vexo::cave
