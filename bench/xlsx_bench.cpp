// Spreadsheet export: our writer (exportAsExcel, workbook model + XML + libzip) against
// libxlsxwriter writing the same cells to the same kind of file, on three surveys: 100,000 shots
// in 200 sections, 100,000 one-leg sections (as many sheets), and the decoding benchmarks'
// 16 MiB dump. The writer must be linear in sheets and cells: within 3x of libxlsxwriter.
//
// Time: Google Benchmark's real time per export, file written included.
// Memory: each export runs once more in a new process of this program (--peak-of=...), which
// builds the input, resets its peak resident size (/proc/self/clear_refs, "5"), exports and
// prints VmHWM minus the resident size it started from. libxlsxwriter keeps its sheet XML in
// temporary files on disk, which is outside the resident size by design.

#include "benchdump.h"
#include "decoder.h"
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
#include <vector>

#include <unistd.h>

using namespace vexo;
using vexo::bench::makeDump;

namespace {

constexpr int kSections = 200;
constexpr int kShotsPerSection = 500;
constexpr int kOneLegSections = 100000;

std::uint32_t g_seed = 12345;
int nextValue(int range) {
    g_seed = g_seed * 1664525u + 1013904223u;
    return static_cast<int>((g_seed >> 8) % static_cast<std::uint32_t>(range));
}

Shot randomShot(int i, bool last) {
    Shot shot;
    shot.typeShot = last ? TypeShot::EOC : static_cast<TypeShot>(nextValue(3));
    shot.length = nextValue(5000) / 100.0;
    shot.depthIn = (nextValue(20000) - 10000) / 100.0;
    shot.depthOut = (nextValue(20000) - 10000) / 100.0;
    shot.headingIn = nextValue(3600);
    shot.headingOut = nextValue(3600);
    shot.pitchIn = nextValue(1800) - 900;
    shot.pitchOut = nextValue(1800) - 900;
    shot.temperature = nextValue(300);
    shot.hr = 9 + i / 120;
    shot.min = (i / 2) % 60;
    shot.sec = nextValue(60);
    shot.marker = nextValue(256);
    return shot;
}

SectionList randomSurvey(int sections, int shotsPerSection, const char* nameFormat) {
    SectionList l;
    for (int s = 0; s < sections; ++s) {
        Section section;
        char name[16];
        std::snprintf(name, sizeof name, nameFormat, s);
        section.name = name;
        section.direction = s % 2 ? SurveyDirection::SURVEY_OUT : SurveyDirection::SURVEY_IN;
        section.dateSurvey = LocalDateTime::fromComponents(2023, 1 + s % 12, 1 + s % 28, 9, 0);
        for (int i = 0; i < shotsPerSection; ++i)
            section.shots.push_back(randomShot(i, i + 1 == shotsPerSection));
        l.sections.push_back(std::move(section));
    }
    return l;
}

enum class Survey { Long, OneLeg, LargeDump };
constexpr const char* kSurveyNames[] = {"200x500", "100000x1", "16MiB"};

// A download as the decoder would leave it: three-character names, values of the dump's ranges;
// one-leg sections numbered, so every sheet name is the section's; the shared 16 MiB dump as
// decoded.
const SectionList& surveyData(Survey survey) {
    static const SectionList longSections = randomSurvey(kSections, kShotsPerSection, "%03d");
    static const SectionList oneLeg = randomSurvey(kOneLegSections, 2, "%05d");
    static const SectionList largeDump = [] {
        SectionList l;
        const testing::FixedClock clock(LocalDateTime::fromComponents(2026, 1, 1));
        analyzeTransferBuffer(makeDump(), l, clock);
        return l;
    }();
    switch (survey) {
    case Survey::Long:
        return longSections;
    case Survey::OneLeg:
        return oneLeg;
    case Survey::LargeDump:
        break;
    }
    return largeDump;
}

std::size_t shotCount(const SectionList& list) {
    std::size_t n = 0;
    for (const Section& s : list.sections)
        n += s.shots.size();
    return n;
}

// Sheet names as our writer makes them of these names (letters and digits, no case clash): the
// name, then "(2)", "(3)", ... for later sections of the same name.
std::vector<std::string> sheetNames(const SectionList& list) {
    std::map<std::string, int> seen;
    std::vector<std::string> names;
    for (const Section& s : list.sections) {
        const int n = ++seen[s.name];
        names.push_back(n == 1 ? s.name : s.name + "(" + std::to_string(n) + ")");
    }
    return names;
}

std::filesystem::path outputFile(const char* name) {
    return std::filesystem::temp_directory_path() /
           (std::string("vexo-xlsx-bench-") + std::to_string(::getpid()) + "-" + name + ".xlsx");
}

Survey g_survey = Survey::Long;

void exportOurs(const std::filesystem::path& file) {
    exportAsExcel(surveyData(g_survey), file);
}

// The same cells, the same texts made the same way; libxlsxwriter has only one number type.
void exportLibxlsxwriter(const std::filesystem::path& file) {
    static const char* headers[] = {"TypeShot",    "Length",      "Depth IN", "Depth OUT",
                                    "Heading IN",  "Heading OUT", "Pitch IN", "Pitch OUT",
                                    "Temperature", "Time",        "Marker"};
    lxw_workbook* book = workbook_new(file.c_str());
    const SectionList& list = surveyData(g_survey);
    const std::vector<std::string> names = sheetNames(list);
    for (std::size_t i = 0; i < list.sections.size(); ++i) {
        const Section& section = list.sections[i];
        lxw_worksheet* sheet = workbook_add_worksheet(book, names[i].c_str());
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
    surveyData(g_survey);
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
double peakGrowthMiB(const std::string& label) {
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

void runExport(benchmark::State& state, const char* side,
               void (*exporter)(const std::filesystem::path&)) {
    g_survey = static_cast<Survey>(state.range(0));
    const SectionList& list = surveyData(g_survey);
    const std::string label = std::string(side) + "-" + kSurveyNames[state.range(0)];
    const auto file = outputFile(label.c_str());
    if (!g_peakMiB.count(label))
        g_peakMiB[label] = peakGrowthMiB(label);
    for (auto _ : state)
        exporter(file);
    state.SetLabel(kSurveyNames[state.range(0)]);
    state.counters["peak_MiB"] = g_peakMiB[label];
    state.counters["file_KiB"] = static_cast<double>(std::filesystem::file_size(file)) / 1024.0;
    state.counters["sheets"] = static_cast<double>(list.sections.size());
    state.counters["shots"] = static_cast<double>(shotCount(list));
    std::filesystem::remove(file);
}

void BM_ExportOurs(benchmark::State& state) {
    runExport(state, "ours", exportOurs);
}
void BM_ExportLibxlsxwriter(benchmark::State& state) {
    runExport(state, "libxlsxwriter", exportLibxlsxwriter);
}

// One pair per survey, side by side.
BENCHMARK(BM_ExportOurs)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->DenseRange(0, 2);
BENCHMARK(BM_ExportLibxlsxwriter)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->DenseRange(0, 2);

// Prints the ratios from the fastest repetition of each side. On a shared machine CPU time is
// the steadier figure; wall time includes waiting for the disk and for other processes.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            const std::string key = run.run_name.function_name + "/" + run.run_name.args;
            keepBest(m_bestRealMs[key], run.GetAdjustedRealTime());
            keepBest(m_bestCpuMs[key], run.GetAdjustedCPUTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (int survey = 0; survey < 3; ++survey) {
            const std::string args = std::to_string(survey);
            std::printf("%s:\n", kSurveyNames[survey]);
            printRatio("  wall time", m_bestRealMs, args);
            printRatio("  CPU time", m_bestCpuMs, args);
            const double ours = g_peakMiB[std::string("ours-") + kSurveyNames[survey]];
            const double anchor = g_peakMiB[std::string("libxlsxwriter-") + kSurveyNames[survey]];
            std::printf("  peak ours/libxlsxwriter: %.2f (%.1f MiB / %.1f MiB)\n", ours / anchor,
                        ours, anchor);
        }
    }

private:
    static void keepBest(double& best, double ms) { best = best == 0 ? ms : std::min(best, ms); }
    static void printRatio(const char* what, std::map<std::string, double>& best,
                           const std::string& args) {
        const double ours = best["BM_ExportOurs/" + args];
        const double anchor = best["BM_ExportLibxlsxwriter/" + args];
        if (ours > 0 && anchor > 0)
            std::printf("%s ours/libxlsxwriter: %.2f (%.0f ms / %.0f ms, goal <= 3)\n", what,
                        ours / anchor, ours, anchor);
    }

    std::map<std::string, double> m_bestRealMs;
    std::map<std::string, double> m_bestCpuMs;
};

} // namespace

int main(int argc, char** argv) {
    // --peak-of=SIDE-SURVEY: one export in this fresh process, for its peak.
    if (argc == 2 && std::string(argv[1]).rfind("--peak-of=", 0) == 0) {
        const std::string label = std::string(argv[1]).substr(10);
        for (int survey = 0; survey < 3; ++survey) {
            g_survey = static_cast<Survey>(survey);
            if (label == std::string("ours-") + kSurveyNames[survey])
                return printPeakGrowth(exportOurs, label.c_str());
            if (label == std::string("libxlsxwriter-") + kSurveyNames[survey])
                return printPeakGrowth(exportLibxlsxwriter, label.c_str());
        }
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
