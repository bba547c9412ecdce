#include "stationlabels.h"

#include "printlayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace vexo {

bool Box::overlaps(const Box& other) const {
    // Strict comparisons let boxes touch: one spanning 0 to 10 does not overlap one that starts at
    // 10.
    return left < other.left + other.width && other.left < left + width &&
           top < other.top + other.height && other.top < top + height;
}

namespace {

bool placed(const Point& p) {
    return !std::isnan(p.x) && !std::isnan(p.y);
}

// The boxes placed so far, hashed by grid cell so that a test looks at its neighbours only.
class Occupied {
public:
    explicit Occupied(double cell)
        : m_cell(cell) {}

    // A box lying in several cells may be tested more than once, and two cells that share a key
    // only add tests; the result depends on overlaps alone.
    bool isFree(const Box& box) const {
        bool free = true;
        forCells(box, [&](std::int64_t key) {
            const auto found = m_cells.find(key);
            if (found == m_cells.end())
                return;
            for (const std::size_t i : found->second)
                if (m_boxes[i].overlaps(box))
                    free = false;
        });
        return free;
    }

    void add(const Box& box) {
        m_boxes.push_back(box);
        // Cells store indices, which stay valid when the vector of boxes grows and moves.
        forCells(box, [&](std::int64_t key) { m_cells[key].push_back(m_boxes.size() - 1); });
    }

private:
    // Visits each cell the box touches, both ends included, so two overlapping boxes share at
    // least one cell. With cells of 20, a box from 15 to 25 lies in cells 0 and 1. Rounding down
    // keeps -5 in cell -1 instead of merging it with cell 0.
    template <typename F> void forCells(const Box& box, F f) const {
        const auto cell = [&](double v) {
            return static_cast<std::int64_t>(std::floor(v / m_cell));
        };
        for (std::int64_t x = cell(box.left); x <= cell(box.left + box.width); ++x)
            for (std::int64_t y = cell(box.top); y <= cell(box.top + box.height); ++y)
                f(x * 1000003 + y);
    }

    double m_cell;
    std::vector<Box> m_boxes;
    std::unordered_map<std::int64_t, std::vector<std::size_t>> m_cells;
};

// The survey lines near the view, hashed by grid cell like the boxes.
class Lines {
public:
    Lines(std::span<const Segment> lines, const Box& near, double cell)
        : m_cell(cell) {
        const double right = near.left + near.width;
        const double bottom = near.top + near.height;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const Segment& s = lines[i];
            if (!placed(s.a) || !placed(s.b) ||
                !segmentMeetsRect(s.a.x, s.a.y, s.b.x, s.b.y, near.left, near.top, right, bottom))
                continue;
            m_lines.push_back(s);
            // Only the cells the line passes, within the view: a long leg at a close zoom
            // spans few of them.
            const auto lo = [&](double a, double b, double edge) {
                return std::max(std::min(a, b), edge);
            };
            const auto hi = [&](double a, double b, double edge) {
                return std::min(std::max(a, b), edge);
            };
            const std::int64_t x0 = index(lo(s.a.x, s.b.x, near.left));
            const std::int64_t x1 = index(hi(s.a.x, s.b.x, right));
            const std::int64_t y0 = index(lo(s.a.y, s.b.y, near.top));
            const std::int64_t y1 = index(hi(s.a.y, s.b.y, bottom));
            for (std::int64_t x = x0; x <= x1; ++x)
                for (std::int64_t y = y0; y <= y1; ++y)
                    if (segmentMeetsRect(s.a.x, s.a.y, s.b.x, s.b.y, x * m_cell, y * m_cell,
                                         (x + 1) * m_cell, (y + 1) * m_cell))
                        m_cells[x * 1000003 + y].push_back(m_lines.size() - 1);
        }
    }

    bool cross(const Box& box) const {
        for (std::int64_t x = index(box.left); x <= index(box.left + box.width); ++x)
            for (std::int64_t y = index(box.top); y <= index(box.top + box.height); ++y) {
                const auto found = m_cells.find(x * 1000003 + y);
                if (found == m_cells.end())
                    continue;
                // A cell this full is a tangle of lines: no label reads there, and testing
                // each line would cost a repaint of a whole cave its frame.
                if (found->second.size() > kTangle)
                    return true;
                for (const std::size_t i : found->second) {
                    const Segment& s = m_lines[i];
                    if (segmentMeetsRect(s.a.x, s.a.y, s.b.x, s.b.y, box.left, box.top,
                                         box.left + box.width, box.top + box.height))
                        return true;
                }
            }
        return false;
    }

private:
    static constexpr std::size_t kTangle = 24;

    std::int64_t index(double v) const { return static_cast<std::int64_t>(std::floor(v / m_cell)); }

    double m_cell;
    std::vector<Segment> m_lines;
    std::unordered_map<std::int64_t, std::vector<std::size_t>> m_cells;
};

// Above right first, as a station number is usually written, then the other corners.
std::array<Box, 4> corners(const Point& p, double width, double height, double gap) {
    return {Box{p.x + gap, p.y - gap - height, width, height},
            Box{p.x + gap, p.y + gap, width, height},
            Box{p.x - gap - width, p.y - gap - height, width, height},
            Box{p.x - gap - width, p.y + gap, width, height}};
}

// 1, 2, 5, 10, 20, 50, …
std::size_t nextStep(std::size_t step) {
    std::size_t power = 1;
    while (power * 10 <= step)
        power *= 10;
    // A leading 2 becomes 5 (20 to 50), while a leading 1 or 5 doubles (50 to 100).
    return step / power == 2 ? step / 2 * 5 : step * 2;
}

} // namespace

std::vector<StationLabel> placeStationLabels(std::span<const Point> at,
                                             std::span<const double> widths, double height,
                                             double gap, std::span<const Box> reserved,
                                             const Box& view, std::span<const Segment> lines) {
    std::vector<StationLabel> labels;
    const std::size_t count = std::min(at.size(), widths.size());
    std::size_t first = count;
    std::size_t last = count;
    double widest = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!placed(at[i]))
            continue;
        first = std::min(first, i);
        last = i;
        widest = std::max(widest, widths[i]);
    }
    if (first == count)
        return labels;
    const Box near{view.left - widest - gap, view.top - height - gap,
                   view.width + 2 * (widest + gap), view.height + 2 * (height + gap)};
    const auto inView = [&](std::size_t i) {
        return at[i].x >= near.left && at[i].x <= near.left + near.width && at[i].y >= near.top &&
               at[i].y <= near.top + near.height;
    };

    // A label stands wholly in the view: one cut by its edge (or by a page's) reads as another
    // number.
    const auto within = [&](const Box& b) {
        return b.left >= view.left && b.top >= view.top &&
               b.left + b.width <= view.left + view.width &&
               b.top + b.height <= view.top + view.height;
    };
    const double cell = std::max({widest, height, 1.0}) + gap;
    const Lines crossing(lines, near, cell);
    Occupied fixed(cell);
    for (const Box& box : reserved)
        fixed.add(box);
    for (std::size_t step = 1;; step = nextStep(step)) {
        Occupied occupied(cell);
        for (const Box& box : reserved)
            occupied.add(box);
        labels.clear();
        // The first and the last station are labelled at any step: beside the station if a
        // side is free, else further down so that they still overlap nothing.
        for (const std::size_t i : {first, last}) {
            if (i == last && last == first && !labels.empty())
                break;
            bool done = false;
            for (const bool clearOfLines : {true, false})
                for (int shift = 0; !done && shift < 8; ++shift)
                    for (Box box : corners(at[i], widths[i], height, gap)) {
                        box.top += shift * height;
                        if (within(box) && occupied.isFree(box) &&
                            !(clearOfLines && crossing.cross(box))) {
                            occupied.add(box);
                            labels.push_back({i, box});
                            done = true;
                            break;
                        }
                    }
        }
        bool allPlaced = true;
        for (std::size_t i = 0; i < count && allPlaced; i += step) {
            if (i == first || i == last || !placed(at[i]) || !inView(i))
                continue;
            bool besideLines = false;
            allPlaced = false;
            for (const Box& box : corners(at[i], widths[i], height, gap)) {
                if (!within(box) || crossing.cross(box) || !fixed.isFree(box))
                    continue;
                besideLines = true;
                if (occupied.isFree(box)) {
                    occupied.add(box);
                    labels.push_back({i, box});
                    allPlaced = true;
                    break;
                }
            }
            // Lines or reserved boxes on every side: no room for this one at any step.
            if (!besideLines)
                allPlaced = true;
        }
        if (allPlaced || step >= count) {
            std::sort(
                labels.begin(), labels.end(),
                [](const StationLabel& a, const StationLabel& b) { return a.station < b.station; });
            return labels;
        }
    }
}

} // namespace vexo
