// Collecting an answer through the serial seam: 1 MiB and 16 MiB delivered in 4 KiB chunks by
// the simulated instrument. The answer wait must stay linear (16 MiB within 1.3 × sixteen times
// the 1 MiB time) and cheap beside the link (under 2 % of the 16.8 s a 1 MB/s link needs).

#include "myhomepagestate.h"
#include "siminstrument.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <cstdio>
#include <map>
#include <random>
#include <string_view>

namespace {

using vexo::MyHomePageState;
using vexo::SimInstrument;

constexpr std::size_t kChunk = 4096;
constexpr std::size_t kMiB = 1u << 20;

class NoDialog final : public vexo::SaveDialog {
public:
    QCoro::Task<std::optional<QString>> getSaveFileName(QString) override {
        co_return std::nullopt;
    }
};

std::vector<std::uint8_t> randomAnswer(std::size_t size) {
    std::mt19937_64 rng(size);
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(rng());
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    for (auto at = text.find("VX2Over"); at != std::string_view::npos; at = text.find("VX2Over"))
        bytes[at] = 0;
    return bytes;
}

void BM_CollectAnswer(benchmark::State& state) {
    const std::size_t size = static_cast<std::size_t>(state.range(0)) * kMiB;
    SimInstrument::Options options;
    options.timing = vexo::SimTiming::instant();
    options.timing.chunkSize = kChunk;
    options.timing.receiveBuffer = kChunk; // every read gets one 4 KiB chunk
    auto owned = std::make_unique<SimInstrument>(options);
    SimInstrument* sim = owned.get();
    sim->addFile("survey.bin", randomAnswer(size));
    MyHomePageState page(std::move(owned), std::make_unique<vexo::SystemClock>(),
                         std::make_unique<NoDialog>());
    page.vexoPort = sim->getPortByName(options.portName);
    const std::string_view line = "readfile survey.bin\n";
    const std::vector<std::uint8_t> command(line.begin(), line.end());

    for (auto _ : state) {
        state.PauseTiming();
        sim->open(*page.vexoPort);
        sim->blockingWrite(*page.vexoPort, command, 1000);
        state.ResumeTiming();
        QCoro::waitFor(page.waitAnswerAsync());
        state.PauseTiming();
        sim->close(*page.vexoPort);
        if (page.transferBuffer.size() != size)
            state.SkipWithError("answer not collected completely");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_CollectAnswer)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

// Keeps the CPU time per iteration of each run for the summary.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                cpuMs[run.benchmark_name()] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> cpuMs;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto one = reporter.cpuMs.find("BM_CollectAnswer/1");
    const auto sixteen = reporter.cpuMs.find("BM_CollectAnswer/16");
    if (one == reporter.cpuMs.end() || sixteen == reporter.cpuMs.end())
        return 0;
    const double linkMs = 16.0 * kMiB / 1e6 * 1000.0; // 1 MB/s
    std::printf("linearity: %.2f ms / (16 x %.3f ms) = %.3f (goal <= 1.3)\n", sixteen->second,
                one->second, sixteen->second / (16.0 * one->second));
    std::printf("link share: %.2f ms / %.0f ms = %.3f %% (goal < 2 %%)\n", sixteen->second, linkMs,
                100.0 * sixteen->second / linkMs);
    return 0;
}
