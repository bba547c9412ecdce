#include "cavenetwork.h"
#include "cavetestsupport.h"
#include "layout.h"
#include "loops.h"

#include <gtest/gtest.h>

#include <numbers>

namespace vexo::cave {
namespace {

using test::CaveTest;
using test::dumpOf;
using test::fromFile;

Position at(const Network& network, const Layout& layout, const std::string& station) {
    return layout.positions.at(stationIndex(network).at(station));
}

void expectAt(const Network& network, const Layout& layout, const std::string& station,
              Position expected) {
    const Position p = at(network, layout, station);
    EXPECT_NEAR(p.east, expected.east, 1e-9) << station;
    EXPECT_NEAR(p.north, expected.north, 1e-9) << station;
    EXPECT_NEAR(p.depth, expected.depth, 1e-9) << station;
}

// A leg's displacement worked out here, from the instrument's readings.
Position legStep(const test::TestShot& s) {
    const double dz = s.depthOut - s.depthIn;
    const double h = std::sqrt(s.length * s.length - dz * dz);
    const double a = s.heading * std::numbers::pi / 180.0;
    return {h * std::sin(a), h * std::cos(a), dz};
}

TEST_F(CaveTest, ATieJoinsTwoPiecesAndTheHungSurveyKeepsItsGaugeDepths) {
    CaveFile cave = CaveFile::create(path("p.vxcave"));
    cave.add({fromFile(dumpOf({{"ENT", 1, {{10.0, 0.0, 2.0, 2.0}, {5.0, 90.0, 2.0, 2.0}}},
                               {"GAL", 2, {{4.0, 180.0, 3.0, 3.0}, {1.0, 0.0, 3.0, 6.0}}}}))});
    Network network = buildNetwork(cave.contents());
    ASSERT_EQ(network.anchors.size(), 2u);
    Layout layout = layOut(network);
    EXPECT_EQ(layout.pieces, 2u);
    expectAt(network, layout, "GAL.0", {0.0, 0.0, 3.0});
    expectAt(network, layout, "GAL.1", {0.0, -4.0, 3.0});

    cave.tie("ENT.2", "GAL.0");
    network = buildNetwork(cave.contents());
    ASSERT_EQ(network.anchors.size(), 1u);
    EXPECT_EQ(network.anchors[0].station, "ENT.0");
    layout = layOut(network);
    EXPECT_EQ(layout.pieces, 1u);
    EXPECT_TRUE(layout.loops.empty());
    expectAt(network, layout, "ENT.0", {0.0, 0.0, 2.0});
    expectAt(network, layout, "ENT.3", {5.0, 10.0, 2.0});
    expectAt(network, layout, "GAL.0", {5.0, 10.0, 3.0});
    expectAt(network, layout, "GAL.1", {5.0, 6.0, 3.0});
    // A leg shorter than its depth change goes straight down.
    expectAt(network, layout, "GAL.2", {5.0, 6.0, 6.0});
    ASSERT_EQ(layout.tieDepthDifferences.size(), 1u);
    EXPECT_NEAR(layout.tieDepthDifferences[0], 1.0, 1e-12);
    EXPECT_EQ(pieceSurveys(network, layout),
              (std::vector<std::vector<std::string>>{{"ENT", "GAL"}}));
}

TEST_F(CaveTest, ALoopClosedByATieMissesByTheSumOfItsLegs) {
    const std::vector<test::TestShot> ent = {{10.0, 30.0, 5.0, 6.0}, {8.0, 120.0, 6.0, 6.5}};
    const std::vector<test::TestShot> gal = {{9.0, 250.0, 6.5, 5.2}, {3.0, 10.0, 5.2, 5.4}};
    CaveFile cave = CaveFile::create(path("l.vxcave"));
    cave.add({fromFile(dumpOf({{"ENT", 1, ent}, {"GAL", 2, gal}}))});
    cave.tie("ENT.2", "GAL.0");
    cave.tie("GAL.2", "ENT.0");
    const Network network = buildNetwork(cave.contents());
    const Layout layout = layOut(network);
    ASSERT_EQ(layout.loops.size(), 1u);
    const LoopClosure& closure = layout.loops[0];

    Position sum;
    double length = 0.0;
    for (const auto* legs : {&ent, &gal})
        for (const auto& s : *legs) {
            const Position d = legStep(s);
            sum = {sum.east + d.east, sum.north + d.north, sum.depth + d.depth};
            length += s.length;
        }
    // Walked ENT.0, ENT.1, … the loop misses by the sum; walked the other way, by its opposite.
    const auto& st = closure.loop.stations;
    const auto e0 = std::find(st.begin(), st.end(), "ENT.0");
    ASSERT_NE(e0, st.end());
    const bool forward = e0 + 1 != st.end() && *(e0 + 1) == "ENT.1";
    const double sign = forward ? 1.0 : -1.0;
    EXPECT_NEAR(closure.misclosure.east, sign * sum.east, 1e-9);
    EXPECT_NEAR(closure.misclosure.north, sign * sum.north, 1e-9);
    EXPECT_NEAR(closure.misclosure.depth, sign * sum.depth, 1e-9);
    EXPECT_NEAR(closure.length, length, 1e-9);
    EXPECT_EQ(st.front(), st.back());
    EXPECT_EQ(st.size(), 3u + 3u + 1u); // ENT.0-2, GAL.0-2, the first again
    // The tie that closes it is the one made last, walked first.
    EXPECT_EQ(closure.loop.steps.front().kind, LoopStep::Kind::Tie);
    EXPECT_EQ(closure.loop.steps.front().item, 1u);
}

// Every loop is a closed walk over the network's legs and ties, and there are as many as the
// network's cycles need: legs + ties − stations + pieces.
TEST_F(CaveTest, TheIndependentLoopsAreClosedWalksOneForEachCycle) {
    CaveFile cave = CaveFile::create(path("c.vxcave"));
    cave.add({fromFile(dumpOf({{"AAA", 1, {{5, 0, 1, 1}, {5, 90, 1, 1}, {5, 180, 1, 1}}},
                               {"BBB", 2, {{5, 270, 1, 1}, {3, 45, 1, 1}}},
                               {"CCC", 3, {{4, 0, 1, 1}}},
                               {"DDD", 4, {{2, 0, 1, 1}}}}))});
    cave.tie("AAA.3", "BBB.0");
    cave.tie("BBB.1", "AAA.0");
    cave.tie("AAA.1", "CCC.0");
    cave.tie("CCC.2", "BBB.2");
    cave.tie("AAA.2", "CCC.1");
    const Network network = buildNetwork(cave.contents());
    const auto loops = independentLoops(network);
    const std::size_t pieces = layOut(network).pieces;
    EXPECT_EQ(pieces, 2u);
    EXPECT_EQ(loops.size(),
              network.legs.size() + network.ties.size() - network.stations.size() + pieces);
    for (const Loop& loop : loops) {
        ASSERT_EQ(loop.stations.size(), loop.steps.size() + 1);
        EXPECT_EQ(loop.stations.front(), loop.stations.back());
        for (std::size_t i = 0; i < loop.steps.size(); ++i) {
            const LoopStep& s = loop.steps[i];
            std::string from, to;
            if (s.kind == LoopStep::Kind::Leg) {
                from = network.legs[s.item].from;
                to = network.legs[s.item].to;
            } else {
                from = network.ties[s.item].a;
                to = network.ties[s.item].b;
            }
            if (!s.forward)
                std::swap(from, to);
            EXPECT_EQ(loop.stations[i], from);
            EXPECT_EQ(loop.stations[i + 1], to);
        }
    }
}

} // namespace
} // namespace vexo::cave
