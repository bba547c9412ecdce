#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexo {

enum class Paper { A4, Letter };

// Portrait width and height in millimetres.
struct PaperSize {
    double width;
    double height;
};
PaperSize paperSize(Paper paper);

// "a4" or "letter", in any case; nothing for another text.
std::optional<Paper> parsePaper(std::string_view text);

// A scale's denominator as typed ("500" for 1:500): a whole number from 1 up; nothing for
// 0, a negative number, a fraction or other text.
std::optional<int> parseScale(std::string_view text);

// The scales offered for printing, largest first.
const std::vector<int>& printScales();

// The standard scale a surveyor prints at that is the first from `denominator` on: 1:100, 200,
// 250, 500, 1000, 2000, 2500, 5000, 10000, and on by the same steps for larger caves.
int standardScale(double denominator);

// The largest standard scale (smallest denominator, 1:100 at most) at which a drawing of
// `widthMetres` by `heightMetres` fits into `areaWidthMm` by `areaHeightMm`.
int fitScale(double widthMetres, double heightMetres, double areaWidthMm, double areaHeightMm);

// One page of a drawing larger than the printable area: its place in the grid of pages and the
// part of the drawing (millimetres from the drawing's top left) it shows.
struct PageTile {
    int column;
    int row;
    double left;
    double top;
};

// The pages that cover a drawing of `width` by `height` mm with areas of `areaWidth` by
// `areaHeight` mm, neighbours sharing `overlap` mm; row by row, left to right.
std::vector<PageTile> tilePages(double width, double height, double areaWidth, double areaHeight,
                                double overlap);

// Whether the segment from `a` to `b` has a point inside the rectangle from `lo` to `hi` (any
// units, the same on both axes; borders count as inside).
bool segmentMeetsRect(double ax, double ay, double bx, double by, double loX, double loY,
                      double hiX, double hiY);

// "1:500".
std::string scaleText(int denominator);

} // namespace vexo
