// Writing a PDF of many pages (plan and profile of many sections): on the event loop's thread, as
// the window did, against laying out and writing on a worker, as the window now does. The figure
// a user feels is the event loop's longest stall; the pages per second are the same work.

#include "dumpbuilder.h"
#include "guibenchmain.h"
#include "planprint.h"
#include "sectionlist.h"
#include "stallmeter.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>
#include <benchmark/benchmark.h>

namespace {

// `count` sections of 40 shots in a loose zig-zag, one page of plan and one of profile each at
// fit.
vexo::SectionList sections(int count) {
    vexo::SectionList list;
    vexo::testing::Lcg next(7);
    for (int s = 0; s < count; ++s) {
        vexo::Section section;
        section.name = "S" + std::to_string(s);
        double depth = 0.0;
        for (int i = 0; i < 40; ++i) {
            vexo::Shot shot;
            shot.headingOut = static_cast<std::int16_t>(next(3600));
            shot.length = 2.0 + next(800) / 100.0;
            shot.depthIn = depth;
            depth += (static_cast<double>(next(200)) - 80.0) / 100.0;
            shot.depthOut = depth;
            section.shots.push_back(shot);
        }
        list.sections.push_back(std::move(section));
    }
    return list;
}

void BM_PrintPdf(benchmark::State& state) {
    const bool worker = state.range(0) == 1;
    const vexo::SectionList list = sections(static_cast<int>(state.range(1)));
    QTemporaryDir dir;
    const std::filesystem::path path = dir.filePath(QStringLiteral("print.pdf")).toStdString();
    double longestStallMs = 0;
    std::size_t pages = 0;
    for (auto _ : state) {
        vexo::bench::StallMeter meter;
        const auto work = [&] {
            const vexo::PrintJob job = vexo::planProfileJob(list, vexo::PrintOptions{});
            pages = job.pageCount();
            vexo::writePrintJob(job, path);
        };
        if (worker) {
            const QFuture<void> done = QtConcurrent::run(work);
            while (!done.isFinished())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        } else {
            // Today's window: laid out and written between two turns of the event loop.
            QCoreApplication::processEvents();
            work();
            QCoreApplication::processEvents();
        }
        longestStallMs = std::max(longestStallMs, meter.longestMs());
    }
    state.counters["longest_stall_ms"] = longestStallMs;
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["pages_per_s"] =
        benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PrintPdf)
    ->ArgNames({"worker", "sections"})
    ->Args({0, 250})
    ->Args({1, 250})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    return vexo::bench::runPaintingBenchmarks(argc, argv);
}
