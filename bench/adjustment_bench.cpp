// The cave's least-squares adjustment on 10,000 stations in 100 loops (goal: under 1 s), side
// by side with cavern adjusting the same network from its Survex file, as a whole process; and
// the same rings as a cave file, vexo-cave exporting it adjusted beside cavern on its export.

#include "adjustment.h"
#include "cavefile.h"
#include "childprocess.h"
#include "dumpbuilder.h"
#include "loopquality.h"
#include "networkbuilder.h"
#include "networksvx.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace vexo::cave;
using namespace vexo::cave::testing;

constexpr int kLoops = 100;
constexpr int kLegsPerLoop = 100;
// The default σs, the depth's as negligible as the cave's Survex export writes it.
const ErrorModel kModel{0.05, 0.005, 1.0, 0.01};

// 100 surveys, each a closed ring of 100 legs on cardinal headings (25 a side) with a few
// centimetres of tape error, each starting from the far corner of the one before; level, so
// that every loop closes in depth.
Network tenThousandStations() {
    Network n;
    std::uint32_t seed = 12345;
    const auto noise = [&] {
        seed = seed * 1664525u + 1013904223u;
        return double((seed >> 8) % 1000) / 1000.0 - 0.5;
    };
    for (int s = 0; s < kLoops; ++s) {
        const std::string name = "R" + std::to_string(s);
        std::vector<LegSpec> legs;
        for (int k = 0; k < kLegsPerLoop; ++k)
            legs.push_back(level(4.0 + 0.1 * noise(), 90.0 * (k / (kLegsPerLoop / 4)), 10.0));
        addSurvey(n, name, legs);
        addTie(n, stationName(name, kLegsPerLoop), stationName(name, 0));
        if (s == 0)
            addAnchor(n, stationName(name, 0), {0, 0, 10.0});
        else
            addTie(n, stationName(name, 0), stationName("R" + std::to_string(s - 1), 50));
    }
    return n;
}

const Network& network() {
    static const Network n = tenThousandStations();
    return n;
}

void BM_Adjust(benchmark::State& state) {
    const Network& n = network();
    for (auto _ : state)
        benchmark::DoNotOptimize(adjust(n, kModel));
    state.counters["stations"] = double(n.stations.size());
    state.counters["legs"] = double(n.legs.size());
}
BENCHMARK(BM_Adjust)->Unit(benchmark::kMillisecond);

// Every loop's misclosure, E and (for a flagged one) its likely blunder.
void BM_AssessLoops(benchmark::State& state) {
    const Network& n = network();
    std::vector<Loop> loops;
    for (int s = 0; s < kLoops; ++s) {
        const std::string name = "R" + std::to_string(s);
        std::vector<std::string> stations;
        for (int k = 0; k <= kLegsPerLoop; ++k)
            stations.push_back(stationName(name, k));
        stations.push_back(stationName(name, 0));
        loops.push_back(walk(n, stations));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(assessLoops(n, loops, kModel));
}
BENCHMARK(BM_AssessLoops)->Unit(benchmark::kMillisecond);

bool runQuietly(const std::filesystem::path& dir, const std::vector<std::string>& args) {
    return vexo::bench::runChild(args, dir.string()).has_value();
}

std::filesystem::path benchFolder() {
    static const auto dir = [] {
        const auto d = std::filesystem::temp_directory_path() /
                       ("vexo-adjustment-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// cavern reads the file, adjusts and writes its .3d: the whole process, as a user runs it.
void BM_Cavern(benchmark::State& state) {
    const auto dir = benchFolder();
    std::ofstream(dir / "network.svx") << networkSvx(network(), kModel);
    for (auto _ : state)
        if (!runQuietly(dir, {"cavern", "network.svx"})) {
            state.SkipWithError("cavern failed");
            break;
        }
}
BENCHMARK(BM_Cavern)->Unit(benchmark::kMillisecond);

#ifdef VEXO_CAVE
// The same rings as a cave file: one dump of 100 sections of 100 shots (and the closing shot
// each), every ring closed on itself and started from the far corner of the one before.
const std::filesystem::path& caveFile() {
    static const auto path = [] {
        vexo::testing::DumpBuilder dump;
        std::uint32_t seed = 12345;
        const auto noise = [&] {
            seed = seed * 1664525u + 1013904223u;
            return double((seed >> 8) % 1000) / 1000.0 - 0.5;
        };
        for (int s = 0; s < kLoops; ++s) {
            const std::string name = "R" + std::string(s < 10 ? "0" : "") + std::to_string(s);
            dump.header(2, 24, 5, 1, 10, 0, name, 0);
            for (int k = 0; k < kLegsPerLoop; ++k) {
                const auto heading = static_cast<std::int16_t>(900 * (k / (kLegsPerLoop / 4)));
                dump.record({.kind = 2,
                             .headingIn = heading,
                             .headingOut = heading,
                             .lengthCm = static_cast<std::int16_t>(400 + std::lround(10 * noise())),
                             .depthInCm = 1000,
                             .depthOutCm = 1000});
            }
            dump.eoc();
        }
        const auto file = benchFolder() / "rings.vxcave";
        std::filesystem::remove(file);
        CaveFile cave = CaveFile::create(file);
        cave.add({{dump.data(), {"rings.bin", std::nullopt, ""}}});
        const CaveContents contents = cave.contents();
        for (std::size_t s = 0; s < contents.surveys.size(); ++s) {
            const std::string name = contents.surveys[s].name;
            cave.tie(name + ".end", name + ".0");
            if (s > 0)
                cave.tie(name + ".0", contents.surveys[s - 1].name + ".50");
        }
        return file;
    }();
    return path;
}

// vexo-cave opens the cave file, decodes its dump, builds, lays out and adjusts the network and
// writes every station's position: the whole process.
void BM_VexoCaveExportJson(benchmark::State& state) {
    const auto dir = benchFolder();
    const std::string cave = caveFile().string();
    for (auto _ : state)
        if (!runQuietly(dir, {VEXO_CAVE, "export", cave, "--json", "rings.json", "--force"})) {
            state.SkipWithError("vexo-cave failed");
            break;
        }
}
BENCHMARK(BM_VexoCaveExportJson)->Unit(benchmark::kMillisecond);

// cavern on the cave file's own Survex export.
void BM_CavernOnTheCavesExport(benchmark::State& state) {
    const auto dir = benchFolder();
    if (!runQuietly(dir,
                    {VEXO_CAVE, "export", caveFile().string(), "--svx", "rings.svx", "--force"})) {
        state.SkipWithError("vexo-cave failed");
        return;
    }
    for (auto _ : state)
        if (!runQuietly(dir, {"cavern", "rings.svx"})) {
            state.SkipWithError("cavern failed");
            break;
        }
}
BENCHMARK(BM_CavernOnTheCavesExport)->Unit(benchmark::kMillisecond);
#endif

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!std::getenv("VEXO_KEEP_BENCH_FILES"))
        std::filesystem::remove_all(benchFolder());
}
