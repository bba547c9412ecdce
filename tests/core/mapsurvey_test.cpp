/*
 * Checks the path from survey legs to a plan and on to the display map. The helpers turn short leg
 * tables into a Section, and buildMap chains its shots into points, starting at the origin.
 * buildDisplayMap then returns a scaled copy in a frame running from 3 to 259 on both axes. Some
 * tests compare exactly because the order of floating-point operations is part of what they hold
 * fixed; others allow for rounding left by the trigonometry.
 */
#include "mapsurvey.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace vexo;

namespace {

// Just the shot values that these tests vary. Headings are in tenths of a degree, so 900 is a
// quarter turn.
struct Leg {
    double length;
    double depthIn;
    double depthOut;
    std::int64_t headingOut;
};

// Shot fields not named in Leg keep their defaults.
Section sectionOf(const std::vector<Leg>& legs) {
    Section s;
    for (const Leg& l : legs) {
        Shot shot;
        shot.length = l.length;
        shot.depthIn = l.depthIn;
        shot.depthOut = l.depthOut;
        shot.headingOut = l.headingOut;
        s.shots.push_back(shot);
    }
    return s;
}

MapSurvey planOf(const std::vector<Leg>& legs) {
    MapSurvey map;
    map.buildMap(sectionOf(legs));
    return map;
}

// Bit-for-bit comparison, NaN equal to NaN.
void expectPoints(const std::vector<Point>& actual, const std::vector<Point>& expected) {
    // A fatal assertion leaves only this helper, not the calling test, but that is enough to keep
    // the loop from indexing past the shorter vector.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        // NaN compares unequal even to itself, so it needs its own test; == also takes 0.0 and
        // -0.0 as equal.
        const auto same = [](double a, double b) {
            return (std::isnan(a) && std::isnan(b)) || a == b;
        };
        EXPECT_TRUE(same(actual[i].x, expected[i].x))
            << "point " << i << " x " << actual[i].x << " != " << expected[i].x;
        EXPECT_TRUE(same(actual[i].y, expected[i].y))
            << "point " << i << " y " << actual[i].y << " != " << expected[i].y;
    }
}

// For points whose headings leave rounding residue. A NaN coordinate fails here, so expected NaNs
// must go through expectPoints.
void expectNear(const std::vector<Point>& actual, const std::vector<Point>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9) << "point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9) << "point " << i;
    }
}

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(MapSurvey, WorkedExample) {
    // The first leg covers sqrt(100 - 36) = 8 in plan. The closing zero-length leg still adds a
    // point, a repeat of the one before.
    const MapSurvey plan = planOf({{10.0, 0.0, 6.0, 0}, {5.0, 6.0, 6.0, 900}, {0.0, 6.0, 6.0, 0}});
    // 8.0 + 5.0 * 6.123233995736766e-17 rounds back to 8.0.
    expectPoints(plan.points, {{0.0, 0.0}, {0.0, 8.0}, {-5.0, 8.0}, {-5.0, 8.0}});
    // The larger extent, 8, fills the 256 units of the frame, which gives 32 per metre. The 5 m in
    // x become 160, centred on 131: 51 to 211.
    const MapSurvey display = plan.buildDisplayMap();
    expectPoints(display.points, {{211.0, 3.0}, {211.0, 259.0}, {51.0, 259.0}, {51.0, 259.0}});
    EXPECT_EQ(plan.points.size(), 4u) << "buildDisplayMap leaves the plan unchanged";
}

// Expected values come from the same formulas evaluated independently in IEEE double
// arithmetic (Python floats); they pin the evaluation order to the last bit.
TEST(MapSurvey, EvaluationOrderIsBitExact) {
    // The legs mix rising and falling depths, a heading just short of a full turn, a negative
    // heading and a zero length, so a reordered expression is likely to change a last digit
    // somewhere.
    const MapSurvey plan = planOf({{12.34, 0.0, 1.5, 450},
                                   {7.07, 1.5, 1.2, 1234},
                                   {3.3, 1.2, 2.9, 2700},
                                   {15.55, 2.9, 2.0, 3599},
                                   {4.0, 2.0, 2.0, -450},
                                   {0.0, 2.0, 2.0, 0}});
    expectPoints(plan.points, {{0.0, 0.0},
                               {-8.660993014660615, 8.660993014660617},
                               {-14.558051272167045, 4.772599527939497},
                               {-11.729624147420855, 4.772599527939496},
                               {-11.702529786568903, 20.296509019288962},
                               {-8.874102661822713, 23.124936144035154},
                               {-8.874102661822713, 23.124936144035154}});
    expectPoints(plan.buildDisplayMap().points, {{211.58100360714013, 3.0},
                                                 {115.70120536929609, 98.87979823784406},
                                                 {50.41899639285987, 55.83411255895116},
                                                 {81.73053556533856, 55.83411255895115},
                                                 {82.03047829101345, 227.6884608275213},
                                                 {113.34201746349211, 259.0},
                                                 {113.34201746349211, 259.0}});
}

// A plan move is -sin of the heading in x and cos in y, so 900 goes towards negative x. Headings
// of 3600 and -900 must act like 0 and 2700.
TEST(MapSurvey, HeadingsMoveAlongTheirAxis) {
    const struct {
        std::int64_t heading;
        double dx, dy; // expected direction of the move, 0 where only rounding may remain
    } cases[] = {{0, 0, 1}, {900, -1, 0}, {1800, 0, -1}, {2700, 1, 0}, {3600, 0, 1}, {-900, 1, 0}};
    for (const auto& c : cases) {
        const MapSurvey plan = planOf({{10.0, 0.0, 0.0, c.heading}});
        const Point p = plan.points.at(1);
        const auto check = [&](double value, double dir) {
            // Pi has no exact double, so the sine or cosine that should vanish leaves about 1e-16,
            // times the 10 m length. The other coordinate must come out at exactly 10.
            if (dir == 0)
                EXPECT_LT(std::abs(value), 1e-14) << c.heading;
            else
                EXPECT_EQ(value, 10.0 * dir) << c.heading;
        };
        check(p.x, c.dx);
        check(p.y, c.dy);
    }
}

TEST(MapSurvey, DepthChangeShortensTheLegAndTooMuchGivesNan) {
    // 3-4-5: a 5 m leg dropping 3 m covers 4 m in plan.
    const MapSurvey plan = planOf({{5.0, 1.0, 4.0, 0}, {2.0, 0.0, 3.0, 900}, {1.0, 0.0, 0.0, 0}});
    // The second leg changes depth by 3 m over a 2 m length, so the root is taken of 4 - 9 and
    // gives NaN. Each point builds on the one before, so the level third leg stays NaN too.
    expectPoints(plan.points, {{0.0, 0.0}, {0.0, 4.0}, {kNan, kNan}, {kNan, kNan}});
    // NaN points do not move the extremes.
    const Point min = plan.getMinPoint();
    const Point max = plan.getMaxPoint();
    EXPECT_EQ(min.x, 0.0);
    EXPECT_EQ(min.y, 0.0);
    EXPECT_EQ(max.x, 0.0);
    EXPECT_EQ(max.y, 4.0);
    expectPoints(plan.buildDisplayMap().points,
                 {{131.0, 3.0}, {131.0, 259.0}, {kNan, kNan}, {kNan, kNan}});
}

// With both extents zero there is nothing to scale by, so even finite plan points must come out as
// NaN on display.
TEST(MapSurvey, DegenerateMapsGiveNanDisplayPoints) {
    const std::vector<std::vector<Leg>> cases = {
        {},                                         // origin only
        {{0.0, 0.0, 0.0, 0}, {0.0, 1.0, 1.0, 900}}, // zero-length legs
        {{3.0, 0.0, 3.0, 450}},                     // vertical leg
    };
    for (const auto& legs : cases) {
        const MapSurvey plan = planOf(legs);
        ASSERT_EQ(plan.points.size(), legs.size() + 1);
        for (const Point& p : plan.buildDisplayMap().points) {
            EXPECT_TRUE(std::isnan(p.x));
            EXPECT_TRUE(std::isnan(p.y));
        }
    }
}

TEST(MapSurvey, LargerExtentSpansTheFrameAndTheOtherIsCentred) {
    // dx = 20 > dy = 10: x runs 3..259, y centred on 131 over half that span. Headings off the
    // y axis leave rounding residue of the order of 1e-15.
    const MapSurvey wide = planOf({{20.0, 0.0, 0.0, 2700}, {10.0, 0.0, 0.0, 0}});
    // 20 m over 256 units is 12.8 per metre, so the 10 m in y take 128, half on each side of 131:
    // 67 to 195.
    expectNear(wide.buildDisplayMap().points, {{3.0, 67.0}, {259.0, 67.0}, {259.0, 195.0}});
    // Equal extents: scale is the common extent.
    const MapSurvey square = planOf({{10.0, 0.0, 0.0, 1800}, {10.0, 0.0, 0.0, 2700}});
    expectNear(square.buildDisplayMap().points, {{3.0, 259.0}, {3.0, 3.0}, {259.0, 3.0}});
}

TEST(MapSurvey, ExtremesOfEmptyAndFilledMaps) {
    MapSurvey empty;
    // The searches start from these bounds, and with no points nothing replaces them. Minimum
    // above maximum therefore marks an empty map.
    EXPECT_EQ(empty.getMinPoint().x, 1000000.0);
    EXPECT_EQ(empty.getMinPoint().y, 1000000.0);
    EXPECT_EQ(empty.getMaxPoint().x, -1000000.0);
    EXPECT_EQ(empty.getMaxPoint().y, -1000000.0);

    MapSurvey m;
    // The coordinates are judged separately: a point with NaN in x still supplies the largest y,
    // 7, and one with NaN in y the smallest x, -3.
    m.points = {{1.0, -2.0}, {kNan, 7.0}, {-3.0, kNan}, {4.0, 5.0}};
    EXPECT_EQ(m.getMinPoint().x, -3.0);
    EXPECT_EQ(m.getMinPoint().y, -2.0);
    EXPECT_EQ(m.getMaxPoint().x, 4.0);
    EXPECT_EQ(m.getMaxPoint().y, 7.0);
}
