// What the map surfaces share: marks that step aside from lines and reserved boxes, grid
// coordinates, the north arrow's words.

#include "mapdrawing.h"
#include "printlayout.h"
#include "style.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace vexo;

// A page mark wanted at the middle of an edge moves along it, nearest first, until no survey
// line and no grid coordinate is under it; with nowhere free it stays where it was wanted.
TEST(MapDrawing, ClearSpotStepsAsideFromLinesAndBoxes) {
    const QRectF wanted(100, 0, 40, 10);
    const QPointF step(30, 0);
    const struct {
        const char* name;
        std::vector<Segment> lines;
        std::vector<Box> reserved;
        double left; // where the mark ends up
    } cases[] = {
        {"free", {}, {}, 100},
        {"a line through it", {{{120, -50}, {120, 50}}}, {}, 130},
        {"lines on both near sides", {{{120, -50}, {120, 50}}, {{150, -50}, {150, 50}}}, {}, 70},
        {"a coordinate there", {}, {{95, 2, 20, 6}}, 130},
        {"a line, then a coordinate",
         {{{120, -50}, {120, 50}}},
         {{135, 0, 10, 10}, {65, 0, 10, 10}},
         160},
        {"a line beside it only", {{{90, -50}, {90, 50}}}, {}, 100},
        {"nowhere free", {{{-1000, 5}, {1000, 5}}}, {}, 100},
    };
    for (const auto& c : cases) {
        const QRectF spot = clearSpot(wanted, step, 4, c.lines, c.reserved);
        EXPECT_EQ(spot.left(), c.left) << c.name;
        EXPECT_EQ(spot.top(), wanted.top()) << c.name;
        EXPECT_EQ(spot.size(), wanted.size()) << c.name;
    }
}

TEST(MapDrawing, GridCoordinatesAndNorth) {
    const struct {
        double metres, step;
        bool east;
        const char* text;
    } cases[] = {{20, 10, true, "20 m E"},   {-30, 10, true, "30 m W"},
                 {0, 10, true, "0 m"},       {40, 10, false, "40 m N"},
                 {-5, 5, false, "5 m S"},    {2.5, 0.5, true, "2.5 m E"},
                 {-1e-13, 10, false, "0 m"}, {100, 100, false, "100 m N"}};
    for (const auto& c : cases)
        EXPECT_EQ(gridCoordinate(c.metres, c.step, c.east), c.text) << c.metres;
    EXPECT_EQ(northText(std::nullopt), "magnetic north");
    EXPECT_EQ(northText(2.5), "true north (declination 2.5°)");
    EXPECT_EQ(northText(-11.25), "true north (declination -11.3°)");
    EXPECT_EQ(northText(0.0), "true north (declination 0.0°)");
}

// A coordinate is written only where it fits inside the drawing's area: one whose line is near
// the right edge would be cut off there ("10" of "10 m E").
TEST(MapDrawing, GridCoordinatesStandWhollyInsideTheArea) {
    test::Canvas canvas({300, 200});
    const QRectF area(10, 10, 280, 180);
    for (const double originX : {285.0, 289.0, 250.0, 11.0}) {
        QPainter painter(&canvas.image);
        const MapTransform transform{2.0, QPointF(originX, 100.0)};
        const std::vector<Box> boxes = paintGrid(painter, transform, area, canvas.style, 10.0);
        EXPECT_FALSE(boxes.empty()) << originX;
        for (const Box& b : boxes) {
            EXPECT_GE(b.left, area.left()) << originX;
            EXPECT_LE(b.left + b.width, area.right()) << originX << " at " << b.left;
            EXPECT_GE(b.top, area.top()) << originX;
            EXPECT_LE(b.top + b.height, area.bottom()) << originX;
        }
    }
}
