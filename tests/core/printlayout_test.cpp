/*
 * Covers the arithmetic behind printing to scale: reading the scale and paper options, choosing a
 * scale that fits one page, and splitting a larger drawing into overlapping pages.
 */
#include "printlayout.h"

#include <gtest/gtest.h>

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

TEST(PrintLayout, FitScaleIsTheSmallestRoundOneThatFits) {
    const struct {
        double w, h;
        int scale;
    } cases[] = {{19.0, 27.0, 100}, // 190 x 270 mm fits 190 x 270 at 1:100
                 {27.4, 10.0, 150}, // needs 1:144.2, rounded up to two digits
                 {0.0, 0.0, 1},     // a single station
                 {1900.0, 50.0, 10000}};
    for (const auto& c : cases) {
        const int scale = fitScale(c.w, c.h, 190.0, 270.0);
        EXPECT_EQ(scale, c.scale) << c.w << " x " << c.h;
        // Metres times 1000 over the scale is the size on paper in millimetres: 27.4 m at 1:150
        // takes 182.7 of the 190.
        EXPECT_LE(c.w * 1000.0 / scale, 190.0 + 1e-9);
        EXPECT_LE(c.h * 1000.0 / scale, 270.0 + 1e-9);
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
