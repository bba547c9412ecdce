#include "stationlabels.h"

#include "printlayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>

using namespace vexo;

namespace {

constexpr double kHeight = 10.0;
constexpr double kGap = 3.0;
constexpr Box kView{0.0, 0.0, 800.0, 600.0};

std::vector<double> widthsFor(std::size_t count) {
    std::vector<double> widths;
    for (std::size_t i = 0; i < count; ++i)
        widths.push_back(6.0 * static_cast<double>(std::to_string(i).size()));
    return widths;
}

void expectNoOverlap(const std::vector<StationLabel>& labels, const std::vector<Box>& reserved) {
    for (std::size_t a = 0; a < labels.size(); ++a) {
        for (const Box& r : reserved)
            EXPECT_FALSE(labels[a].box.overlaps(r)) << "station " << labels[a].station;
        for (std::size_t b = a + 1; b < labels.size(); ++b)
            EXPECT_FALSE(labels[a].box.overlaps(labels[b].box))
                << labels[a].station << " and " << labels[b].station;
    }
}

bool labelled(const std::vector<StationLabel>& labels, std::size_t station) {
    for (const StationLabel& l : labels)
        if (l.station == station)
            return true;
    return false;
}

// A loop of `count` stations closing on its start, `scale` drawing units per step.
std::vector<Point> loop(std::size_t count, double scale) {
    std::vector<Point> at;
    for (std::size_t i = 0; i < count; ++i) {
        const double angle = 2.0 * M_PI * static_cast<double>(i) / static_cast<double>(count - 1);
        at.push_back({400.0 + scale * std::cos(angle), 300.0 + scale * std::sin(angle)});
    }
    return at;
}

} // namespace

// Sparse stations are all labelled, beside the start mark rather than under it.
TEST(StationLabels, EveryStationWhenThereIsRoom) {
    const std::vector<Point> at{{100, 100}, {200, 100}, {300, 100}, {300, 200}};
    const std::vector<Box> start{{96, 84, 40, 12}}; // the start word above right of station 0
    const auto labels = placeStationLabels(at, widthsFor(at.size()), kHeight, kGap, start, kView);
    ASSERT_EQ(labels.size(), 4u);
    expectNoOverlap(labels, start);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(labels[i].station, i);
}

// A loop that closes on its start, drawn small and dense, then zoomed in: never an overlap,
// always the first and last, fewer labels at a regular step when crowded, all back when there
// is room.
TEST(StationLabels, CrowdedLoopThinsToARegularStepAndComesBackWhenZoomed) {
    const std::vector<Box> start{{393, 286, 40, 12}};
    const auto widths = widthsFor(200);
    std::size_t previous = 0;
    for (const double scale : {40.0, 150.0, 280.0}) {
        const auto at = loop(200, scale);
        const auto labels = placeStationLabels(at, widths, kHeight, kGap, start, kView);
        expectNoOverlap(labels, start);
        EXPECT_TRUE(labelled(labels, 0)) << scale;
        EXPECT_TRUE(labelled(labels, 199)) << scale;
        // The others are every n-th station, n one of 1, 2, 5, 10, 20, …
        std::size_t step = 0;
        for (const StationLabel& l : labels)
            if (l.station != 0 && l.station != 199) {
                step = step == 0 ? l.station : std::gcd(step, l.station);
            }
        if (step > 1) {
            std::size_t power = 1;
            while (power * 10 <= step)
                power *= 10;
            EXPECT_TRUE(step / power == 1 || step / power == 2 || step / power == 5) << step;
            EXPECT_EQ(step % power, 0u);
        }
        EXPECT_GE(labels.size(), previous) << "zooming in never loses labels";
        previous = labels.size();
    }
    EXPECT_LT(previous, 200u);
    // Zoomed in so far that a tenth of the loop fills the view: every station in it is labelled.
    const auto at = loop(200, 3000.0);
    std::vector<Point> shifted;
    for (const Point& p : at)
        shifted.push_back({p.x - 3000.0, p.y});
    const auto labels = placeStationLabels(shifted, widths, kHeight, kGap, {}, kView);
    std::size_t inView = 0;
    for (std::size_t i = 0; i < shifted.size(); ++i)
        if (shifted[i].x >= 0 && shifted[i].x <= 800 && shifted[i].y >= 0 && shifted[i].y <= 600) {
            EXPECT_TRUE(labelled(labels, i)) << i;
            ++inView;
        }
    EXPECT_GE(inView, 3u);
}

// Thousands of shots on one spot of the screen: no blot, and quickly (one pass per step).
TEST(StationLabels, FourThousandStationsInAFewPixels) {
    std::vector<Point> at;
    for (std::size_t i = 0; i < 4000; ++i)
        at.push_back(
            {400.0 + 0.01 * static_cast<double>(i % 97), 300.0 + 0.003 * static_cast<double>(i)});
    const auto labels = placeStationLabels(at, widthsFor(at.size()), kHeight, kGap, {}, kView);
    expectNoOverlap(labels, {});
    EXPECT_TRUE(labelled(labels, 0));
    EXPECT_TRUE(labelled(labels, 3999));
    EXPECT_LE(labels.size(), 6u);
}

// Stations without a position get no label; the last placed one counts as the last.
TEST(StationLabels, StationsWithoutPositionAreSkipped) {
    const std::vector<Point> at{{100, 100}, {200, 100}, {NAN, NAN}, {NAN, NAN}};
    const auto labels = placeStationLabels(at, widthsFor(4), kHeight, kGap, {}, kView);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[1].station, 1u);
    EXPECT_TRUE(
        placeStationLabels(std::vector<Point>{{NAN, NAN}}, widthsFor(1), kHeight, kGap, {}, kView)
            .empty());
}

// No label covers a survey line. A traverse of zig-zags at 45° crosses corners where the
// numbers would go; a station with lines through all four corners goes unlabelled while its
// neighbours keep theirs.
TEST(StationLabels, LabelsKeepClearOfSurveyLines) {
    const struct {
        const char* name;
        std::vector<Point> at;
        std::vector<Segment> extra; // lines beside the traverse (another survey's)
        std::size_t unlabelled;     // a station that must go without, or none (SIZE_MAX)
    } cases[] = {
        {"level line east", {{100, 300}, {160, 300}, {220, 300}, {280, 300}}, {}, SIZE_MAX},
        {"zig-zag at 45°",
         {{100, 300}, {140, 260}, {180, 300}, {220, 260}, {260, 300}, {300, 260}},
         {},
         SIZE_MAX},
        {"an X through station 2",
         {{100, 300}, {160, 300}, {220, 300}, {280, 300}, {340, 300}},
         {{{190, 270}, {250, 330}}, {{190, 330}, {250, 270}}},
         2},
    };
    for (const auto& c : cases) {
        std::vector<Segment> lines = c.extra;
        for (std::size_t i = 1; i < c.at.size(); ++i)
            lines.push_back({c.at[i - 1], c.at[i]});
        const std::vector<StationLabel> labels =
            placeStationLabels(c.at, widthsFor(c.at.size()), kHeight, kGap, {}, kView, lines);
        expectNoOverlap(labels, {});
        for (const StationLabel& l : labels)
            for (const Segment& s : lines)
                EXPECT_FALSE(segmentMeetsRect(s.a.x, s.a.y, s.b.x, s.b.y, l.box.left, l.box.top,
                                              l.box.left + l.box.width, l.box.top + l.box.height))
                    << c.name << ": station " << l.station;
        for (std::size_t i = 0; i < c.at.size(); ++i)
            EXPECT_EQ(labelled(labels, i), i != c.unlabelled) << c.name << ": station " << i;
    }
}

// Labels stand wholly inside the view: beside a station at an edge or a corner they turn
// inward, and a station just outside gets none (a cut label reads as another number).
TEST(StationLabels, LabelsStayInsideTheView) {
    const std::vector<Point> at{{2, 300}, {400, 2},   {798, 300}, {400, 598}, {798, 598},
                                {1, 1},   {400, 300}, {-5, 300},  {400, 605}, {799, 2}};
    const std::vector<StationLabel> labels =
        placeStationLabels(at, widthsFor(at.size()), kHeight, kGap, {}, kView);
    expectNoOverlap(labels, {});
    for (const StationLabel& l : labels) {
        EXPECT_GE(l.box.left, kView.left) << l.station;
        EXPECT_GE(l.box.top, kView.top) << l.station;
        EXPECT_LE(l.box.left + l.box.width, kView.left + kView.width) << l.station;
        EXPECT_LE(l.box.top + l.box.height, kView.top + kView.height) << l.station;
    }
    for (const std::size_t inside : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 9u})
        EXPECT_TRUE(labelled(labels, inside)) << inside;
    EXPECT_FALSE(labelled(labels, 7u));
    EXPECT_FALSE(labelled(labels, 8u));
}
