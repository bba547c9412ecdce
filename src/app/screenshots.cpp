// Renders each tab of the window, driven against the simulated instrument, to PNG files:
//   vexo-link-screenshots <folder>
// Run offscreen (QT_QPA_PLATFORM=offscreen); scripts/screenshots does.
#include "cardlist.h"
#include "cavefile.h"
#include "clipage.h"
#include "clock.h"
#include "datapage.h"
#include "dmpfile.h"
#include "myapp.h"
#include "myhomepage.h"
#include "myhomepagestate.h"
#include "siminstrument.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cstdio>
#include <fstream>
#include <functional>

namespace {

using vexo::MyHomePage;

// A fixed "now", so that the survey memory and its dates are the same on every run.
class FixedClock final : public vexo::Clock {
public:
    vexo::LocalDateTime now() const override {
        return vexo::LocalDateTime::fromComponents(2026, 5, 20, 14, 30, 0);
    }
};

bool waitIdle(MyHomePage& page) {
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QTest::qWait(20);
        if (!page.state().busy && !page.repaintPending())
            return true;
    }
    return false;
}

void selectTab(MyHomePage& page, int index) {
    page.tabBar()->setCurrentIndex(index);
    QTest::qWait(50);
}

void runCommand(MyHomePage& page, const QString& command) {
    QLineEdit* field = page.cliPage()->commandField();
    field->setText(command);
    QTest::keyClick(field, Qt::Key_Return);
    waitIdle(page);
}

// The Settings tab with every card unlocked and its values read from the instrument, tall
// enough to show all nine cards.
void showSettings(MyHomePage& page) {
    using State = vexo::MyHomePageState;
    State& state = page.state();
    selectTab(page, 1);
    for (bool State::*locked :
         {&State::stabilizationLocked, &State::clickThresholdLocked, &State::bmDurationLocked,
          &State::safetySwitchLocked, &State::doubleTapLocked, &State::compassLocked})
        state.*locked = false;
    for (QCoro::Task<> (State::*read)() :
         {&State::getCurrentTimeFormat, &State::getCurrentDateFormat, &State::getCurrentWifiList,
          &State::getCurrentColorScheme, &State::getCurrentStabilizationFactor,
          &State::getCurrentsafetySwitchON, &State::getCurrentDoubleTap, &State::getCurrentXCompass,
          &State::getCurrentYCompass, &State::getCurrentZCompass, &State::getCurrentCalMode}) {
        state.launch((state.*read)());
        waitIdle(page);
    }
    state.changeColor(0xFF2196F3); // blue 500, so the picker shows a pick
    page.resize(1060, 1700);
    waitIdle(page);
}

// The simulator's survey saved as a .dmp, opened in a window without the instrument.
void openSavedDump(MyHomePage& page, vexo::SimInstrument& sim) {
    static const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cave-2026-05-18.dmp"));
    std::ofstream(path.toStdString(), std::ios::binary) << vexo::toDmpText(sim.dump());
    page.openFile(path);
    waitIdle(page);
}

// The simulator's sections in a cave, joined end to start and the last back to the first (a
// loop), shown on the Cave tab.
void showCave(MyHomePage& page, vexo::SimInstrument& sim) {
    static const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sump.vxcave"));
    {
        vexo::cave::CaveFile file = vexo::cave::CaveFile::create(path.toStdString());
        const auto added = file.add({{sim.dump(), {"cave-2026-05-18.dmp", std::nullopt, ""}}});
        for (std::size_t i = 1; i < added.size() && i < 4; ++i)
            file.tie(added[i - 1].survey + ".end", added[i].survey + ".0");
        if (added.size() > 4)
            file.tie(added[3].survey + ".end", added[0].survey + ".2");
    }
    page.resize(1200, 800);
    page.openFile(path);
    waitIdle(page);
    QTest::qWait(100);
}

struct Shot {
    const char* file;
    bool pluggedIn;
    // Brings the window into the state to show; the shot is taken right after it returns.
    std::function<void(MyHomePage&, vexo::SimInstrument&)> prepare;
    QSize size{900, 640};
    // Device pixels per logical pixel, as on a high-density screen.
    qreal scale = 1;
    // The picture, when it is more than the window (an open menu is a window of its own).
    std::function<QImage(MyHomePage&)> take = {};
};

void download(MyHomePage& page, vexo::SimInstrument&) {
    page.state().onReadData();
    waitIdle(page);
}

QPixmap render(MyHomePage& page, qreal scale) {
    if (scale == 1)
        return page.grab();
    QPixmap pixmap(page.size() * scale);
    pixmap.setDevicePixelRatio(scale);
    page.render(&pixmap);
    return pixmap;
}

// The window with the survey-software menu open over it.
QImage withExportMenu(MyHomePage& page) {
    QToolButton* button = page.dataPage()->surveyExportButton();
    QMenu* menu = button->menu();
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    QTest::qWait(100);
    QImage image = page.grab().toImage();
    QPainter painter(&image);
    painter.drawPixmap(page.mapFromGlobal(menu->pos()), menu->grab());
    painter.end();
    menu->hide();
    return image;
}

const Shot shots[] = {
    {"data.png", true, download},
    // The smallest common screen, and a high-density one.
    {"data-800x600.png", true, download, {800, 600}},
    {"data-2x.png", true, download, {900, 640}, 2},
    {"downloading.png", true,
     [](MyHomePage& page, vexo::SimInstrument& sim) {
         // A slow link keeps the download running while the shot is taken, part-way in.
         vexo::SimTiming slow = vexo::SimTiming::usb();
         slow.bytesPerSecond = 2000;
         sim.setTiming(slow);
         page.state().onReadData();
         QTest::qWait(700);
     }},
    {"cli.png", true,
     [](MyHomePage& page, vexo::SimInstrument&) {
         selectTab(page, 2);
         runCommand(page, QStringLiteral("getclickthreshold"));
         runCommand(page, QStringLiteral("listcommands"));
         QScrollBar* bar = page.cliPage()->console()->verticalScrollBar();
         bar->setValue(bar->maximum());
         QTest::qWait(50);
     }},
    {"settings.png", true, [](MyHomePage& page, vexo::SimInstrument&) { showSettings(page); }},
    {"not-connected.png", false, [](MyHomePage&, vexo::SimInstrument&) {}},
    {"opened-without-instrument.png", false, openSavedDump},
    {"section-view.png", true,
     [](MyHomePage& page, vexo::SimInstrument&) {
         page.resize(1100, 800);
         page.state().onReadData();
         waitIdle(page);
         page.dataPage()->showSection(1);
         QTest::qWait(100);
     }},
    {"export-menu.png", false, openSavedDump, {900, 640}, 1, withExportMenu},
    // The smallest window, and a maximised one: as many columns of cards as fit.
    {"data-640x480.png", true, download, {640, 480}},
    {"data-1920x1080.png", true, download, {1920, 1080}},
    {"section-view-640x480.png",
     true,
     [](MyHomePage& page, vexo::SimInstrument&) {
         page.state().onReadData();
         waitIdle(page);
         page.dataPage()->showSection(1);
         QTest::qWait(100);
     },
     {640, 480}},
    {"filtered.png",
     false,
     [](MyHomePage& page, vexo::SimInstrument& sim) {
         openSavedDump(page, sim);
         page.dataPage()->filterField()->setText(QStringLiteral("out"));
         QTest::qWait(50);
     },
     {1024, 768}},
    {"cave.png", false, showCave, {1200, 800}},
};

vexo::SimInstrument::Options instrumentOptions(bool pluggedIn) {
    vexo::SimInstrument::Options options;
    options.timing = vexo::SimTiming::instant();
    options.pluggedIn = pluggedIn;
    options.memory.now = FixedClock().now();
    options.memory.sections = 8;
    options.memory.maxShots = 80;
    return options;
}

} // namespace

int main(int argc, char** argv) {
    // The shots' downloads, settings and port locks stay out of the user's own, and every run
    // starts from the same empty archive, so the shots come out the same.
    const QTemporaryDir home;
    const QTemporaryDir runtime;
    if (!home.isValid() || !runtime.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    qputenv("XDG_DATA_HOME", QDir(home.path()).filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vexo-link-screenshots <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    const vexo::MyApp root(app);
    int failures = 0;
    for (const Shot& shot : shots) {
        auto instrument = std::make_unique<vexo::SimInstrument>(instrumentOptions(shot.pluggedIn));
        vexo::SimInstrument& sim = *instrument;
        auto page = root.createHome(std::move(instrument), std::make_unique<FixedClock>());
        page->resize(shot.size);
        page->show();
        waitIdle(*page);
        shot.prepare(*page, sim);
        const QString path = folder.filePath(QString::fromLatin1(shot.file));
        const QImage image = shot.take ? shot.take(*page) : render(*page, shot.scale).toImage();
        if (!image.save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures;
        } else {
            std::printf("%s\n", qPrintable(path));
        }
        // The window goes only once no exchange is left running on its state.
        waitIdle(*page);
    }
    return failures == 0 ? 0 : 1;
}
