#pragma once

#include "rig.h"

#include "datapage.h"
#include "dmpfile.h"
#include "myhomepage.h"
#include "myhomepagestate.h"
#include "sectioncard.h"
#include "surveymemory.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <vector>

namespace vexo::test {

// The main window on the simulated instrument, a fixed clock and a scripted save dialog.
struct WindowRig {
    // `prepare` sets the instrument up before the window starts up on it.
    explicit WindowRig(SimInstrument::Options options = instantOptions(),
                       const std::function<void(SimInstrument&)>& prepare = {}) {
        auto simulator = std::make_unique<SimInstrument>(std::move(options));
        if (prepare)
            prepare(*simulator);
        auto scripted = std::make_unique<ScriptedSaveDialog>();
        auto fixedClock = std::make_unique<FixedClock>(kNow);
        sim = simulator.get();
        dialog = scripted.get();
        clock = fixedClock.get();
        page = std::make_unique<MyHomePage>(std::move(simulator), std::move(fixedClock),
                                            std::move(scripted));
        page->resize(800, 600);
    }
    // An exchange still running would resume on a state that is gone.
    ~WindowRig() { idle(); }

    // Shows the window and waits for the start-up exchange and its repaint.
    bool start() {
        page->show();
        return idle();
    }
    // No exchange running and the window drawn from the latest fields.
    bool idle() {
        return processUntil([this] { return !state().busy && !page->repaintPending(); });
    }
    // Waits for the repaint that follows the latest change.
    bool repainted() {
        return processUntil([this] { return !page->repaintPending(); });
    }
    MyHomePageState& state() const { return page->state(); }

    SimInstrument* sim = nullptr;
    ScriptedSaveDialog* dialog = nullptr;
    FixedClock* clock = nullptr;
    std::unique_ptr<MyHomePage> page;
};

// A started window that has the keyboard, as it would on a desktop.
inline bool startActive(WindowRig& rig) {
    if (!rig.start())
        return false;
    rig.page->activateWindow();
    QApplication::setActiveWindow(rig.page.get());
    return QTest::qWaitForWindowActive(rig.page.get());
}

inline SimInstrument::Options withoutInstrument() {
    auto options = instantOptions();
    options.pluggedIn = false;
    return options;
}

// The dump of a survey memory of `sections` small sections.
inline std::vector<std::uint8_t> sampleDump(int sections) {
    SurveyMemoryOptions options;
    options.now = kNow;
    options.sections = sections;
    options.maxShots = 40;
    return encodeDump(generateSurveyMemory(options));
}

// Tests that open saved dumps, written as .dmp text into a folder of their own.
struct WithDumpFiles : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString writeDmp(const QString& name, const std::vector<std::uint8_t>& dump) {
        const QString path = dir.filePath(name);
        std::ofstream(path.toStdString(), std::ios::binary) << toDmpText(dump);
        return path;
    }
    QTemporaryDir dir;
};

// Texts of the labels of `root` that would be on screen with it.
inline QStringList visibleTexts(const QWidget* root) {
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>())
        if (label->isVisibleTo(root) && !label->text().isEmpty())
            texts << label->text();
    return texts;
}

// The titles of the Data tab's cards, and the names of the sections they should show.
inline std::vector<QString> cardTitles(const DataPage& data) {
    std::vector<QString> titles;
    for (const SectionCard* card : data.cards())
        titles.push_back(card->title());
    return titles;
}

inline std::vector<QString> sectionNames(const MyHomePageState& state) {
    std::vector<QString> names;
    for (const Section& s : state.sectionList.sections)
        names.push_back(QString::fromStdString(s.name));
    return names;
}

} // namespace vexo::test
