// The Cave tab on a cave of 1,000 sections of 50 shots, tied end to start into one piece: from
// opening the file to the plan's first frame (goal: within 200 ms), a frame of the plan panned
// or zoomed (goal: under 16 ms; it moves the last drawing) and the whole plan drawn anew (once
// the movement pauses), beside the section view's own plan panned, for one section of 50 shots
// and for one passage of as many shots as the whole cave.

#include "cavefile.h"
#include "cavepage.h"
#include "caveplanview.h"
#include "cavesession.h"
#include "clock.h"
#include "myhomepagestate.h"
#include "nodialog.h"
#include "planview.h"
#include "sectionview.h"
#include "siminstrument.h"
#include "surveymemory.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace vexo;

constexpr int kSections = 1000;
constexpr int kShots = 50;

std::vector<SimSection> memory() {
    SurveyMemoryOptions options;
    options.sections = kSections;
    options.minShots = kShots;
    options.maxShots = kShots;
    options.now = LocalDateTime::fromComponents(2026, 6, 1);
    return generateSurveyMemory(options);
}

const QTemporaryDir& folder() {
    static const QTemporaryDir dir;
    return dir;
}

// The cave file, made once: every survey's station 0 tied to the end of the one before.
const QString& cavePath() {
    static const QString path = [] {
        const QString file = folder().filePath(QStringLiteral("bench.vxcave"));
        cave::CaveFile cave = cave::CaveFile::create(file.toStdString());
        const auto added = cave.add({{encodeDump(memory()), {"bench.dmp", std::nullopt, ""}}});
        for (std::size_t i = 1; i < added.size(); ++i)
            cave.tie(added[i - 1].survey + ".end", added[i].survey + ".0");
        return file;
    }();
    return path;
}

std::unique_ptr<MyHomePageState> pageState() {
    SimInstrument::Options options;
    options.timing = SimTiming::instant();
    options.pluggedIn = false;
    return std::make_unique<MyHomePageState>(std::make_unique<SimInstrument>(options),
                                             std::make_unique<SystemClock>(),
                                             std::make_unique<bench::NoDialog>());
}

void BM_CavePage_OpenToFirstFrame(benchmark::State& st) {
    const QString& path = cavePath();
    for (auto _ : st) {
        st.PauseTiming();
        auto state = pageState();
        CavePage page(*state);
        page.resize(1280, 800);
        page.show();
        QCoreApplication::processEvents();
        st.ResumeTiming();
        state->cave().openCave(path);
        page.refreshFromState();
        page.planView()->repaint();
    }
    st.counters["stations"] = kSections * (kShots + 1);
}
BENCHMARK(BM_CavePage_OpenToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

struct ShownCave {
    ShownCave()
        : state(pageState())
        , page(*state) {
        page.resize(1280, 800);
        page.show();
        state->cave().openCave(cavePath());
        page.refreshFromState();
        QCoreApplication::processEvents();
        page.planView()->fit();
    }
    std::unique_ptr<MyHomePageState> state;
    CavePage page;
};

void BM_CavePlan_PanFrame(benchmark::State& st) {
    ShownCave shown;
    CavePlanView* plan = shown.page.planView();
    int step = 0;
    for (auto _ : st) {
        plan->panBy(QPointF(step % 2 ? 3 : -3, 2 * (step % 3 - 1)));
        plan->repaint();
        ++step;
    }
}
BENCHMARK(BM_CavePlan_PanFrame)->Unit(benchmark::kMillisecond);

void BM_CavePlan_ZoomFrame(benchmark::State& st) {
    ShownCave shown;
    CavePlanView* plan = shown.page.planView();
    const QPointF centre(plan->width() / 2.0, plan->height() / 2.0);
    int step = 0;
    for (auto _ : st) {
        plan->zoomAbout(centre, step % 2 ? 1.0 / 1.25 : 1.25);
        plan->repaint();
        ++step;
    }
}
BENCHMARK(BM_CavePlan_ZoomFrame)->Unit(benchmark::kMillisecond);

// The whole plan drawn anew, as once a pan or zoom pauses (or the cave changes).
void BM_CavePlan_FullRedraw(benchmark::State& st) {
    ShownCave shown;
    CavePlanView* plan = shown.page.planView();
    for (auto _ : st) {
        plan->fit();
        plan->repaint();
    }
}
BENCHMARK(BM_CavePlan_FullRedraw)->Unit(benchmark::kMillisecond);

// The section view's plan panned, for a section of `range(0)` shots chained from the sample.
void BM_SectionView_PanFrame(benchmark::State& st) {
    const std::vector<SimSection> sections = memory();
    Section section;
    section.name = "PAN";
    for (const SimSection& s : sections) {
        section.shots.insert(section.shots.end(), s.section.shots.begin(), s.section.shots.end());
        if (section.shots.size() >= static_cast<std::size_t>(st.range(0)))
            break;
    }
    // One passage: the closing records of the sections become ordinary shots.
    for (Shot& shot : section.shots)
        shot.typeShot = TypeShot::STD;
    section.shots.resize(static_cast<std::size_t>(st.range(0)));
    SectionView view(section);
    view.resize(1280, 800);
    view.show();
    QCoreApplication::processEvents();
    view.planView()->fit();
    int step = 0;
    for (auto _ : st) {
        view.planView()->panBy(QPointF(step % 2 ? 3 : -3, 2 * (step % 3 - 1)));
        view.planView()->repaint();
        ++step;
    }
}
BENCHMARK(BM_SectionView_PanFrame)
    ->ArgName("shots")
    ->Arg(kShots)
    ->Arg(kSections* kShots)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "vexo.*=false");
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
