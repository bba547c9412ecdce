// The cave file of 1,000 sections of 50 shots, tied into one piece: opening it and laying out the
// whole cave (what the cave page does before its first frame), and placing it on the Earth,
// beside decoding the same dumps alone (what opening them as sections costs); and adding them
// all in one change.

#include "cavefile.h"
#include "cavenetwork.h"
#include "caveplaces.h"
#include "clock.h"
#include "decoder.h"
#include "layout.h"
#include "surveymemory.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

using namespace vexo;
using namespace vexo::cave;

constexpr int kSections = 1000;
constexpr int kPerDump = 100;

const std::vector<std::vector<std::uint8_t>>& dumps() {
    static const auto all = [] {
        SurveyMemoryOptions options;
        options.sections = kSections;
        options.minShots = 50;
        options.maxShots = 50;
        options.now = LocalDateTime::fromComponents(2026, 6, 1);
        const auto memory = generateSurveyMemory(options);
        std::vector<std::vector<std::uint8_t>> out;
        for (int i = 0; i < kSections; i += kPerDump)
            out.push_back(encodeDump({memory.begin() + i, memory.begin() + i + kPerDump}));
        return out;
    }();
    return all;
}

std::vector<DumpToAdd> toAdd() {
    std::vector<DumpToAdd> out;
    for (const auto& d : dumps())
        out.push_back({d, {"bench.dmp", std::nullopt, ""}});
    return out;
}

std::filesystem::path benchFolder() {
    static const auto folder = [] {
        auto dir = std::filesystem::temp_directory_path() /
                   ("vexo-cave-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        return dir;
    }();
    return folder;
}

// Each survey's station 0 tied to the end of the one before, in one change.
const std::filesystem::path& tiedCave() {
    static const auto path = [] {
        const auto file = benchFolder() / "tied.vxcave";
        std::filesystem::remove(file);
        CaveFile cave = CaveFile::create(file);
        cave.add(toAdd());
        const CaveContents contents = cave.contents();
        cave.change("tie all", [&](const Database& db, std::int64_t id) {
            for (std::size_t i = 1; i < contents.surveys.size(); ++i)
                db.prepare("INSERT INTO ties (survey_a, station_a, survey_b, station_b, added_by) "
                           "VALUES (?, ?, ?, 0, ?)")
                    .bind(1, contents.surveys[i - 1].id)
                    .bind(2,
                          static_cast<std::int64_t>(contents.surveys[i - 1].section.shots.size()))
                    .bind(3, contents.surveys[i].id)
                    .bind(4, id)
                    .run();
        });
        return file;
    }();
    return path;
}

void BM_OpenCaveAndLayOut(benchmark::State& state) {
    const auto& path = tiedCave();
    for (auto _ : state) {
        const CaveFile cave = CaveFile::open(path);
        const Network network = buildNetwork(cave.contents());
        const Layout layout = layOut(network);
        benchmark::DoNotOptimize(layout.positions.data());
        if (layout.pieces != 1)
            state.SkipWithError("not one piece");
    }
    state.counters["stations"] = static_cast<double>(kSections * 51);
}
BENCHMARK(BM_OpenCaveAndLayOut)->Unit(benchmark::kMillisecond);

// The same cave fixed at its first station: opening it and placing it on the Earth (each
// survey's declination from the magnetic model, every station's latitude and longitude), what
// the cave page and the GeoJSON, KML and GPX exports do.
const std::filesystem::path& fixedCave() {
    static const auto path = [] {
        const auto file = benchFolder() / "fixed.vxcave";
        std::filesystem::remove(file);
        std::filesystem::copy_file(tiedCave(), file);
        CaveFile cave = CaveFile::open(file);
        fixStation(cave, cave.contents().surveys.front().name + ".0",
                   {.station = "", .latitude = 47.5622, .longitude = 13.6493, .surface = 512.0});
        return file;
    }();
    return path;
}

void BM_OpenCaveAndPlaceIt(benchmark::State& state) {
    const auto& path = fixedCave();
    for (auto _ : state) {
        const CaveFile cave = CaveFile::open(path);
        const CaveContents contents = cave.contents();
        const GeoExport placed = geoExportOf(mapCave(contents, storedPlaces(cave, contents)), "b");
        benchmark::DoNotOptimize(placed.cave.stations.data());
        if (placed.cave.stations.size() != static_cast<std::size_t>(kSections * 51))
            state.SkipWithError("not every station placed");
    }
}
BENCHMARK(BM_OpenCaveAndPlaceIt)->Unit(benchmark::kMillisecond);

void BM_DecodeTheSameDumps(benchmark::State& state) {
    for (auto _ : state) {
        SectionList list;
        for (const auto& d : dumps())
            analyzeTransferBuffer(d, list, SystemClock());
        benchmark::DoNotOptimize(list.sections.data());
    }
}
BENCHMARK(BM_DecodeTheSameDumps)->Unit(benchmark::kMillisecond);

void BM_LayOutOnly(benchmark::State& state) {
    const Network network = buildNetwork(CaveFile::open(tiedCave()).contents());
    for (auto _ : state) {
        const Layout layout = layOut(network);
        benchmark::DoNotOptimize(layout.positions.data());
    }
}
BENCHMARK(BM_LayOutOnly)->Unit(benchmark::kMillisecond);

void BM_AddAllInOneChange(benchmark::State& state) {
    const auto adding = toAdd();
    const auto file = benchFolder() / "add.vxcave";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(file);
        CaveFile cave = CaveFile::create(file);
        state.ResumeTiming();
        cave.add(adding);
    }
}
BENCHMARK(BM_AddAllInOneChange)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(benchFolder());
}
