#include "traversecompare.h"

#include "networkbuilder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexo::cave {
namespace {

using namespace testing;

// IN north 10, east 12, north 8, east 15; OUT back along it, its second leg 10 m too long and
// its gauge reading 0.5 m deeper until that leg's end.
Network pair() {
    Network n;
    addSurvey(n, "IN", {level(10, 0, 5), level(12, 90, 5), level(8, 0, 5), level(15, 90, 5)});
    addSurvey(n, "OUT",
              {level(15, 270, 5.5), {18, 180, 5.5, 5.0}, level(12, 270, 5), level(10, 180, 5)});
    addTie(n, "OUT.0", "IN.4");
    addTie(n, "OUT.4", "IN.0");
    addAnchor(n, "IN.0");
    return n;
}

TEST(TraverseCompare, ThePairPartsWhereTheLongReadingIs) {
    const auto c = compareTraverses(pair(), "IN", "OUT", {});
    ASSERT_TRUE(c);
    ASSERT_EQ(c->stations.size(), 5u);
    // Laid back from IN.0, OUT's stations stand where IN's do up to OUT.2 / IN.2; from there
    // on OUT's long leg puts it south of IN by its horizontal length less IN's 8 m.
    const double apart = std::sqrt(18.0 * 18.0 - 0.5 * 0.5) - 8.0;
    const struct {
        const char* in;
        const char* out;
        double horizontal, vertical;
    } expected[] = {{"IN.0", "OUT.4", 0, 0},
                    {"IN.1", "OUT.3", 0, 0},
                    {"IN.2", "OUT.2", 0, 0},
                    {"IN.3", "OUT.1", apart, 0.5},
                    {"IN.4", "OUT.0", apart, 0.5}};
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(c->stations[k].in, expected[k].in);
        EXPECT_EQ(c->stations[k].out, expected[k].out);
        EXPECT_NEAR(c->stations[k].horizontal, expected[k].horizontal, 1e-9) << k;
        EXPECT_NEAR(c->stations[k].vertical, expected[k].vertical, 1e-9) << k;
    }
    ASSERT_TRUE(c->partsAt);
    EXPECT_EQ(*c->partsAt, 2u);
}

TEST(TraverseCompare, TheInstrumentsClosingShotsAreNotStationsOfTheLine) {
    Network n;
    addSurvey(n, "IN", {level(10, 0, 5), level(12, 90, 5), level(0, 0, 5)});
    addSurvey(n, "OUT", {level(12, 270, 5), level(20, 180, 5), level(0, 0, 5)});
    const auto c = compareTraverses(n, "IN", "OUT", {});
    ASSERT_TRUE(c);
    ASSERT_EQ(c->stations.size(), 3u);
    EXPECT_EQ(c->stations[0].out, "OUT.2");
    EXPECT_NEAR(c->stations[1].horizontal, 10.0, 1e-9);
    ASSERT_TRUE(c->partsAt);
    EXPECT_EQ(*c->partsAt, 0u);
}

TEST(TraverseCompare, TraversesThatAgreeWithinTheirErrorsDoNotPart) {
    Network n;
    addSurvey(n, "IN", {level(10, 0), level(12, 90)});
    addSurvey(n, "OUT", {level(12.1, 270), level(9.95, 180)});
    const auto c = compareTraverses(n, "IN", "OUT", {});
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->partsAt);
    EXPECT_NEAR(c->stations[2].horizontal, std::hypot(0.1, 0.05), 1e-9);
}

TEST(TraverseCompare, OnlyTraversesOfAsManyLegsAllPresentCompare) {
    Network n = pair();
    EXPECT_FALSE(compareTraverses(n, "IN", "NONE", {}));
    Network shorter = n;
    shorter.legs.pop_back();
    EXPECT_FALSE(compareTraverses(shorter, "IN", "OUT", {}));
    Network excluded = n;
    excluded.legs.erase(excluded.legs.begin() + 5); // OUT.1–2 left out
    EXPECT_FALSE(compareTraverses(excluded, "IN", "OUT", {}));
}

} // namespace
} // namespace vexo::cave
