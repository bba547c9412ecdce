#pragma once

// The main of a benchmark that paints: a GUI application on the offscreen platform, for fonts.

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace vexo::bench {

inline int runPaintingBenchmarks(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace vexo::bench
