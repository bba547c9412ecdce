/*
 * Chooses label positions greedily: a box is placed at the first candidate spot that overlaps
 * nothing placed before it. Reserved boxes go in first, then the first and last stations, then
 * every station at the current step. If one of these finds no free corner, the whole layout is
 * discarded and tried again with a coarser step. A grid of cells keeps the overlap tests local.
 */
#include "stationlabels.h"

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
                                             const Box& view) {
    std::vector<StationLabel> labels;
    const std::size_t count = std::min(at.size(), widths.size());
    // The value count stands for "no station found", as it is past the last index.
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
    // The view grown by the widest label and the gap: a station outside it cannot have a label
    // beside it that reaches into the view.
    const Box near{view.left - widest - gap, view.top - height - gap,
                   view.width + 2 * (widest + gap), view.height + 2 * (height + gap)};
    const auto inView = [&](std::size_t i) {
        return at[i].x >= near.left && at[i].x <= near.left + near.width && at[i].y >= near.top &&
               at[i].y <= near.top + near.height;
    };

    // At this size a label touches at most two cells in each direction. The 1.0 keeps the cell
    // from shrinking to zero when labels have no size.
    const double cell = std::max({widest, height, 1.0}) + gap;
    for (std::size_t step = 1;; step = nextStep(step)) {
        Occupied occupied(cell);
        for (const Box& box : reserved)
            occupied.add(box);
        labels.clear();
        // The first and the last station are labelled at any step: beside the station if a
        // side is free, else further down so that they still overlap nothing.
        for (const std::size_t i : {first, last}) {
            // A lone placed station is both first and last and needs one label only.
            if (i == last && last == first && !labels.empty())
                break;
            bool done = false;
            // Tries the four corners, then the same corners one label height lower each time, up
            // to seven heights down.
            for (int shift = 0; !done && shift < 8; ++shift)
                for (Box box : corners(at[i], widths[i], height, gap)) {
                    box.top += shift * height;
                    if (occupied.isFree(box)) {
                        occupied.add(box);
                        labels.push_back({i, box});
                        done = true;
                        break;
                    }
                }
        }
        bool allPlaced = true;
        for (std::size_t i = 0; i < count && allPlaced; i += step) {
            // Stations skipped here do not count as failures, so they never force a coarser step.
            if (i == first || i == last || !placed(at[i]) || !inView(i))
                continue;
            allPlaced = false;
            for (const Box& box : corners(at[i], widths[i], height, gap))
                if (occupied.isFree(box)) {
                    occupied.add(box);
                    labels.push_back({i, box});
                    allPlaced = true;
                    break;
                }
        }
        // From step count on, the loop above visits station 0 alone and a coarser step would
        // change nothing, so the result is taken as it is. This bounds the search.
        if (allPlaced || step >= count) {
            // The end stations were added before the others, so station order has to be restored.
            std::sort(
                labels.begin(), labels.end(),
                [](const StationLabel& a, const StationLabel& b) { return a.station < b.station; });
            return labels;
        }
    }
}

} // namespace vexo
