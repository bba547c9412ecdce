// Decoding a 16 MiB dump of version-2 and version-3 sections, beside memcpy of the same buffer.
// A counting operator new measures the decoder's allocation peak relative to the dump size.

#include "benchdump.h"
#include "decoder.h"

#include <benchmark/benchmark.h>

#include <memory>

#include <atomic>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

std::atomic<std::size_t> g_current{0};
std::atomic<std::size_t> g_peak{0};

// Each block carries its size in front so delete can account for it.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* countedAlloc(std::size_t size) {
    void* block = std::malloc(size + kHeader);
    if (!block)
        throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    const std::size_t now = g_current.fetch_add(size) + size;
    std::size_t peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return static_cast<char*>(block) + kHeader;
}

void countedFree(void* p) noexcept {
    if (!p)
        return;
    void* block = static_cast<char*>(p) - kHeader;
    g_current.fetch_sub(*static_cast<std::size_t*>(block));
    std::free(block);
}

const std::vector<std::uint8_t>& dump() {
    static const std::vector<std::uint8_t> bytes = vexo::bench::makeDump();
    return bytes;
}

class YearClock final : public vexo::Clock {
public:
    vexo::LocalDateTime now() const override {
        return vexo::LocalDateTime::fromComponents(2026, 1, 1);
    }
};

// The result is several times the dump's size. By default glibc hands freed memory back to the
// system after each run, so every run pays first-touch page faults for all of it ("cold"); the
// warm runs keep the heap, which isolates the decoder's own work. Warm runs come last because
// the setting is process-wide.
void keepHeap() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
}

template <class ClockType, bool warm> void BM_Decode(benchmark::State& state) {
    if (warm)
        keepHeap();
    const auto& bytes = dump();
    const ClockType clock;
    std::size_t sections = 0;
    double peakRatio = 0;
    for (auto _ : state) {
        const std::size_t base = g_current.load();
        g_peak.store(base);
        auto list = std::make_unique<vexo::SectionList>();
        const auto stop = vexo::analyzeTransferBuffer(bytes, *list, clock);
        if (stop)
            state.SkipWithError(stop->message.c_str());
        sections = list->sections.size();
        peakRatio = double(g_peak.load() - base) / double(bytes.size());
        benchmark::DoNotOptimize(*list);
        // Freeing the result is not part of decoding (the app keeps it until the next download).
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
    state.counters["sections"] = double(sections);
    state.counters["dump_MiB"] = double(bytes.size()) / (1 << 20);
    state.counters["peak_x_dump"] = peakRatio;
}

void BM_Memcpy(benchmark::State& state) {
    const auto& bytes = dump();
    std::vector<std::uint8_t> target(bytes.size());
    for (auto _ : state) {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK(BM_Memcpy)->Name("Memcpy")->Unit(benchmark::kMillisecond);

// The walk that tells whether an end mark closes whole sections, run once when a download's
// line falls quiet after a mark: it must cost little beside the decode that follows.
void BM_Scan(benchmark::State& state) {
    const auto& bytes = dump();
    const YearClock clock;
    for (auto _ : state) {
        const vexo::DumpScan scan = vexo::scanDump(bytes, clock);
        if (scan.stop)
            state.SkipWithError(scan.stop->message.c_str());
        benchmark::DoNotOptimize(scan.resumeAt);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK(BM_Scan)->Name("Scan")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode<vexo::SystemClock, false>)
    ->Name("Decode/SystemClock/cold")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode<YearClock, false>)
    ->Name("Decode/FixedClock/cold")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode<vexo::SystemClock, true>)
    ->Name("Decode/SystemClock/warm")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode<YearClock, true>)
    ->Name("Decode/FixedClock/warm")
    ->Unit(benchmark::kMillisecond);

} // namespace

void* operator new(std::size_t size) {
    return countedAlloc(size);
}
void* operator new[](std::size_t size) {
    return countedAlloc(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return countedAlloc(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept {
    countedFree(p);
}
void operator delete[](void* p) noexcept {
    countedFree(p);
}
void operator delete(void* p, std::size_t) noexcept {
    countedFree(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    countedFree(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    countedFree(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    countedFree(p);
}

BENCHMARK_MAIN();
