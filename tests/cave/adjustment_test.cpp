#include "adjustment.h"

#include "networkbuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vexo::cave {
namespace {

using namespace testing;

std::size_t indexOf(const Network& n, const std::string& station) {
    return std::find(n.stations.begin(), n.stations.end(), station) - n.stations.begin();
}

TEST(Adjustment, AnUnloopedCaveIsLaidAsMeasuredFromItsAnchor) {
    Network n;
    addSurvey(n, "A", {level(10, 90, 5), level(5, 0, 5)});
    addSurvey(n, "B", {level(3, 180, 5)});
    addTie(n, "B.0", "A.1");
    addAnchor(n, "A.0", {100, 200, 5});
    const Adjustment a = adjust(n, {});
    const struct {
        const char* station;
        double east, north;
    } expected[] = {{"A.0", 100, 200},
                    {"A.1", 110, 200},
                    {"A.2", 110, 205},
                    {"B.0", 110, 200},
                    {"B.1", 110, 197}};
    for (const auto& e : expected) {
        const Position& p = a.positions[indexOf(n, e.station)];
        EXPECT_NEAR(p.east, e.east, 1e-9) << e.station;
        EXPECT_NEAR(p.north, e.north, 1e-9) << e.station;
        EXPECT_DOUBLE_EQ(p.depth, 5.0) << e.station;
    }
    for (double c : a.legCorrections)
        EXPECT_NEAR(c, 0.0, 1e-9);
}

TEST(Adjustment, TwoLegsBetweenTheSamePlacesMeetAtTheirWeightedMean) {
    Network n;
    addSurvey(n, "A", {level(10, 0, 3)});
    addSurvey(n, "B", {level(10.2, 0, 3)});
    addTie(n, "B.0", "A.0");
    addTie(n, "B.1", "A.1");
    addAnchor(n, "A.0", {0, 0, 3});
    const Adjustment a = adjust(n, {});
    // Each along its tape's σ: 0.05 m + 0.5 % of its length.
    const double wa = 1.0 / std::pow(0.05 + 0.005 * 10.0, 2);
    const double wb = 1.0 / std::pow(0.05 + 0.005 * 10.2, 2);
    const double north = (10.0 * wa + 10.2 * wb) / (wa + wb);
    for (const char* station : {"A.1", "B.1"}) {
        EXPECT_NEAR(a.positions[indexOf(n, station)].north, north, 1e-9) << station;
        EXPECT_NEAR(a.positions[indexOf(n, station)].east, 0.0, 1e-9) << station;
    }
    EXPECT_NEAR(a.legCorrections[0], north - 10.0, 1e-9);
    EXPECT_NEAR(a.legCorrections[1], 10.2 - north, 1e-9);
}

TEST(Adjustment, DepthsAreTheGaugesAndAStationReadTwiceTakesTheMean) {
    Network n;
    addSurvey(n, "A", {{10, 0, 3.0, 4.0}, {10, 0, 4.0, 4.5}});
    addSurvey(n, "B", {{10, 90, 4.4, 6.0}});
    addTie(n, "B.0", "A.1");
    addAnchor(n, "A.0", {0, 0, 3.0});
    const Adjustment a = adjust(n, {});
    // A.1 is read 4.0 by A's gauge, 4.4 by B's.
    const double tied = (4.0 + 4.4) / 2.0;
    EXPECT_DOUBLE_EQ(a.positions[indexOf(n, "A.0")].depth, 3.0);
    EXPECT_NEAR(a.positions[indexOf(n, "A.1")].depth, tied, 1e-12);
    EXPECT_NEAR(a.positions[indexOf(n, "B.0")].depth, tied, 1e-12);
    EXPECT_DOUBLE_EQ(a.positions[indexOf(n, "A.2")].depth, 4.5);
    EXPECT_DOUBLE_EQ(a.positions[indexOf(n, "B.1")].depth, 6.0);
    // The horizontal comes from each leg's own readings.
    EXPECT_NEAR(a.positions[indexOf(n, "B.1")].east, std::sqrt(100.0 - 1.6 * 1.6), 1e-9);
}

TEST(Adjustment, TheClosingShotOfNoLengthTakesNoShareOfAMisclosure) {
    // A, then its closing shot; B back to A.0 from there, 0.2 m long.
    Network n;
    addSurvey(n, "A", {level(10, 90), level(0, 0)});
    addSurvey(n, "B", {level(10.2, 270), level(0, 0)});
    addTie(n, "B.0", "A.2");
    addTie(n, "B.2", "A.0");
    addAnchor(n, "A.0");
    const Adjustment a = adjust(n, {});
    EXPECT_NEAR(a.positions[indexOf(n, "A.1")].east, a.positions[indexOf(n, "A.2")].east, 1e-12);
    EXPECT_NEAR(a.legCorrections[1], 0.0, 1e-12);
    EXPECT_NEAR(a.legCorrections[3], 0.0, 1e-12);
    // The 0.2 m is shared by the two measured legs by their tapes' variances.
    const double wa = 1.0 / std::pow(0.05 + 0.005 * 10.0, 2);
    const double wb = 1.0 / std::pow(0.05 + 0.005 * 10.2, 2);
    EXPECT_NEAR(a.positions[indexOf(n, "A.1")].east, (10.0 * wa + 10.2 * wb) / (wa + wb), 1e-9);
}

TEST(Adjustment, PiecesAreHeldEachAtItsOwnAnchor) {
    Network n;
    addSurvey(n, "A", {level(10, 90)});
    addSurvey(n, "B", {level(10, 0)});
    addAnchor(n, "A.0", {0, 0, 0});
    addAnchor(n, "B.1", {50, 50, 0});
    const Adjustment a = adjust(n, {});
    EXPECT_NEAR(a.positions[indexOf(n, "A.1")].east, 10.0, 1e-9);
    EXPECT_NEAR(a.positions[indexOf(n, "B.0")].east, 50.0, 1e-9);
    EXPECT_NEAR(a.positions[indexOf(n, "B.0")].north, 40.0, 1e-9);
}

TEST(Adjustment, ANetworkThatBreaksItsContractIsRefused) {
    Network unanchored;
    addSurvey(unanchored, "A", {level(10, 90)});
    addSurvey(unanchored, "B", {level(10, 0)});
    addAnchor(unanchored, "A.0");
    EXPECT_THROW(adjust(unanchored, {}), std::invalid_argument);

    Network unknown;
    addSurvey(unknown, "A", {level(10, 90)});
    addTie(unknown, "A.1", "C.3");
    addAnchor(unknown, "A.0");
    EXPECT_THROW(adjust(unknown, {}), std::invalid_argument);
}

} // namespace
} // namespace vexo::cave
