#include "maplayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

using namespace vexo;

namespace {

// The mantissa of a 1-2-5 value: 1, 2 or 5.
double mantissa(double value) {
    return value / std::pow(10.0, std::floor(std::log10(value) + 1e-12));
}

} // namespace

// Over widths from centimetres to kilometres the bar is a round length between a fifth and a
// half of the view.
TEST(MapLayout, ScaleBarIsRoundAndAFifthToAHalfOfTheView) {
    for (double width = 0.013; width < 5e4; width *= 1.37) {
        const double bar = scaleBar(width);
        EXPECT_GE(bar, width / 5.0) << width;
        EXPECT_LE(bar, width / 2.0) << width;
        const double m = mantissa(bar);
        EXPECT_TRUE(std::fabs(m - 1.0) < 1e-9 || std::fabs(m - 2.0) < 1e-9 ||
                    std::fabs(m - 5.0) < 1e-9)
            << bar;
    }
    EXPECT_EQ(scaleBar(0.0), 0.0);
    EXPECT_EQ(scaleBar(-4.0), 0.0);
}

TEST(MapLayout, MetresAreWrittenWithoutExponentOrTrailingZeros) {
    const struct {
        double metres;
        const char* text;
    } cases[] = {{0.5, "0.5 m"},     {0.02, "0.02 m"}, {1.0, "1 m"}, {20.0, "20 m"},
                 {1e6, "1000000 m"}, {-5.0, "-5 m"},   {0.0, "0 m"}, {-0.2, "-0.2 m"}};
    for (const auto& c : cases)
        EXPECT_EQ(metresText(c.metres), c.text) << c.metres;
}

// Axis labels carry the decimals their step needs, so that no two ticks read alike (whole
// metres wrote "3 m, 4 m, 4 m" for half-metre ticks), and every label reads back as its tick.
TEST(MapLayout, TickLabelsNeverRepeat) {
    const struct {
        double lo, hi;
        int maxTicks;
    } cases[] = {{3.0, 5.0, 5},  {0.0, 10.0, 21}, {9.6, 10.4, 9},  {-2.0, 1.0, 7},
                 {0.0, 1.0, 11}, {0.0, 0.1, 11},  {0.0, 800.0, 5}, {-0.3, 0.3, 7}};
    for (const auto& c : cases) {
        const std::vector<double> ticks = axisTicks(c.lo, c.hi, c.maxTicks);
        ASSERT_GE(ticks.size(), 2u) << c.lo << " to " << c.hi;
        const double step = ticks[1] - ticks[0];
        std::set<std::string> seen;
        for (const double t : ticks) {
            const std::string text = tickText(t, step);
            EXPECT_TRUE(seen.insert(text).second) << text << " twice, " << c.lo << " to " << c.hi;
            EXPECT_NEAR(std::stod(text), t, step * 1e-6) << text;
            EXPECT_TRUE(text.ends_with(" m")) << text;
        }
    }
    const struct {
        double metres, step;
        const char* text;
    } texts[] = {{3.5, 0.5, "3.5 m"},    {4.0, 0.5, "4.0 m"},    {10.0, 10.0, "10 m"},
                 {0.25, 0.05, "0.25 m"}, {-1e-17, 0.2, "0.0 m"}, {100.0, 20.0, "100 m"}};
    for (const auto& t : texts)
        EXPECT_EQ(tickText(t.metres, t.step), t.text);
}

// Out to half the fit, in to one millimetre per centimetre; a section smaller than that still
// fits.
TEST(MapLayout, ZoomStaysBetweenHalfTheFitAndOneMillimetrePerCentimetre) {
    const ZoomLimits wide = zoomLimits(2.0, 4.0); // 4 px/mm: 1 cm of cave is 4 px
    EXPECT_EQ(wide.min, 1.0);
    EXPECT_EQ(wide.max, 400.0);
    EXPECT_EQ(clampZoom(1e9, wide), 400.0);
    EXPECT_EQ(clampZoom(0.1, wide), 1.0);
    EXPECT_EQ(clampZoom(50.0, wide), 50.0);
    const ZoomLimits tiny = zoomLimits(900.0, 4.0);
    EXPECT_EQ(tiny.min, 450.0);
    EXPECT_EQ(tiny.max, 900.0);
}

TEST(MapLayout, AxisTicksAreRoundStepsInsideTheRange) {
    const struct {
        double lo, hi;
        int max;
    } cases[] = {{0.0, 14.0, 6}, {-3.2, 47.9, 5}, {1.0, 1.08, 5}, {0.0, 1234.0, 8}, {5.0, 6.0, 2}};
    for (const auto& c : cases) {
        const auto ticks = axisTicks(c.lo, c.hi, c.max);
        ASSERT_GE(ticks.size(), 2u) << c.lo << ".." << c.hi;
        EXPECT_LE(ticks.size(), static_cast<std::size_t>(c.max));
        const double step = ticks[1] - ticks[0];
        const double m = mantissa(step);
        EXPECT_TRUE(std::fabs(m - 1.0) < 1e-6 || std::fabs(m - 2.0) < 1e-6 ||
                    std::fabs(m - 5.0) < 1e-6)
            << step;
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            EXPECT_GE(ticks[i], c.lo - 1e-9);
            EXPECT_LE(ticks[i], c.hi + 1e-9);
            EXPECT_NEAR(std::remainder(ticks[i], step), 0.0, step * 1e-6);
            if (i > 0) {
                EXPECT_NEAR(ticks[i] - ticks[i - 1], step, step * 1e-6);
            }
        }
    }
    EXPECT_TRUE(axisTicks(3.0, 3.0, 5).empty());
    EXPECT_TRUE(axisTicks(3.0, NAN, 5).empty());
    // A span around one round value still gets two ticks (a depth axis had a single label),
    // a finer step than the room would allow.
    const struct {
        double lo, hi;
        int max;
        double step;
    } between[] = {{9.6, 10.4, 4, 0.2}, {9.5, 10.5, 2, 0.5}, {19.0, 21.0, 2, 1.0}};
    for (const auto& c : between) {
        const auto ticks = axisTicks(c.lo, c.hi, c.max);
        ASSERT_GE(ticks.size(), 2u) << c.lo << ".." << c.hi;
        EXPECT_NEAR(ticks[1] - ticks[0], c.step, 1e-9) << c.lo << ".." << c.hi;
    }
}

// A profile is drawn true to scale unless it would be a line; then the stretch is a round
// factor that makes it readable, and both axes still fit.
TEST(MapLayout, ProfileIsExaggeratedOnlyWhenFlat) {
    const struct {
        double distance, depth;
        double exaggeration;
    } cases[] = {
        {100.0, 40.0, 1.0},   // a steep cave as it is
        {100.0, 0.0, 1.0},    // perfectly level: nothing to stretch
        {0.0, 30.0, 1.0},     // a shaft
        {100.0, 2.0, 5.0},    // 2 m over 100 m: 8 px at true scale, stretched to 40 px
        {100.0, 0.08, 100.0}, // gauge noise: at most a hundredfold, stated
    };
    for (const auto& c : cases) {
        const ProfileScale s = profileScale(c.distance, c.depth, 400.0, 200.0, 20.0);
        EXPECT_EQ(s.exaggeration, c.exaggeration) << c.distance << " " << c.depth;
        EXPECT_LE(c.distance * s.pixelsPerMetre, 400.0 + 1e-9);
        EXPECT_LE(c.depth * s.exaggeration * s.pixelsPerMetre, 200.0 + 1e-9);
        if (c.exaggeration > 1.0 && c.exaggeration < 100.0) {
            EXPECT_GE(c.depth * s.exaggeration * s.pixelsPerMetre, 20.0);
        }
    }
}
