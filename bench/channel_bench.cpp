// Cancelling a download: the time from the request to the end of the exchange.
// Collecting an answer through the serial seam: 1 MiB and 16 MiB delivered in 4 KiB chunks by
// the simulated instrument. The answer wait must stay linear (16 MiB within 1.3 × sixteen times
// the 1 MiB time) and cheap beside the link (under 2 % of the 16.8 s a 1 MB/s link needs).
// Saving a 16 MiB dump as .dmp (about 64 MB of text): the longest pause of the event loop while
// the save runs. The text is built and written on a worker; what is left on the event loop is
// the copy of the dump handed to it (a save that blocked the loop paused it for the whole save,
// about 1.6 s here).

#include "libserialportbackend.h"
#include "myhomepagestate.h"
#include "nodialog.h"
#include "quietport.h"
#include "siminstrument.h"
#include "stallmeter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string_view>

namespace {

using vexo::MyHomePageState;
using vexo::SimInstrument;

constexpr std::size_t kChunk = 4096;
constexpr std::size_t kMiB = 1u << 20;

// Random bytes without the terminator in them.
std::vector<std::uint8_t> randomBytes(std::size_t size, std::size_t seed) {
    std::mt19937_64 rng(seed);
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(rng());
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    for (auto at = text.find("VX2Over"); at != std::string_view::npos; at = text.find("VX2Over"))
        bytes[at] = 0;
    return bytes;
}

// The port side of a link that always has the next 4 KiB chunk waiting: every chunk is copied
// from one small block, so the figures are the answer wait's own work (polls, reads into the
// transfer buffer, terminator search, buffer growth), not the simulator's.
class ChunkStream final : public vexo::QuietPort {
public:
    explicit ChunkStream(std::size_t size)
        : m_block(randomBytes(kChunk, size))
        , m_tail(m_block) {
        const std::string_view end = "VX2Over";
        std::copy(end.begin(), end.end(), m_tail.end() - static_cast<std::ptrdiff_t>(end.size()));
    }
    void restart(std::size_t size) { m_left = size + 7; }
    int inputWaiting(Port) override { return static_cast<int>(std::min(m_left, kChunk)); }
    int blockingRead(Port, std::span<std::uint8_t> buffer, unsigned) override {
        const std::size_t n = std::min(buffer.size(), m_left);
        const auto& from = m_left <= kChunk ? m_tail : m_block;
        std::copy_n(from.end() - static_cast<std::ptrdiff_t>(n), n, buffer.begin());
        m_left -= n;
        return static_cast<int>(n);
    }

private:
    std::vector<std::uint8_t> m_block;
    std::vector<std::uint8_t> m_tail; // the last chunk, ending with the terminator
    std::size_t m_left = 0;
};

// Writes a buffer far larger than the caches, so that the next iteration starts cold.
void evictCaches() {
    static std::vector<std::uint8_t> scratch(96 * kMiB);
    for (std::size_t i = 0; i < scratch.size(); i += 64)
        ++scratch[i];
    benchmark::DoNotOptimize(scratch.data());
}

void collect(benchmark::State& state, MyHomePageState& page, std::size_t size, bool cold,
             const std::function<void()>& send) {
    for (auto _ : state) {
        state.PauseTiming();
        send();
        if (cold)
            evictCaches();
        state.ResumeTiming();
        QCoro::waitFor(page.waitAnswerAsync());
        state.PauseTiming();
        if (page.transferBuffer.size() != size)
            state.SkipWithError("answer not collected completely");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void BM_CollectAnswer(benchmark::State& state) {
    const std::size_t size = static_cast<std::size_t>(state.range(0)) * kMiB;
    auto owned = std::make_unique<ChunkStream>(size);
    ChunkStream* stream = owned.get();
    MyHomePageState page(std::move(owned), std::make_unique<vexo::SystemClock>(),
                         std::make_unique<vexo::bench::NoDialog>());
    page.vexoPort = 1;
    collect(state, page, size, state.range(1) != 0, [&] { stream->restart(size); });
}
// Hot: the transfer buffer of 1 MiB stays in the caches from one iteration to the next, that of
// 16 MiB cannot. Cold: every iteration starts with the caches evicted, as a first download does.
BENCHMARK(BM_CollectAnswer)
    ->ArgNames({"MiB", "cold"})
    ->Args({1, 0})
    ->Args({16, 0})
    ->Args({1, 1})
    ->Args({16, 1})
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

// The same answers from the simulated instrument, whose own copies (its 16 MiB answer, its
// receive buffer) come on top.
void BM_CollectFromSimulator(benchmark::State& state) {
    const std::size_t size = static_cast<std::size_t>(state.range(0)) * kMiB;
    SimInstrument::Options options;
    options.timing = vexo::SimTiming::instant();
    options.timing.chunkSize = kChunk;
    options.timing.receiveBuffer = kChunk; // every read gets one 4 KiB chunk
    auto owned = std::make_unique<SimInstrument>(options);
    SimInstrument* sim = owned.get();
    sim->addFile("survey.bin", randomBytes(size, size));
    MyHomePageState page(std::move(owned), std::make_unique<vexo::SystemClock>(),
                         std::make_unique<vexo::bench::NoDialog>());
    page.vexoPort = sim->getPortByName(options.portName);
    const std::string_view line = "readfile survey.bin\n";
    const std::vector<std::uint8_t> command(line.begin(), line.end());
    collect(state, page, size, false, [&] {
        sim->close(*page.vexoPort);
        sim->open(*page.vexoPort);
        sim->blockingWrite(*page.vexoPort, command, 1000);
    });
}
BENCHMARK(BM_CollectFromSimulator)->ArgName("MiB")->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

// From "Cancel download" to the end of the exchange (busy cleared, the sections that arrived
// whole decoded), on a download from the simulated instrument at USB speed that has received
// 64 kB of a 1 MiB answer. Goal: under 500 ms; the cancel is seen at the next 20 ms poll.
void BM_CancelDownload(benchmark::State& state) {
    const auto dump = randomBytes(kMiB, 7);
    for (auto _ : state) {
        SimInstrument::Options options;
        options.timing = vexo::SimTiming::usb();
        auto owned = std::make_unique<SimInstrument>(options);
        owned->setDump(dump);
        MyHomePageState page(std::move(owned), std::make_unique<vexo::SystemClock>(),
                             std::make_unique<vexo::bench::NoDialog>());
        page.initState();
        const auto until = [](const std::function<bool()>& done) {
            while (!done())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        };
        until([&] { return !page.busy; });
        page.onReadData();
        until([&] { return page.transferBuffer.size() >= 64 * 1024; });
        QElapsedTimer clock;
        clock.start();
        page.onCancelDownload();
        until([&] { return !page.busy; });
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        if (page.transferBuffer.size() >= dump.size())
            state.SkipWithError("the download was not cancelled");
    }
}
BENCHMARK(BM_CancelDownload)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// One look of the watch for the instrument through libserialport on this machine, every 1.5 s
// while the application runs: without an instrument the ports are listed and each one's USB
// product string read; with one, the names are listed. Goal: nothing noticeable, the share of
// one core at that pace is reported.
void BM_WatchLook(benchmark::State& state) {
    const bool connected = state.range(0) != 0;
    MyHomePageState page(std::make_unique<vexo::LibSerialPortBackend>(),
                         std::make_unique<vexo::SystemClock>(),
                         std::make_unique<vexo::bench::NoDialog>());
    vexo::LibSerialPortBackend ports;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        if (connected)
            benchmark::DoNotOptimize(ports.listPorts());
        else
            benchmark::DoNotOptimize(page.getVexoAddress());
    }
    const double secondsPerLook =
        static_cast<double>(clock.nsecsElapsed()) / 1e9 / static_cast<double>(state.iterations());
    state.counters["ports"] = double(ports.listPorts().size());
    state.counters["core_share_pct"] = secondsPerLook / 1.5 * 100;
}
BENCHMARK(BM_WatchLook)->ArgName("connected")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Answers every save dialog with one path.
class FixedPathDialog final : public vexo::SaveDialog {
public:
    explicit FixedPathDialog(QString path)
        : m_path(std::move(path)) {}
    QCoro::Task<std::optional<QString>> getSaveFileName(QString, QString, QString) override {
        const QString path = m_path; // a copy: the member must survive every call
        co_return path;
    }
    QCoro::Task<std::optional<QString>> getOpenFileName(QString, QString) override {
        co_return std::nullopt;
    }
    QCoro::Task<bool> confirmReplace(QString, QStringList) override { co_return true; }
    QCoro::Task<bool> confirm(QString, QString, QString) override { co_return true; }

private:
    QString m_path;
};

// The longest gap between two turns of the event loop while "Save as DMP" writes a 16 MiB dump.
void BM_SaveDmpLongestStall(benchmark::State& state) {
    QTemporaryDir dir;
    MyHomePageState page(std::make_unique<vexo::QuietPort>(), std::make_unique<vexo::SystemClock>(),
                         std::make_unique<FixedPathDialog>(dir.filePath("survey.dmp")));
    page.transferBuffer = randomBytes(16 * kMiB, 16);
    double longestMs = 0;
    for (auto _ : state) {
        vexo::bench::StallMeter meter;
        QCoro::waitFor(page.onSaveDMP());
        const double stallMs = meter.longestMs();
        longestMs = std::max(longestMs, stallMs);
    }
    state.counters["longest_stall_ms"] = longestMs;
}
BENCHMARK(BM_SaveDmpLongestStall)->Iterations(3)->Unit(benchmark::kMillisecond);

// Keeps the CPU time per iteration of each run for the summary.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                cpuMs[run.run_name.function_name + "/" + run.run_name.args] =
                    run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> cpuMs;
};

} // namespace

int main(int argc, char** argv) {
    // Downloads are archived under the user's data folder: this run keeps its own.
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("vexo.*=false"));
    benchmark::Initialize(&argc, argv);
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double linkMs = 16.0 * kMiB / 1e6 * 1000.0; // 16 MiB at 1 MB/s
    const std::pair<const char*, const char*> pairs[] = {
        {"BM_CollectAnswer/MiB:1/cold:1", "BM_CollectAnswer/MiB:16/cold:1"},
        {"BM_CollectAnswer/MiB:1/cold:0", "BM_CollectAnswer/MiB:16/cold:0"},
        {"BM_CollectFromSimulator/MiB:1", "BM_CollectFromSimulator/MiB:16"},
    };
    for (const auto& [small, large] : pairs) {
        const auto one = reporter.cpuMs.find(small);
        const auto sixteen = reporter.cpuMs.find(large);
        if (one == reporter.cpuMs.end() || sixteen == reporter.cpuMs.end())
            continue;
        std::printf("%s: linearity %.2f ms / (16 x %.3f ms) = %.3f (goal <= 1.3), link share "
                    "%.2f ms / %.0f ms = %.3f %% (goal < 2 %%)\n",
                    large, sixteen->second, one->second, sixteen->second / (16.0 * one->second),
                    sixteen->second, linkMs, 100.0 * sixteen->second / linkMs);
    }
    return 0;
}
