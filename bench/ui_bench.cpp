// The Data tab with 1,000 sections of 50 shots: building the card list, and the repaint that
// a change of `busy` causes, beside the reference of a repaint that rebuilds every card with
// its picture (what drawing the list afresh at each repaint would cost). Goals: list under 1 s,
// repaint under 5 ms. Each repaint here includes the synchronous drawing of the visible window.
// The CLI tab: one more entry in a console of 500 (wrapped, selectable text per entry), goal
// one frame (16 ms).
// Opening a saved 16 MiB dump in the window without an instrument: the time until its cards
// are there and the event loop's longest stall meanwhile (goal: none over 100 ms). The section
// view of a 10,000-shot section: a repaint while panning the plan (goal: under 16 ms).
// A dump of 100,000 one-leg sections: the first cards drawn within 200 ms of the decode's end,
// no stall over 50 ms, the process under 300 MB; dragging its list from top to bottom, every
// frame under 16 ms, with the cards in columns as with the single column they were in before;
// narrowing it with the filter field, under 100 ms a change. Figures of a release build on a
// machine shared with other builds, the single column before the columns and the filter came
// and the columns after, run in turn: first cards 7.6 to 12.7 ms before, 13.0 to 13.3 after
// (twice the cards on the first screen); longest stall 9.5 to 11.8 ms before, 13.0 to 14.8
// after; peak 69 MB before, 71 after. Dragging: 2.3 ms a frame on average before (longest 4.0
// to 9.2), 3.4 to 3.6 ms after in two columns (longest 8.0 to 14.5), 2.2 ms in the reference
// column. The filter: 15 ms a change.
// "Recent downloads" over twenty 16 MiB archived downloads: the menu opens under 0.5 s, beside
// counting their sections as it opens (the reference).
#include "benchdump.h"
#include "clipage.h"
#include "clock.h"
#include "datapage.h"
#include "dmpfile.h"
#include "downloadarchive.h"
#include "dumpbuilder.h"
#include "myhomepage.h"
#include "myhomepagestate.h"
#include "planview.h"
#include "recentdownloadsmenu.h"
#include "sectioncard.h"
#include "sectionlistmodel.h"
#include "sectionlistview.h"
#include "sectionview.h"
#include "siminstrument.h"
#include "stallmeter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>

namespace {

using namespace vexo;

constexpr int sectionCount = 1000;
constexpr int shotsPerSection = 50;
constexpr int manySections = 100000;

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

// A window without the instrument, shown and drawn, to open saved dumps in.
std::unique_ptr<MyHomePage> windowWithoutInstrument() {
    SimInstrument::Options options;
    options.pluggedIn = false;
    auto page = std::make_unique<MyHomePage>(std::make_unique<SimInstrument>(options),
                                             std::make_unique<FixedClock>());
    page->resize(960, 720);
    page->show();
    QCoreApplication::processEvents();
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
        QCoreApplication::processEvents(); // the list's own layout and paint requests
        page->repaint();                   // first drawing of the visible cards
    }
    const auto rows = static_cast<std::size_t>(page->dataPage()->sectionModel()->rowCount());
    if (rows != sections.size())
        st.SkipWithError("cards missing");
    st.counters["cards"] = static_cast<double>(rows);
    st.counters["cards_made"] = double(page->dataPage()->sectionModel()->cardsMade());
}
BENCHMARK(BM_DataTab_BuildList)->Unit(benchmark::kMillisecond)->Iterations(5);

// One card of a 50-shot section: plan view, SVG text and picture (made when the card is first
// drawn).
void BM_SectionCard_Build(benchmark::State& st) {
    const std::vector<Section> sections = survey();
    std::size_t i = 0;
    for (auto _ : st) {
        const SectionCard card(sections[i++ % sections.size()]);
        benchmark::DoNotOptimize(card.thumbnail().size());
    }
}
BENCHMARK(BM_SectionCard_Build)->Unit(benchmark::kMicrosecond);

void BM_Repaint_BusyChange(benchmark::State& st) {
    auto page = window();
    page->state().sectionList.sections = survey();
    page->updateFromState();
    settle();
    QCoreApplication::processEvents();
    page->repaint();
    const std::size_t made = page->dataPage()->sectionModel()->cardsMade();
    if (made == 0)
        st.SkipWithError("no card drawn");
    for (auto _ : st) {
        page->state().busy = !page->state().busy;
        page->updateFromState();
        page->repaint();
    }
    if (page->dataPage()->sectionModel()->cardsMade() != made)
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
        for (const Section& section : sections)
            benchmark::DoNotOptimize(SectionCard(section).thumbnail().size());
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
        auto page = windowWithoutInstrument();
        st.ResumeTiming();
        vexo::bench::StallMeter meter;
        page->openFile(path);
        const QDeadlineTimer deadline(60000);
        while ((page->state().busy || page->repaintPending() || !page->dataPage()) &&
               !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const double stallMs = meter.longestMs();
        st.PauseTiming();
        cards = page->dataPage() ? page->dataPage()->sectionModel()->rowCount() : 0;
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

// 100,000 sections of one leg each (4.2 MB, the shape of a survey memory full of short
// sections), written once for the benchmarks below.
QString manySectionsDump(const QTemporaryDir& dir) {
    const QString path = dir.filePath("many.bin");
    vexo::testing::DumpBuilder b;
    for (int s = 0; s < manySections; ++s) {
        const char name[3] = {char('A' + s % 26), char('A' + s / 26 % 26), char('0' + s % 10)};
        b.header(2, 24, 1 + s % 12, 1 + s % 28, s % 24, s % 60, {name, 3}, s % 2);
        b.record({.headingIn = static_cast<std::int16_t>(s * 7 % 3600),
                  .headingOut = static_cast<std::int16_t>(s * 7 % 3600),
                  .lengthCm = static_cast<std::int16_t>(100 + s % 900),
                  .depthInCm = static_cast<std::int16_t>(s % 300),
                  .depthOutCm = static_cast<std::int16_t>(s % 300 + 20)});
        b.eoc();
    }
    std::ofstream(path.toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data().data()),
               static_cast<std::streamsize>(b.data().size()));
    return path;
}

// Resident memory of the process now and at its peak, in MB (Linux only; 0 elsewhere).
std::pair<double, double> residentMb() {
    std::pair<double, double> mb{0, 0};
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:"))
            mb.first = std::stod(line.substr(6)) / 1024;
        else if (line.starts_with("VmHWM:"))
            mb.second = std::stod(line.substr(6)) / 1024;
    }
    return mb;
}

// Notes the first time a card is painted after `armed` is set.
class FirstCardPaint final : public QObject {
public:
    explicit FirstCardPaint(const MyHomePage& page)
        : m_page(page) {
        qApp->installEventFilter(this);
    }
    ~FirstCardPaint() override { qApp->removeEventFilter(this); }
    void arm() {
        m_clock.start();
        m_armed = true;
    }
    bool armed() const { return m_armed; }
    std::optional<double> ms() const { return m_ms; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_armed && !m_ms && event->type() == QEvent::Paint && m_page.dataPage() &&
            watched == m_page.dataPage()->list()->viewport() &&
            m_page.dataPage()->sectionModel()->rowCount() > 0)
            m_ms = static_cast<double>(m_clock.nsecsElapsed()) / 1e6;
        return false;
    }

private:
    const MyHomePage& m_page;
    QElapsedTimer m_clock;
    bool m_armed = false;
    std::optional<double> m_ms;
};

// Runs the event loop until the list's scroll range has not changed for 300 ms: its rows are
// laid out in batches.
void waitForLayout(const QAbstractScrollArea& list, const QDeadlineTimer& deadline) {
    int range = -1;
    QElapsedTimer steady;
    while (!deadline.hasExpired()) {
        const int now = list.verticalScrollBar()->maximum();
        if (now != range) {
            range = now;
            steady.start();
        } else if (steady.elapsed() >= 300) {
            return;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
}

// Opening a dump of 100,000 sections without the instrument: how long after the decode's end
// the first cards are drawn, the event loop's longest stall from the opening until the list
// is complete and drawn (or 20 s have gone), and the process's memory then. Goals: 200 ms, 50 ms,
// 300 MB. Run it alone (--benchmark_filter) for the memory figures to be its own.
void BM_Window_OpenDump100kSections(benchmark::State& st) {
    const QTemporaryDir dir;
    const QString path = manySectionsDump(dir);
    double firstCardsMs = 0, longestStallMs = 0;
    std::size_t cards = 0;
    for (auto _ : st) {
        auto page = windowWithoutInstrument();
        FirstCardPaint firstPaint(*page);
        // The decode has ended when the sections are in the state.
        QObject::connect(&page->state(), &MyHomePageState::refreshRequested, &firstPaint, [&] {
            if (!firstPaint.armed() && !page->state().sectionList.sections.empty())
                firstPaint.arm();
        });
        vexo::bench::StallMeter meter;
        page->openFile(path);
        const QDeadlineTimer deadline(20000);
        while ((page->state().busy || page->repaintPending() || !page->dataPage() ||
                !firstPaint.ms()) &&
               !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        // The list lays its rows out in batches after the first cards are drawn: the stalls
        // count until the last one, when the scroll range stops growing.
        waitForLayout(*page->dataPage()->list(), deadline);
        longestStallMs = std::max(longestStallMs, meter.longestMs());
        firstCardsMs = std::max(firstCardsMs, firstPaint.ms().value_or(-1));
        cards = page->dataPage() ? page->dataPage()->sectionModel()->rowCount() : 0;
        const auto [rss, peak] = residentMb();
        st.counters["rss_mb"] = rss;
        st.counters["peak_rss_mb"] = peak;
    }
    st.counters["sections"] = manySections;
    st.counters["cards"] = double(cards);
    st.counters["first_cards_ms"] = firstCardsMs;
    st.counters["longest_stall_ms"] = longestStallMs;
}
BENCHMARK(BM_Window_OpenDump100kSections)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The card list over 100,000 sections: making its rows when a dump opens, and bringing them in
// line with the state at every later repaint (nothing changed: every row is compared).
void BM_SectionListModel100k(benchmark::State& st) {
    const bool build = st.range(0) != 0;
    SectionList list;
    list.sections.resize(manySections);
    for (int s = 0; s < manySections; ++s) {
        Section& section = list.sections[static_cast<std::size_t>(s)];
        section.name = {char('A' + s % 26), char('A' + s / 26 % 26), char('0' + s % 10)};
        section.dateSurvey = LocalDateTime::fromComponents(2024, 1 + s % 12, 1 + s % 28);
        section.shots.resize(2);
    }
    const std::vector<bool> isNew;
    SectionListModel kept(list, isNew);
    for (auto _ : st) {
        if (build) {
            SectionListModel model(list, isNew);
            benchmark::DoNotOptimize(model.rowCount());
        } else {
            benchmark::DoNotOptimize(kept.sync());
        }
    }
}
BENCHMARK(BM_SectionListModel100k)->ArgName("build")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The Data tab of a window without the instrument, showing the dump of 100,000 sections with
// its list laid out to the end.
std::unique_ptr<MyHomePage> windowWith100kSections(const QTemporaryDir& dir) {
    auto page = windowWithoutInstrument();
    page->openFile(manySectionsDump(dir));
    // The Data tab is shown by the layout, from the event loop, after the repaint.
    const QDeadlineTimer deadline(60000);
    while ((page->state().busy || page->repaintPending() || !page->dataPage() ||
            !page->dataPage()->list()->isVisible()) &&
           !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    if (page->dataPage())
        waitForLayout(*page->dataPage()->list(), deadline);
    return page;
}

// The same list dragged from top to bottom in 500 frames, each showing cards never shown
// before (the costliest way through it): the time of each repaint, its mean and the longest.
// Goal: every frame under 16 ms. In columns as the list is laid out (argument 0), beside the
// reference of the single column the list had before (argument 1): a frame of columns shows
// as many more cards as there are columns.
void BM_DataTab_Scroll100kSections(benchmark::State& st) {
    const QTemporaryDir dir;
    auto page = windowWith100kSections(dir);
    if (!page->dataPage()) {
        st.SkipWithError("nothing opened");
        return;
    }
    SectionListView* list = page->dataPage()->list();
    if (st.range(0) != 0) {
        list->setWrapping(false);
        list->setFlow(QListView::TopToBottom);
        waitForLayout(*list, QDeadlineTimer(60000));
    }
    QScrollBar* bar = list->verticalScrollBar();
    constexpr int frames = 500;
    const int step = std::max(1, bar->maximum() / frames);
    double longestMs = 0;
    QElapsedTimer frame;
    for (auto _ : st) {
        frame.start();
        bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + step);
        page->repaint();
        longestMs = std::max(longestMs, static_cast<double>(frame.nsecsElapsed()) / 1e6);
    }
    st.counters["columns"] = list->isWrapping() ? list->columns() : 1;
    st.counters["longest_frame_ms"] = longestMs;
    st.counters["cards_made"] = double(page->dataPage()->sectionModel()->cardsMade());
    st.counters["cards_kept"] = double(page->dataPage()->sectionModel()->cardsKept());
}
BENCHMARK(BM_DataTab_Scroll100kSections)
    ->ArgName("one_column_reference")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(500);

// Typing in the filter field over 100,000 sections, in turn a word that 148 of the names hold
// and nothing: each change filters every row, lays the shown ones out and draws them.
// Goal: under 100 ms a change, so that typing is not held up.
void BM_DataTab_Filter100kSections(benchmark::State& st) {
    const QTemporaryDir dir;
    auto page = windowWith100kSections(dir);
    if (!page->dataPage()) {
        st.SkipWithError("nothing opened");
        return;
    }
    QLineEdit* field = page->dataPage()->filterField();
    SectionListView* list = page->dataPage()->list();
    int narrowed = 0;
    bool word = false;
    for (auto _ : st) {
        word = !word;
        field->setText(word ? QStringLiteral("AB") : QString());
        list->settle();
        page->repaint();
        if (word)
            narrowed = list->model()->rowCount();
    }
    st.counters["shown"] = narrowed;
    st.counters["sections"] = manySections;
}
BENCHMARK(BM_DataTab_Filter100kSections)->Unit(benchmark::kMillisecond)->Iterations(20);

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

// Twenty archived 16 MiB downloads (one .dmp text of the bench dump, linked under twenty
// archive names): opening "Recent downloads" (goal: under 0.5 s however large the files),
// beside the reference of listing them with their sections counted, as the menu once did.
struct TwentyLargeDownloads {
    TwentyLargeDownloads() {
        page = window();
        folder = page->state().archiveFolder();
        std::filesystem::create_directories(folder);
        const std::filesystem::path first =
            folder / archiveFileName(LocalDateTime::fromComponents(2025, 12, 1, 8, 0, 0), "1");
        std::ofstream(first, std::ios::binary) << toDmpText(bench::makeDump());
        for (int i = 2; i <= 20; ++i)
            std::filesystem::create_hard_link(
                first,
                folder / archiveFileName(LocalDateTime::fromComponents(2025, 12, i, 8, 0, 0), "1"));
    }
    std::unique_ptr<MyHomePage> page;
    std::filesystem::path folder;
};

TwentyLargeDownloads& twentyLargeDownloads() {
    static TwentyLargeDownloads downloads;
    return downloads;
}

void BM_RecentDownloads_OpenMenu20x16MiB(benchmark::State& st) {
    TwentyLargeDownloads& downloads = twentyLargeDownloads();
    RecentDownloadsMenu menu(downloads.page->state());
    for (auto _ : st)
        menu.fill();
    st.counters["entries"] = double(menu.actions().size());
}
BENCHMARK(BM_RecentDownloads_OpenMenu20x16MiB)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_RecentDownloads_CountingAll_Reference(benchmark::State& st) {
    TwentyLargeDownloads& downloads = twentyLargeDownloads();
    const FixedClock clock;
    for (auto _ : st)
        benchmark::DoNotOptimize(listArchiveCounted(downloads.folder, 20, clock));
}
BENCHMARK(BM_RecentDownloads_CountingAll_Reference)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "vexo.*=false");
    // Downloads are archived under the user's data folder: this run keeps its own.
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    // The port locks too, so that runs beside it use the same simulated port name freely.
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
