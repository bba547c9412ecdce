#include "trigonometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace vexo {
namespace {

constexpr double kPi = 3.141592653589793;

// The angles the plan turns by: a heading in tenths of a degree, as MapSurvey computes them.
double planAngle(long heading) {
    return static_cast<double>(heading) / 3600.0 * 2.0 * kPi;
}

// The sines and cosines of every plan angle of a 16-bit heading, as one FNV-1a digest of their
// bits. The expected digest is glibc 2.36's std::sin and std::cos over the same angles: on
// every system the plan has the coordinates it has on Linux.
TEST(Trigonometry, PlanAnglesHaveTheBitsGlibcGives) {
    std::uint64_t hash = 14695981039346656037ull;
    for (long h = -32768; h <= 32767; ++h) {
        for (const double v : {sine(-planAngle(h)), cosine(planAngle(h))}) {
            std::uint64_t bits = 0;
            std::memcpy(&bits, &v, sizeof bits);
            for (int i = 0; i < 8; ++i) {
                hash ^= (bits >> (8 * i)) & 0xff;
                hash *= 1099511628211ull;
            }
        }
    }
    EXPECT_EQ(hash, 0xe30ca4cf1545bb45ull);
}

#ifdef __GLIBC__
// The same, angle by angle, where glibc is there to ask.
TEST(Trigonometry, PlanAnglesAreGlibcsOneByOne) {
    int differing = 0;
    for (long h = -32768; h <= 32767; ++h) {
        differing += sine(-planAngle(h)) != std::sin(-planAngle(h)) ? 1 : 0;
        differing += cosine(planAngle(h)) != std::cos(planAngle(h)) ? 1 : 0;
    }
    EXPECT_EQ(differing, 0);
}
#endif

// Elsewhere the exact value rounded to the nearest double (the exact values from bc -l at 50
// digits).
TEST(Trigonometry, OtherAnglesAreRoundedFromTheExactValue) {
    const struct {
        double x, sin, cos;
    } cases[] = {
        {1.0, 0.8414709848078965, 0.5403023058681398},
        {100.0, -0.5063656411097588, 0.8623188722876839},
        {100000.0, 0.03574879797201651, -0.9993608074382124},
        {-3.5, 0.35078322768961984, -0.9364566872907963},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sine(c.x), c.sin) << c.x;
        EXPECT_EQ(cosine(c.x), c.cos) << c.x;
    }
    EXPECT_EQ(sine(0.0), 0.0);
    EXPECT_TRUE(std::signbit(sine(-0.0)));
    EXPECT_EQ(cosine(0.0), 1.0);
    for (const double bad : {NAN, INFINITY, -INFINITY}) {
        EXPECT_TRUE(std::isnan(sine(bad)));
        EXPECT_TRUE(std::isnan(cosine(bad)));
    }
}

// atan2 and hypot, for the Compass legs: the exact values (bc -l) rounded, in every quadrant.
TEST(Trigonometry, AngleAndHypotenuseAreRoundedFromTheExactValue) {
    const struct {
        double y, x, angle;
    } angles[] = {
        {5.0, 7.0, 0.6202494859828215},
        {7.0, 5.0, 0.9505468408120752},
        {5.0, -7.0, 2.5213431676069717},
        {-7.0, -5.0, -2.191045812777718},
        {1.0, 1.0, 0.7853981633974483},
        {2.0, 3.0, 0.5880026035475675},
        {0.0, 1.0, 0.0},
        {1.0, 0.0, 1.5707963267948966},
        {0.0, -1.0, 3.141592653589793},
        {-0.0, -1.0, -3.141592653589793},
    };
    for (const auto& c : angles)
        EXPECT_EQ(angle(c.y, c.x), c.angle) << c.y << ", " << c.x;
    EXPECT_TRUE(std::signbit(angle(-0.0, 1.0)));
    EXPECT_TRUE(std::isnan(angle(NAN, 1.0)));

    const struct {
        double x, y, length;
    } lengths[] = {
        {3.0, 4.0, 5.0},
        {-5.0, 12.0, 13.0},
        {20.0, -21.0, 29.0},
        {1.0, 1.0, 1.4142135623730951},
        {1e300, 1e300, 1.4142135623730952e300},
        {0.0, 0.0, 0.0},
        {0.0, -2.5, 2.5},
    };
    for (const auto& c : lengths)
        EXPECT_EQ(hypotenuse(c.x, c.y), c.length) << c.x << ", " << c.y;
    EXPECT_EQ(hypotenuse(INFINITY, NAN), INFINITY);
    EXPECT_TRUE(std::isnan(hypotenuse(NAN, 1.0)));
}

} // namespace
} // namespace vexo
