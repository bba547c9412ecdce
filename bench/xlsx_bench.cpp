// Spreadsheet export of 100,000 shots in 200 sections: our writer (exportAsExcel, workbook model
// + XML + libzip) against libxlsxwriter writing the same cells to the same kind of file.
//
// Time: Google Benchmark's real time per export, file written included.
// Memory: each export runs once more in a new process of this program (--peak-of=...), which
// builds the input, resets its peak resident size (/proc/self/clear_refs, "5"), exports and
// prints VmHWM minus the resident size it started from. libxlsxwriter keeps its sheet XML in
// temporary files on disk, which is outside the resident size by design.

#include "excelexport.h"
#include "text.h"

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <string>

#include <unistd.h>

using namespace vexo;

namespace {

constexpr int kSections = 200;
constexpr int kShotsPerSection = 500;

// A download as the decoder would leave it: three-character names, values of the dump's ranges.
const SectionList& surveyData() {
    static const SectionList list = [] {
        SectionList l;
        std::uint32_t seed = 12345;
        const auto next = [&](int range) {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
        };
        for (int s = 0; s < kSections; ++s) {
            Section section;
            char name[4];
            std::snprintf(name, sizeof name, "%03d", s);
            section.name = name;
            section.direction = s % 2 ? SurveyDirection::SURVEY_OUT : SurveyDirection::SURVEY_IN;
            section.dateSurvey = LocalDateTime::fromComponents(2023, 1 + s % 12, 1 + s % 28, 9, 0);
            for (int i = 0; i < kShotsPerSection; ++i) {
                Shot shot;
                shot.typeShot =
                    i + 1 == kShotsPerSection ? TypeShot::EOC : static_cast<TypeShot>(next(3));
                shot.length = next(5000) / 100.0;
                shot.depthIn = (next(20000) - 10000) / 100.0;
                shot.depthOut = (next(20000) - 10000) / 100.0;
                shot.headingIn = next(3600);
                shot.headingOut = next(3600);
                shot.pitchIn = next(1800) - 900;
                shot.pitchOut = next(1800) - 900;
                shot.temperature = next(300);
                shot.hr = 9 + i / 120;
                shot.min = (i / 2) % 60;
                shot.sec = next(60);
                shot.marker = next(256);
                section.shots.push_back(shot);
            }
            l.sections.push_back(std::move(section));
        }
        return l;
    }();
    return list;
}

std::filesystem::path outputFile(const char* name) {
    return std::filesystem::temp_directory_path() /
           (std::string("vexo-xlsx-bench-") + std::to_string(::getpid()) + "-" + name + ".xlsx");
}

void exportOurs(const std::filesystem::path& file) {
    exportAsExcel(surveyData(), file);
}

// The same cells, the same texts made the same way; libxlsxwriter has only one number type.
void exportLibxlsxwriter(const std::filesystem::path& file) {
    static const char* headers[] = {"TypeShot",    "Length",      "Depth IN", "Depth OUT",
                                    "Heading IN",  "Heading OUT", "Pitch IN", "Pitch OUT",
                                    "Temperature", "Time",        "Marker"};
    lxw_workbook* book = workbook_new(file.c_str());
    for (const Section& section : surveyData().sections) {
        lxw_worksheet* sheet = workbook_add_worksheet(book, section.name.c_str());
        worksheet_write_string(sheet, 0, 0, section.name.c_str(), nullptr);
        worksheet_write_string(
            sheet, 1, 0, ("Direction: " + std::string(name(section.direction))).c_str(), nullptr);
        worksheet_write_string(sheet, 1, 1,
                               ("Unit: " + std::string(name(UnitType::METRIC))).c_str(), nullptr);
        worksheet_write_string(sheet, 2, 0, ("Date: " + formatDate(section.dateSurvey)).c_str(),
                               nullptr);
        for (lxw_col_t c = 0; c < 11; ++c)
            worksheet_write_string(sheet, 4, c, headers[c], nullptr);
        lxw_row_t row = 5;
        const LocalDateTime& d = section.dateSurvey;
        for (const Shot& shot : section.shots) {
            const auto time =
                LocalDateTime::fromComponents(d.year, d.month, d.day, shot.hr, shot.min, shot.sec);
            worksheet_write_string(sheet, row, 0, std::string(name(shot.typeShot)).c_str(),
                                   nullptr);
            worksheet_write_number(sheet, row, 1, shot.length, nullptr);
            worksheet_write_number(sheet, row, 2, shot.depthIn, nullptr);
            worksheet_write_number(sheet, row, 3, shot.depthOut, nullptr);
            worksheet_write_number(sheet, row, 4, shot.headingIn / 10.0, nullptr);
            worksheet_write_number(sheet, row, 5, shot.headingOut / 10.0, nullptr);
            worksheet_write_number(sheet, row, 6, shot.pitchIn / 10.0, nullptr);
            worksheet_write_number(sheet, row, 7, shot.pitchOut / 10.0, nullptr);
            worksheet_write_number(sheet, row, 8, shot.temperature / 10.0, nullptr);
            worksheet_write_string(sheet, row, 9, formatIsoMilliseconds(time).c_str(), nullptr);
            worksheet_write_number(sheet, row, 10, static_cast<double>(shot.marker), nullptr);
            ++row;
        }
    }
    if (workbook_close(book) != LXW_NO_ERROR)
        throw std::runtime_error("libxlsxwriter could not write the workbook");
}

long statusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size()));
    return -1;
}

// Runs `work` with a fresh peak and prints how far the resident size grew, in KiB.
int printPeakGrowth(void (*work)(const std::filesystem::path&), const char* label) {
    surveyData();
    std::ofstream("/proc/self/clear_refs") << "5";
    const long base = statusKiB("VmRSS:");
    const auto file = outputFile(label);
    work(file);
    std::printf("%ld\n", statusKiB("VmHWM:") - base);
    std::filesystem::remove(file);
    return 0;
}

// Peak resident growth of one export in a new process of this program, in MiB: a process that
// has already exported would reuse heap pages it still holds and hide the growth.
double peakGrowthMiB(const char* label) {
    const std::string command = "/proc/" + std::to_string(::getpid()) + "/exe --peak-of=" + label;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    long kib = -1;
    if (std::fscanf(pipe, "%ld", &kib) != 1)
        kib = -1;
    pclose(pipe);
    return kib / 1024.0;
}

std::map<std::string, double> g_peakMiB;

void runExport(benchmark::State& state, const char* label,
               void (*exporter)(const std::filesystem::path&)) {
    surveyData();
    const auto file = outputFile(label);
    if (!g_peakMiB.count(label))
        g_peakMiB[label] = peakGrowthMiB(label);
    for (auto _ : state)
        exporter(file);
    state.counters["peak_MiB"] = g_peakMiB[label];
    state.counters["file_KiB"] = static_cast<double>(std::filesystem::file_size(file)) / 1024.0;
    state.counters["shots"] = kSections * kShotsPerSection;
    std::filesystem::remove(file);
}

void BM_ExportOurs(benchmark::State& state) {
    runExport(state, "ours", exportOurs);
}
void BM_ExportLibxlsxwriter(benchmark::State& state) {
    runExport(state, "libxlsxwriter", exportLibxlsxwriter);
}

BENCHMARK(BM_ExportOurs)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(BM_ExportLibxlsxwriter)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

// Prints the ratios from the fastest repetition of each side. On a shared machine CPU time is
// the steadier figure; wall time includes waiting for the disk and for other processes.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            keepBest(m_bestRealMs[run.run_name.function_name], run.GetAdjustedRealTime());
            keepBest(m_bestCpuMs[run.run_name.function_name], run.GetAdjustedCPUTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        printRatio("wall time", m_bestRealMs);
        printRatio("CPU time", m_bestCpuMs);
        std::printf("peak ours/libxlsxwriter: %.2f (%.1f MiB / %.1f MiB, goal <= 2)\n",
                    g_peakMiB["ours"] / g_peakMiB["libxlsxwriter"], g_peakMiB["ours"],
                    g_peakMiB["libxlsxwriter"]);
    }

private:
    static void keepBest(double& best, double ms) { best = best == 0 ? ms : std::min(best, ms); }
    static void printRatio(const char* what, std::map<std::string, double>& best) {
        const double ours = best["BM_ExportOurs"];
        const double anchor = best["BM_ExportLibxlsxwriter"];
        if (ours > 0 && anchor > 0)
            std::printf("%s ours/libxlsxwriter: %.2f (%.0f ms / %.0f ms, goal <= 1.5)\n", what,
                        ours / anchor, ours, anchor);
    }

    std::map<std::string, double> m_bestRealMs;
    std::map<std::string, double> m_bestCpuMs;
};

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--peak-of=ours")
        return printPeakGrowth(exportOurs, "ours");
    if (argc == 2 && std::string(argv[1]) == "--peak-of=libxlsxwriter")
        return printPeakGrowth(exportLibxlsxwriter, "libxlsxwriter");
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
