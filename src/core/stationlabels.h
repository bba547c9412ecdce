#pragma once

#include "mapsurvey.h"

#include <cstddef>
#include <span>
#include <vector>

namespace vexo {

// A rectangle in drawing units, y growing downward.
struct Box {
    double left;
    double top;
    double width;
    double height;

    bool overlaps(const Box& other) const;
};

struct StationLabel {
    std::size_t station;
    Box box;
};

// Where station numbers are written so that no two overlap and none covers a `reserved` box
// (the start mark). `at` holds each station's drawn position (NaN where it has none) and
// `widths` each label's width; all labels are `height` high and stand `gap` away from their
// station, beside it on whichever side is free. Where they cannot all stand, every 2nd, 5th,
// 10th, 20th … station is labelled instead; the first and the last placed stations always
// are. Labels far outside `view` are neither placed nor counted.
std::vector<StationLabel> placeStationLabels(std::span<const Point> at,
                                             std::span<const double> widths, double height,
                                             double gap, std::span<const Box> reserved,
                                             const Box& view);

} // namespace vexo
