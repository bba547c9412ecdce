// The Data tab with 1,000 sections of 50 shots: building the card list, and the repaint that
// a change of `busy` causes, beside the reference of a repaint that rebuilds every card with
// its picture (what drawing the list afresh at each repaint would cost). Goals: list under 1 s,
// repaint under 5 ms. Each repaint here includes the synchronous drawing of the visible window.
// The CLI tab: one more entry in a console of 500 (wrapped, selectable text per entry), goal
// one frame (16 ms).
#include "clipage.h"
#include "clock.h"
#include "datapage.h"
#include "myhomepage.h"
#include "myhomepagestate.h"
#include "sectioncard.h"
#include "siminstrument.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTabBar>

#include <benchmark/benchmark.h>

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

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "vexo.*=false");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
