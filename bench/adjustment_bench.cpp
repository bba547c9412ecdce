// The cave's least-squares adjustment on 10,000 stations in 100 loops (goal: under 1 s), side
// by side with cavern adjusting the same network from its Survex file, as a whole process.

#include "adjustment.h"
#include "loopquality.h"
#include "networkbuilder.h"
#include "networksvx.h"

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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

// cavern reads the file, adjusts and writes its .3d: the whole process, as a user runs it.
void BM_Cavern(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("vexo-adjustment-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto svx = dir / "cave.svx";
    std::ofstream(svx) << networkSvx(network(), kModel);
    for (auto _ : state) {
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0)
                _exit(127);
            if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
                _exit(127);
            execlp("cavern", "cavern", "cave.svx", static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = -1;
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("cavern failed");
            break;
        }
    }
    if (!std::getenv("VEXO_KEEP_BENCH_FILES"))
        std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Cavern)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
