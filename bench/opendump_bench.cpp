// Opening a saved 16 MiB dump (.dmp text and raw bytes) in the page state: the time until the
// sections are there, and the longest the event loop went without running a 1 ms timer. The
// read and decode run on a worker, so no stall may come near 100 ms.

#include "benchdump.h"
#include "dmpfile.h"
#include "myhomepagestate.h"
#include "nodialog.h"
#include "siminstrument.h"
#include "stallmeter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>

namespace {

const QTemporaryDir& folder() {
    static const QTemporaryDir dir;
    return dir;
}

QString dumpFile(bool text) {
    const QString path = folder().filePath(text ? "bench.dmp" : "bench.bin");
    if (!QFile::exists(path)) {
        const auto bytes = vexo::bench::makeDump();
        std::ofstream out(path.toStdString(), std::ios::binary);
        if (text)
            out << vexo::toDmpText(bytes);
        else
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
    }
    return path;
}

void BM_OpenDump(benchmark::State& state) {
    const QString path = dumpFile(state.range(0) == 1);
    vexo::SimInstrument::Options options;
    options.pluggedIn = false;
    vexo::MyHomePageState page(std::make_unique<vexo::SimInstrument>(options),
                               std::make_unique<vexo::SystemClock>(),
                               std::make_unique<vexo::bench::NoDialog>());
    double longestStallMs = 0;
    for (auto _ : state) {
        vexo::bench::StallMeter meter;
        page.launch(page.openDumpFile(path));
        while (page.busy)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double stallMs = meter.longestMs();
        if (page.sectionList.sections.empty())
            state.SkipWithError("nothing opened");
        longestStallMs = std::max(longestStallMs, stallMs);
    }
    state.counters["longest_stall_ms"] = longestStallMs;
    state.counters["sections"] = double(page.sectionList.sections.size());
}
BENCHMARK(BM_OpenDump)
    ->ArgName("dmp_text")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("vexo.*=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
