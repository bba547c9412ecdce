// The whole cave's plan as a screen paints it: 1,000 surveys of 50 legs, built once, then a frame
// fitted (every survey in view, names thinned) and a frame zoomed in; beside them one section's
// plan of 50 shots, as the section view paints it.

#include "cavedrawing.h"
#include "guibenchmain.h"
#include "plandrawing.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace vexo;

constexpr int kSurveys = 1000;
constexpr int kLegs = 50;

// Surveys in a grid of branches, each tied at its start to the one before.
struct Cave {
    cave::Network network;
    StationPositions positions;
};

Cave makeCave() {
    Cave c;
    for (int s = 0; s < kSurveys; ++s) {
        const std::string survey = "S" + std::to_string(s);
        double east = (s % 40) * 120.0;
        double north = (s / 40) * 120.0;
        double depth = 0.0;
        for (int k = 0; k <= kLegs; ++k) {
            const std::string name = survey + "." + std::to_string(k);
            c.network.stations.push_back(name);
            c.positions[name] = {east, north, depth};
            const double heading = std::sin(k * 0.3 + s) * 1.5;
            east += 2.0 * std::cos(heading);
            north += 2.0 * std::sin(heading);
            depth += 0.1;
            if (k < kLegs) {
                cave::NetworkLeg leg;
                leg.from = name;
                leg.to = survey + "." + std::to_string(k + 1);
                leg.survey = survey;
                leg.index = static_cast<std::size_t>(k);
                leg.tape = 2.0;
                c.network.legs.push_back(leg);
            }
        }
        if (s > 0)
            c.network.ties.push_back({"S" + std::to_string(s - 1) + ".0", survey + ".0"});
    }
    return c;
}

const Cave& cave() {
    static const Cave c = makeCave();
    return c;
}

DrawingStyle screen(const QImage& image) {
    DrawingStyle s = DrawingStyle::paper(&image, 96.0);
    return s;
}

void paintFrames(benchmark::State& state, const MapDrawing& drawing, double zoom) {
    QImage image(1200, 800, QImage::Format_ARGB32_Premultiplied);
    const DrawingStyle style = screen(image);
    const QRectF area(0, 0, 1200, 800);
    MapTransform t = drawing.fit(area.adjusted(32, 32, -32, -32));
    t.origin = area.center() + (t.origin - area.center()) * zoom;
    t.scale *= zoom;
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        drawing.paint(painter, t, area, style);
    }
}

void BM_CavePlanBuild(benchmark::State& state) {
    for (auto _ : state) {
        const CaveDrawing drawing(cave().network, cave().positions);
        benchmark::DoNotOptimize(drawing.lines().size());
    }
    state.counters["legs"] = kSurveys * kLegs;
}
BENCHMARK(BM_CavePlanBuild)->Unit(benchmark::kMillisecond);

// Zoom 1: the whole cave; 20: a few surveys fill the view.
void BM_CavePlanFrame(benchmark::State& state) {
    const CaveDrawing drawing(cave().network, cave().positions);
    paintFrames(state, drawing, static_cast<double>(state.range(0)));
}
BENCHMARK(BM_CavePlanFrame)->ArgName("zoom")->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

// The section view's plan of one 50-shot section, fitted.
void BM_SectionPlanFrame(benchmark::State& state) {
    Section section;
    for (int k = 0; k < kLegs; ++k) {
        Shot shot;
        shot.length = 2.0;
        shot.headingOut = static_cast<std::int16_t>((k * 137) % 3600);
        section.shots.push_back(shot);
    }
    const SectionGeometry g = sectionGeometry(section);
    const PlanDrawing drawing(g);
    paintFrames(state, drawing, 1.0);
}
BENCHMARK(BM_SectionPlanFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return vexo::bench::runPaintingBenchmarks(argc, argv);
}
