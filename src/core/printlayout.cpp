/*
 * Works out how a drawing goes onto paper: the paper's size, the scale denominator that fits, and
 * the grid of overlapping pages when one page is too small. The functions share no state, and
 * lengths on paper are millimetres while the drawing's own size is in metres.
 */
#include "printlayout.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vexo {

PaperSize paperSize(Paper paper) {
    return paper == Paper::A4 ? PaperSize{210.0, 297.0} : PaperSize{215.9, 279.4};
}

std::optional<Paper> parsePaper(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    if (lower == "a4")
        return Paper::A4;
    if (lower == "letter")
        return Paper::Letter;
    return std::nullopt;
}

std::optional<int> parseScale(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check rejects trailing text such as "500x", and the error check rejects a number too
    // large for int.
    if (error != std::errc() || end != text.data() + text.size() || value < 1)
        return std::nullopt;
    return value;
}

const std::vector<int>& printScales() {
    static const std::vector<int> scales{100, 200, 250, 500, 1000};
    return scales;
}

int fitScale(double widthMetres, double heightMetres, double areaWidthMm, double areaHeightMm) {
    const double needed =
        std::max({widthMetres * 1000.0 / areaWidthMm, heightMetres * 1000.0 / areaHeightMm, 1.0});
    // An infinite result, as from a zero-sized area, has no usable logarithm, so the scale falls
    // back to 1.
    if (!std::isfinite(needed))
        return 1;
    // The unit keeps two significant digits: 100 m on 190 mm needs 526.3, the unit is 10, and
    // 52.63 rounds up to 53, giving 530. Subtracting 1e-9 stops rounding noise from pushing an
    // exact fit up a step.
    const double unit = std::pow(10.0, std::max(0.0, std::floor(std::log10(needed)) - 1.0));
    return static_cast<int>(std::ceil(needed / unit - 1e-9) * unit);
}

std::vector<PageTile> tilePages(double width, double height, double areaWidth, double areaHeight,
                                double overlap) {
    const auto count = [overlap](double length, double area) {
        // An area no wider than the overlap would make the divisor below zero or negative, so it
        // yields one page.
        if (length <= area || area <= overlap)
            return 1;
        // Each page after the first adds area minus overlap: 500 mm on 190 mm areas sharing 10 mm
        // is 490 / 180 = 2.72, so 3 pages.
        return static_cast<int>(std::ceil((length - overlap) / (area - overlap) - 1e-9));
    };
    const int columns = count(width, areaWidth);
    const int rows = count(height, areaHeight);
    std::vector<PageTile> tiles;
    tiles.reserve(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            tiles.push_back(
                {column, row, column * (areaWidth - overlap), row * (areaHeight - overlap)});
    return tiles;
}

std::string scaleText(int denominator) {
    return "1:" + std::to_string(denominator);
}

} // namespace vexo
