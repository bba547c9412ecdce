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

// A survey line in drawing units, which a label must not cover.
struct Segment {
    Point a;
    Point b;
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
// are. Every label stands wholly inside `view`; stations outside it are neither labelled nor
// counted. No label crosses one of
// `lines`: a station whose every side is crossed by one or covers a reserved box goes
// unlabelled without thinning the rest (the first and the last then stand where they overlap
// only a line).
std::vector<StationLabel> placeStationLabels(std::span<const Point> at,
                                             std::span<const double> widths, double height,
                                             double gap, std::span<const Box> reserved,
                                             const Box& view, std::span<const Segment> lines = {});

} // namespace vexo
