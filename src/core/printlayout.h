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

// The smallest round denominator (two significant digits, at least 1) at which a drawing of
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

// "1:500".
std::string scaleText(int denominator);

} // namespace vexo
