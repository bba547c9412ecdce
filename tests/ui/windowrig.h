#pragma once

#include "rig.h"

#include "datapage.h"
#include "myhomepage.h"
#include "myhomepagestate.h"
#include "sectioncard.h"

#include <QLabel>
#include <QWidget>

#include <memory>
#include <vector>

namespace vexo::test {

// The main window on the simulated instrument, a fixed clock and a scripted save dialog.
struct WindowRig {
    FreshDataHome dataHome;
    // `prepare` sets the instrument up before the window starts up on it.
    explicit WindowRig(SimInstrument::Options options = instantOptions(),
                       const std::function<void(SimInstrument&)>& prepare = {}) {
        auto simulator = std::make_unique<SimInstrument>(std::move(options));
        if (prepare)
            prepare(*simulator);
        auto scripted = std::make_unique<ScriptedSaveDialog>();
        sim = simulator.get();
        dialog = scripted.get();
        page = std::make_unique<MyHomePage>(
            std::move(simulator), std::make_unique<FixedClock>(kNow), std::move(scripted));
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
    std::unique_ptr<MyHomePage> page;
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
