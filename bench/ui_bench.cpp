// The Data tab with 1,000 sections of 50 shots: building the card list, and the repaint that
// a change of `busy` causes, beside the reference of a repaint that rebuilds every card with
// its picture (what drawing the list afresh at each repaint would cost). Goals: list under 1 s,
// repaint under 5 ms. Each repaint here includes the synchronous drawing of the visible window.
// The CLI tab: one more entry in a console of 500 (wrapped, selectable text per entry), goal
// one frame (16 ms).
// Opening a saved 16 MiB dump in the window without an instrument: the time until its cards
// are there and the event loop's longest stall meanwhile (goal: none over 100 ms). The section
// view of a 10,000-shot section: a repaint while panning the plan (goal: under 16 ms).
#include "benchdump.h"
#include "clipage.h"
#include "clock.h"
#include "datapage.h"
#include "myhomepage.h"
#include "myhomepagestate.h"
#include "planview.h"
#include "sectioncard.h"
#include "sectionview.h"
#include "siminstrument.h"
#include "stallmeter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <random>

namespace {

using namespace vexo;

constexpr int sectionCount = 1000;
constexpr int shotsPerSection = 50;

// A wandering passage: headings drift, depths follow on, the last shot closes the chain.
std::vector<Section> survey() {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> turn(-300, 300);
    std::uniform_real_distribution<double> length(1.0, 12.0);
    std::uniform_real_distribution<double> climb(-1.0, 1.0);
    std::vector<Section> sections(sectionCount);
    for (int i = 0; i < sectionCount; ++i) {
        Section& s = sections[i];
        s.name = std::string{char('A' + i % 26), char('A' + (i / 26) % 26), char('0' + i % 10)};
        s.dateSurvey = LocalDateTime::fromComponents(2020 + i % 5, 1 + i % 12, 1 + i % 28);
        int heading = (i * 37) % 3600;
        double depth = 0;
        for (int k = 0; k < shotsPerSection; ++k) {
            Shot shot;
            shot.typeShot = k + 1 == shotsPerSection ? TypeShot::EOC : TypeShot::STD;
            heading = ((heading + turn(random)) % 3600 + 3600) % 3600;
            shot.headingIn = shot.headingOut = heading;
            shot.length = k + 1 == shotsPerSection ? 0.0 : length(random);
            shot.depthIn = depth;
            depth += climb(random) * shot.length * 0.5;
            shot.depthOut = k + 1 == shotsPerSection ? shot.depthIn : depth;
            s.shots.push_back(shot);
        }
    }
    return sections;
}

class FixedClock final : public Clock {
public:
    LocalDateTime now() const override { return LocalDateTime::fromComponents(2026, 1, 1); }
};

// A connected window, idle, on the Data tab.
std::unique_ptr<MyHomePage> window() {
    SimInstrument::Options options;
    options.timing = SimTiming::instant();
    auto page = std::make_unique<MyHomePage>(std::make_unique<SimInstrument>(options),
                                             std::make_unique<FixedClock>());
    page->resize(960, 720);
    page->show();
    const QDeadlineTimer deadline(10000);
    while ((page->state().busy || page->repaintPending()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return page;
}

// Lets the layout settle, as the event loop would right after a repaint.
void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void clearCards(MyHomePage& page) {
    page.state().sectionList.sections.clear();
    page.dataPage()->refreshFromState();
    settle();
}

void BM_DataTab_BuildList(benchmark::State& st) {
    const std::vector<Section> sections = survey();
    auto page = window();
    for (auto _ : st) {
        st.PauseTiming();
        clearCards(*page);
        page->state().sectionList.sections = sections;
        st.ResumeTiming();
        page->dataPage()->refreshFromState();
        while (page->dataPage()->cardsPending())
            QCoreApplication::processEvents();
        settle();
        page->repaint(); // first drawing of the visible cards
    }
    if (page->dataPage()->cards().size() != sections.size())
        st.SkipWithError("cards missing");
    st.counters["cards"] = static_cast<double>(page->dataPage()->cards().size());
}
BENCHMARK(BM_DataTab_BuildList)->Unit(benchmark::kMillisecond)->Iterations(5);

// One card of a 50-shot section: plan view and SVG text, then also its picture (made when the
// card is first drawn).
void BM_SectionCard_Build(benchmark::State& st) {
    const std::vector<Section> sections = survey();
    const bool withPicture = st.range(0) != 0;
    std::size_t i = 0;
    for (auto _ : st) {
        const SectionCard card(sections[i++ % sections.size()]);
        if (withPicture)
            benchmark::DoNotOptimize(card.thumbnail().size());
    }
}
BENCHMARK(BM_SectionCard_Build)->ArgName("picture")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Repaint_BusyChange(benchmark::State& st) {
    auto page = window();
    page->state().sectionList.sections = survey();
    page->updateFromState();
    settle();
    const SectionCard* first = page->dataPage()->cards().front();
    for (auto _ : st) {
        page->state().busy = !page->state().busy;
        page->updateFromState();
        page->repaint();
    }
    if (page->dataPage()->cards().front() != first)
        st.SkipWithError("cards were rebuilt");
    page->state().busy = false;
}
BENCHMARK(BM_Repaint_BusyChange)->Unit(benchmark::kMillisecond);

// Reference: the same repaint if every card were made afresh, picture included, as drawing the
// list anew at each repaint would do.
void BM_Repaint_RebuildingAllCards_Reference(benchmark::State& st) {
    const std::vector<Section> sections = survey();
    auto page = window();
    page->state().sectionList.sections = sections;
    page->updateFromState();
    settle();
    for (auto _ : st) {
        page->state().busy = !page->state().busy;
        page->state().sectionList.sections.clear();
        page->dataPage()->refreshFromState();
        page->state().sectionList.sections = sections;
        page->updateFromState();
        for (const SectionCard* card : page->dataPage()->cards())
            benchmark::DoNotOptimize(card->thumbnail().size());
        settle();
        page->repaint();
    }
    page->state().busy = false;
}
BENCHMARK(BM_Repaint_RebuildingAllCards_Reference)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CliTab_AppendToLongConsole(benchmark::State& st) {
    auto page = window();
    page->tabBar()->setCurrentIndex(2);
    QStringList& lines = page->state().consoleLines;
    const QString answer = QStringLiteral("getname\ngetdata\nreadfile <name>\nlistwifinet\n");
    for (int i = 0; i < 250; ++i)
        lines << QStringLiteral("listcommands") << answer;
    page->updateFromState();
    settle();
    for (auto _ : st) {
        lines << QStringLiteral("getclickthreshold");
        page->updateFromState();
        settle();
        page->repaint();
    }
    st.counters["entries"] = static_cast<double>(page->cliPage()->consoleCards().size());
}
BENCHMARK(BM_CliTab_AppendToLongConsole)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_Window_OpenSavedDump16MiB(benchmark::State& st) {
    const QTemporaryDir dir;
    const QString path = dir.filePath("survey.bin");
    {
        const auto bytes = vexo::bench::makeDump();
        std::ofstream(path.toStdString(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    double longestStallMs = 0;
    std::size_t cards = 0;
    for (auto _ : st) {
        st.PauseTiming();
        SimInstrument::Options options;
        options.pluggedIn = false;
        auto page = std::make_unique<MyHomePage>(std::make_unique<SimInstrument>(options),
                                                 std::make_unique<FixedClock>());
        page->resize(960, 720);
        page->show();
        QCoreApplication::processEvents();
        st.ResumeTiming();
        vexo::bench::StallMeter meter;
        page->openFile(path);
        const QDeadlineTimer deadline(60000);
        while ((page->state().busy || page->repaintPending() || !page->dataPage() ||
                page->dataPage()->cardsPending()) &&
               !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const double stallMs = meter.longestMs();
        st.PauseTiming();
        cards = page->dataPage() ? page->dataPage()->cards().size() : 0;
        longestStallMs = std::max(longestStallMs, stallMs);
        page.reset();
        st.ResumeTiming();
    }
    if (cards == 0)
        st.SkipWithError("nothing opened");
    st.counters["cards"] = double(cards);
    st.counters["longest_stall_ms"] = longestStallMs;
}
BENCHMARK(BM_Window_OpenSavedDump16MiB)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// A passage of 10,000 shots, panned a few pixels at each repaint, at the fitted zoom.
void BM_SectionView_PanRepaint10000Shots(benchmark::State& st) {
    Section section = survey().front();
    std::mt19937 random(11);
    std::uniform_int_distribution<int> turn(-300, 300);
    section.shots.clear();
    int heading = 0;
    for (int k = 0; k < 10000; ++k) {
        Shot shot;
        heading = ((heading + turn(random)) % 3600 + 3600) % 3600;
        shot.headingOut = static_cast<std::int16_t>(heading);
        shot.length = 3.0 + k % 7;
        section.shots.push_back(shot);
    }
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
BENCHMARK(BM_SectionView_PanRepaint10000Shots)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "vexo.*=false");
    // Downloads are archived under the user's data folder: this run keeps its own.
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
