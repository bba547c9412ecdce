// Placing station numbers on a plan of many shots, as every repaint of the section view does:
// the whole traverse in view (crowded, thinned to a regular step) and zoomed in (every number).

#include "stationlabels.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace vexo;

// A meandering traverse of `count` stations, `scale` view units per leg.
std::vector<Point> traverse(std::size_t count, double scale) {
    std::vector<Point> at;
    double x = 0.0, y = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double heading = std::sin(static_cast<double>(i) * 0.05) * 2.0 + i * 0.001;
        x += scale * std::cos(heading);
        y += scale * std::sin(heading);
        at.push_back({400.0 + x, 300.0 + y});
    }
    return at;
}

// `lines`: the labels also keep clear of the traverse's legs, as the plan now asks.
void placeLabels(benchmark::State& state, double legUnits, bool lines = false) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const std::vector<Point> at = traverse(count, legUnits);
    std::vector<double> widths;
    for (std::size_t i = 0; i < count; ++i)
        widths.push_back(7.0 * static_cast<double>(std::to_string(i).size()));
    const std::vector<Box> start{{390, 290, 40, 14}};
    std::vector<Segment> legs;
    for (std::size_t i = 1; lines && i < count; ++i)
        legs.push_back({at[i - 1], at[i]});
    std::size_t placed = 0;
    for (auto _ : state) {
        const auto labels =
            placeStationLabels(at, widths, 14.0, 4.0, start, {0, 0, 800, 600}, legs);
        placed = labels.size();
        benchmark::DoNotOptimize(placed);
    }
    state.counters["labels"] = static_cast<double>(placed);
}

// The whole of a 4,000 or 10,000 shot section fitted into 800 by 600: about 0.1 unit a leg.
void BM_StationLabels_Fitted(benchmark::State& state) {
    placeLabels(state, 0.1);
}
BENCHMARK(BM_StationLabels_Fitted)->Arg(4000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Zoomed in so that each leg is 30 units: the numbers in view are all drawn.
void BM_StationLabels_Zoomed(benchmark::State& state) {
    placeLabels(state, 30.0);
}
BENCHMARK(BM_StationLabels_Zoomed)->Arg(4000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same two, clear of the legs.
void BM_StationLabels_FittedClearOfLegs(benchmark::State& state) {
    placeLabels(state, 0.1, true);
}
BENCHMARK(BM_StationLabels_FittedClearOfLegs)->Arg(4000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_StationLabels_ZoomedClearOfLegs(benchmark::State& state) {
    placeLabels(state, 30.0, true);
}
BENCHMARK(BM_StationLabels_ZoomedClearOfLegs)->Arg(4000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
