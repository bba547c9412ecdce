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
    static const std::vector<int> scales{100, 200, 250, 500, 1000, 2000, 2500, 5000, 10000};
    return scales;
}

int standardScale(double denominator) {
    constexpr int kSteps[] = {100, 200, 250, 500};
    if (!(denominator > kSteps[0]))
        return kSteps[0];
    for (double power = 1.0; power < 1e7; power *= 10.0)
        for (const int step : kSteps)
            if (step * power >= denominator - 1e-9)
                return static_cast<int>(step * power);
    return static_cast<int>(5e8);
}

int fitScale(double widthMetres, double heightMetres, double areaWidthMm, double areaHeightMm) {
    return standardScale(
        std::max(widthMetres * 1000.0 / areaWidthMm, heightMetres * 1000.0 / areaHeightMm));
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

bool segmentMeetsRect(double ax, double ay, double bx, double by, double loX, double loY,
                      double hiX, double hiY) {
    // Liang–Barsky: clip the segment's parameter range to each slab in turn.
    double t0 = 0.0;
    double t1 = 1.0;
    const auto clip = [&](double p, double q) {
        if (p == 0.0)
            return q >= 0.0;
        const double r = q / p;
        if (p < 0.0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        return t0 <= t1;
    };
    const double dx = bx - ax;
    const double dy = by - ay;
    return clip(-dx, ax - loX) && clip(dx, hiX - ax) && clip(-dy, ay - loY) && clip(dy, hiY - ay);
}

std::string scaleText(int denominator) {
    return "1:" + std::to_string(denominator);
}

} // namespace vexo
