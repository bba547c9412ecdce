// vexo-convert --raw on a 16 MiB dump, the whole process as a user runs it, side by side with
// md5sum of the same file: reading the file is the floor. Two dumps: sections of 20 to 299
// plausible shots, and sections of 5 to 300 shots with random values. Goal: within 1.5 ×
// md5sum. Each child's page faults and peak memory are reported beside its time, as page
// faults are what the time goes on when the process touches more memory than it needs.

#include "benchdump.h"
#include "childprocess.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

std::filesystem::path writeDump(const char* kind, const std::vector<std::uint8_t>& bytes) {
    const auto p = std::filesystem::temp_directory_path() /
                   ("vexo-convert-bench-" + std::to_string(getpid()) + "-" + kind + ".bin");
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return p;
}

const std::filesystem::path& plausibleDump() {
    static const auto path = writeDump("plausible", vexo::bench::makeDump());
    return path;
}

const std::filesystem::path& randomDump() {
    static const auto path = writeDump("random", vexo::bench::makeRandomDump());
    return path;
}

void runProcess(benchmark::State& state, const std::vector<std::string>& args,
                const std::filesystem::path& dump) {
    double faults = 0;
    double peakKiB = 0;
    for (auto _ : state) {
        const auto usage = vexo::bench::runChild(args);
        if (!usage) {
            state.SkipWithError("the process failed");
            break;
        }
        faults += double(usage->ru_minflt + usage->ru_majflt);
        peakKiB = std::max(peakKiB, double(usage->ru_maxrss));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) *
                            std::int64_t(std::filesystem::file_size(dump)));
    state.counters["page_faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
    state.counters["peak_MiB"] = peakKiB / 1024;
}

template <const std::filesystem::path& (*dump)()> void BM_Md5sum(benchmark::State& state) {
    runProcess(state, {"md5sum", dump().string()}, dump());
}

template <const std::filesystem::path& (*dump)()> void BM_ConvertRaw(benchmark::State& state) {
    runProcess(state, {VEXO_CONVERT, "--raw", dump().string()}, dump());
}

BENCHMARK(BM_Md5sum<plausibleDump>)
    ->Name("plausible/md5sum")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ConvertRaw<plausibleDump>)
    ->Name("plausible/vexo-convert --raw")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Md5sum<randomDump>)
    ->Name("random/md5sum")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ConvertRaw<randomDump>)
    ->Name("random/vexo-convert --raw")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove(plausibleDump());
    std::filesystem::remove(randomDump());
}
