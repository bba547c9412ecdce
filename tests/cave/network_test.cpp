#include "network.h"

#include <gtest/gtest.h>

namespace vexo::cave {
namespace {

struct DisplacementCase {
    double tape, heading, fromDepth, toDepth;
    bool vertical;
    Position expected;
};

TEST(Network, ALegIsLaidAlongItsHeadingWithTheGaugeDepths) {
    const DisplacementCase cases[] = {
        {10.0, 0.0, 5.0, 5.0, false, {0.0, 10.0, 0.0}},
        {10.0, 90.0, 5.0, 5.0, false, {10.0, 0.0, 0.0}},
        {5.0, 180.0, 0.0, 3.0, false, {0.0, -4.0, 3.0}},
        {4.0, 270.0, 10.0, 6.0, true, {0.0, 0.0, -4.0}},
    };
    for (const auto& c : cases) {
        NetworkLeg leg{"A.0", "A.1", "A", 0, c.tape, c.heading, c.fromDepth, c.toDepth, c.vertical};
        const Position d = displacement(leg);
        EXPECT_NEAR(d.east, c.expected.east, 1e-12) << c.heading;
        EXPECT_NEAR(d.north, c.expected.north, 1e-12) << c.heading;
        EXPECT_DOUBLE_EQ(d.depth, c.expected.depth) << c.heading;
    }
}

} // namespace
} // namespace vexo::cave
