#include "sectiongeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vexo;

namespace {

Shot shot(double length, std::int16_t heading, double depthIn, double depthOut) {
    Shot s;
    s.length = length;
    s.headingOut = heading;
    s.depthIn = depthIn;
    s.depthOut = depthOut;
    return s;
}

} // namespace

// East 4 m at 3 m deeper (a 5 m shot), north 10 m level, then 2 m straight up.
TEST(SectionGeometry, PlanProfileAndHeaderFigures) {
    Section section;
    section.shots = {shot(5.0, 900, 1.0, 4.0), shot(-10.0, 0, 4.0, 4.0), shot(2.0, 0, 4.0, 2.0)};
    const SectionGeometry g = sectionGeometry(section);

    MapSurvey card;
    card.buildMap(section);
    ASSERT_EQ(g.plan.points.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(g.plan.points[i].x, card.points[i].x) << i;
        EXPECT_EQ(g.plan.points[i].y, card.points[i].y) << i;
    }
    EXPECT_NEAR(g.min.x, 0.0, 1e-9);
    EXPECT_NEAR(g.max.x, 4.0, 1e-9);
    EXPECT_NEAR(g.min.y, 0.0, 1e-9);
    EXPECT_NEAR(g.max.y, 10.0, 1e-9);

    const double distances[] = {0.0, 4.0, 14.0, 14.0};
    const double depths[] = {1.0, 4.0, 4.0, 2.0};
    ASSERT_EQ(g.profile.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(g.profile[i].distance, distances[i], 1e-9) << i;
        EXPECT_EQ(g.profile[i].depth, depths[i]) << i;
    }
    EXPECT_EQ(g.deepest, 1u); // the first station at the largest depth
    EXPECT_EQ(g.maxDepth, 4.0);
    EXPECT_EQ(g.totalLength, 17.0);
    EXPECT_NEAR(g.horizontalLength, 14.0, 1e-9);
    EXPECT_EQ(g.shots, 3u);
    EXPECT_FALSE(g.closingRecord);
}

// The map is north up and east right, whatever the card's thumbnail does: each compass point
// moves a station that way and no other.
TEST(SectionGeometry, MapHasNorthUpAndEastRight) {
    const struct {
        std::int16_t heading;
        double east;
        double north;
    } cases[] = {{0, 0.0, 10.0},
                 {900, 10.0, 0.0},
                 {1800, 0.0, -10.0},
                 {2700, -10.0, 0.0},
                 {450, 7.0710678, 7.0710678}};
    for (const auto& c : cases) {
        Section section;
        section.shots = {shot(10.0, c.heading, 2.0, 2.0)};
        const SectionGeometry g = sectionGeometry(section);
        ASSERT_EQ(g.stations.size(), 2u);
        EXPECT_EQ(g.stations[0].x, 0.0);
        EXPECT_EQ(g.stations[0].y, 0.0);
        EXPECT_NEAR(g.stations[1].x, c.east, 1e-6) << c.heading;
        EXPECT_NEAR(g.stations[1].y, c.north, 1e-6) << c.heading;
    }
}

// A leg no longer than its depth change is vertical, as the exports write it: its end stands
// on its start, and the stations after it are placed on from there (they used to be lost). The
// card's own plan keeps its gap.
TEST(SectionGeometry, VerticalLegKeepsTheStationsAfterIt) {
    const struct {
        double length;
        double depthOut;
        bool cardGap; // the card's plan has no position after it
    } cases[] = {{1.0, 5.0, true}, {5.0, 5.0, false}, {-2.0, 5.0, true}};
    for (const auto& c : cases) {
        Section section;
        section.shots = {shot(3.0, 0, 0.0, 0.0), shot(c.length, 900, 0.0, c.depthOut),
                         shot(2.0, 900, c.depthOut, c.depthOut)};
        const SectionGeometry g = sectionGeometry(section);
        EXPECT_EQ(std::isnan(g.plan.points[2].x), c.cardGap) << c.length;
        ASSERT_EQ(g.stations.size(), 4u);
        EXPECT_NEAR(g.stations[2].x, 0.0, 1e-9) << c.length;
        EXPECT_NEAR(g.stations[2].y, 3.0, 1e-9) << c.length;
        EXPECT_NEAR(g.stations[3].x, 2.0, 1e-9) << c.length;
        EXPECT_NEAR(g.stations[3].y, 3.0, 1e-9) << c.length;
        EXPECT_NEAR(g.max.x, 2.0, 1e-9) << c.length;
        EXPECT_NEAR(g.max.y, 3.0, 1e-9) << c.length;
        EXPECT_NEAR(g.profile[2].distance, 3.0, 1e-9);
        EXPECT_NEAR(g.profile[3].distance, 5.0, 1e-9);
        EXPECT_EQ(g.maxDepth, 5.0);
        EXPECT_EQ(g.deepest, 2u);
    }
}

// The closing record's zeros are no station at the surface.
TEST(SectionGeometry, TheClosingRecordIsNoStation) {
    Section section;
    section.shots = {shot(5.0, 0, 3.0, 4.0), shot(0.0, 0, 0.0, 0.0)};
    section.shots.back().typeShot = TypeShot::EOC;
    const SectionGeometry g = sectionGeometry(section);
    ASSERT_EQ(g.profile.size(), 2u);
    EXPECT_EQ(g.profile.back().depth, 4.0);
    EXPECT_EQ(g.totalLength, 5.0);
    EXPECT_EQ(g.plan.points.size(), 3u); // the plan is the card's, record for record
    EXPECT_EQ(g.stations.size(), 2u);    // the map ends with the last measured shot
    EXPECT_EQ(g.shots, 1u);
    EXPECT_TRUE(g.closingRecord);
}

TEST(SectionGeometry, ScaleBarIsOneTwoOrFiveTimesAPowerOfTen) {
    const struct {
        double max;
        double bar;
    } cases[] = {{0.0, 0.0}, {-3.0, 0.0}, {0.7, 0.5},   {1.0, 1.0},    {1.99, 1.0},
                 {3.0, 2.0}, {9.9, 5.0},  {10.0, 10.0}, {420.0, 200.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(scaleBarMetres(c.max), c.bar) << c.max;
}

// Turned by a declination east, a magnetic heading becomes the true one: a shot on magnetic
// north with 90° east of declination runs true east; the extents follow.
TEST(SectionGeometry, TurnedMapAppliesTheDeclination) {
    const struct {
        std::int16_t heading;
        double degrees;
        double east;
        double north;
    } cases[] = {{0, 90.0, 10.0, 0.0},
                 {0, -90.0, -10.0, 0.0},
                 {900, 90.0, 0.0, -10.0},
                 {0, 30.0, 5.0, 8.6602540},
                 {1800, 0.0, 0.0, -10.0}};
    for (const auto& c : cases) {
        Section section;
        section.shots = {shot(10.0, c.heading, 2.0, 2.0)};
        const SectionGeometry g = turnedMap(sectionGeometry(section), c.degrees);
        EXPECT_NEAR(g.stations[1].x, c.east, 1e-6) << c.heading << " by " << c.degrees;
        EXPECT_NEAR(g.stations[1].y, c.north, 1e-6) << c.heading << " by " << c.degrees;
        EXPECT_NEAR(g.min.x, std::min(0.0, c.east), 1e-6);
        EXPECT_NEAR(g.max.y, std::max(0.0, c.north), 1e-6);
        EXPECT_EQ(g.profile.size(), 2u);
    }
}
