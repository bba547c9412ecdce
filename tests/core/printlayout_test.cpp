#include "printlayout.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vexo;

TEST(PrintLayout, ScaleAndPaperAreParsedStrictly) {
    EXPECT_EQ(parseScale("500"), 500);
    EXPECT_EQ(parseScale("1"), 1);
    // The whole text must be a positive integer that fits an int, so a trailing space, a ratio or
    // eleven digits yield no value.
    for (const char* bad : {"0", "-200", "abc", "", "2.5", "500 ", "1:500", "99999999999"})
        EXPECT_EQ(parseScale(bad), std::nullopt) << bad;
    EXPECT_EQ(parsePaper("a4"), Paper::A4);
    EXPECT_EQ(parsePaper("Letter"), Paper::Letter);
    EXPECT_EQ(parsePaper("a3"), std::nullopt);
    EXPECT_EQ(parsePaper(""), std::nullopt);
    EXPECT_EQ(scaleText(250), "1:250");
}

// Fit to page takes the next standard scale, never an odd one such as 1:290 or 1:150.
TEST(PrintLayout, FitScaleIsTheNextStandardScale) {
    const struct {
        double w, h;
        int scale;
    } cases[] = {{19.0, 27.0, 100},     // 190 x 270 mm fits 190 x 270 at 1:100
                 {27.4, 10.0, 200},     // needs 1:144.2
                 {55.1, 20.0, 500},     // needs 1:290
                 {38.0, 67.5, 250},     // needs exactly 1:250
                 {0.0, 0.0, 100},       // a single station
                 {1.0, 0.5, 100},       // a small one is not blown up
                 {200.0, 10.0, 2000},   // needs 1:1052.6
                 {450.0, 10.0, 2500},   // needs 1:2368
                 {1900.0, 50.0, 10000}, // needs exactly 1:10000
                 {4000.0, 50.0, 25000}};
    for (const auto& c : cases) {
        const int scale = fitScale(c.w, c.h, 190.0, 270.0);
        EXPECT_EQ(scale, c.scale) << c.w << " x " << c.h;
        EXPECT_LE(c.w * 1000.0 / scale, 190.0 + 1e-9);
        EXPECT_LE(c.h * 1000.0 / scale, 270.0 + 1e-9);
        EXPECT_EQ(standardScale(scale), scale);
    }
    for (const int scale : printScales())
        EXPECT_EQ(standardScale(scale), scale);
    EXPECT_EQ(standardScale(10001), 20000);
    EXPECT_EQ(standardScale(std::nan("")), 100);
}

// A segment meets a rectangle when any of its points lies inside: crossing it, ending in it,
// touching its border; not when it passes beside it or would only if it were longer.
TEST(PrintLayout, SegmentMeetsRect) {
    const struct {
        double ax, ay, bx, by;
        bool meets;
    } cases[] = {{-5, 5, 15, 5, true},   // straight across
                 {5, 5, 6, 6, true},     // wholly inside
                 {-5, -5, 5, 5, true},   // ends inside
                 {-5, 10, 5, 20, false}, // beside, above
                 {-5, 5, -1, 5, false},  // short of it on its own line
                 {-2, 1, 1, -2, false},  // passes the corner outside
                 {-1, 10, 11, 10, true}, // along the border
                 {10, 10, 20, 30, true}, // from the corner out
                 {3, 3, 3, 3, true},     // a point inside
                 {30, 3, 30, 3, false}}; // a point outside
    for (const auto& c : cases) {
        EXPECT_EQ(segmentMeetsRect(c.ax, c.ay, c.bx, c.by, 0, 0, 10, 10), c.meets)
            << c.ax << "," << c.ay << " " << c.bx << "," << c.by;
        EXPECT_EQ(segmentMeetsRect(c.bx, c.by, c.ax, c.ay, 0, 0, 10, 10), c.meets);
    }
}

// Pages overlap by the margin given and together cover the drawing, no page more than needed.
TEST(PrintLayout, PagesCoverTheDrawingWithOverlap) {
    const struct {
        double w, h;
        int columns, rows;
    } cases[] = {{100.0, 100.0, 1, 1},
                 {190.0, 270.0, 1, 1},
                 {191.0, 100.0, 2, 1},
                 {350.0, 530.0, 2, 2},
                 {600.0, 100.0, 4, 1}};
    for (const auto& c : cases) {
        // Each further page adds 190 - 10 = 180 mm of width. A 600 mm drawing needs four, as three
        // reach only 550.
        const auto tiles = tilePages(c.w, c.h, 190.0, 270.0, 10.0);
        ASSERT_EQ(tiles.size(), static_cast<std::size_t>(c.columns * c.rows)) << c.w;
        const PageTile& lastTile = tiles.back();
        EXPECT_EQ(lastTile.column, c.columns - 1);
        EXPECT_EQ(lastTile.row, c.rows - 1);
        EXPECT_GE(lastTile.left + 190.0, c.w);
        EXPECT_GE(lastTile.top + 270.0, c.h);
        if (c.columns > 1) {
            EXPECT_DOUBLE_EQ(tiles[0].left + 190.0 - tiles[1].left, 10.0);
            // The last page but one of the first row must fall short of the edge, or a column
            // would be superfluous. The index relies on tiles listed row by row.
            EXPECT_LT(tiles[static_cast<std::size_t>(c.columns) - 2].left + 190.0, c.w);
        }
    }
}
