#pragma once

#include "rig.h"

#include "datapage.h"
#include "dmpfile.h"
#include "myhomepage.h"
#include "myhomepagestate.h"
#include "sectioncard.h"
#include "sectionlistmodel.h"
#include "sectionlistview.h"
#include "surveymemory.h"
#include "theme.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLocale>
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
    FreshDataHome dataHome;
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
        return processUntil(
            [this] { return !state().busy && !state().exportProgress && !page->repaintPending(); });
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

// The application's look and locale while this lives, as MyApp gives them; what was there
// before comes back after.
struct Themed {
    Themed() {
        Theme::apply(*qApp);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    ~Themed() {
        qApp->setStyleSheet(styleSheet);
        QApplication::setPalette(palette);
        QApplication::setFont(font);
        QLocale::setDefault(locale);
    }
    const QString styleSheet = qApp->styleSheet();
    const QPalette palette = QApplication::palette();
    const QFont font = QApplication::font();
    const QLocale locale;
};

// The number of cards in the Data tab's list.
inline std::size_t cardCount(const DataPage& data) {
    return static_cast<std::size_t>(data.sectionModel()->rowCount());
}

// The titles of the Data tab's cards, and the names of the sections they should show.
inline std::vector<QString> cardTitles(const DataPage& data) {
    std::vector<QString> titles;
    const SectionListModel& model = *data.sectionModel();
    for (int row = 0; row < model.rowCount(); ++row)
        titles.push_back(model.index(row).data().toString());
    return titles;
}

// Where the card of `row` is in the list's viewport (empty when it is scrolled out of view).
inline QRect cardRect(const DataPage& data, int row) {
    return data.list()->visualRect(data.list()->indexOfSection(row)) &
           data.list()->viewport()->rect();
}

inline std::vector<QString> sectionNames(const MyHomePageState& state) {
    std::vector<QString> names;
    for (const Section& s : state.sectionList.sections)
        names.push_back(QString::fromStdString(s.name));
    return names;
}

// What assistive technology is told while this lives: each event with the name and the
// description of what it concerns, as a screen reader would read them then.
class AccessibleEvents {
public:
    struct Event {
        QAccessible::Event type;
        QObject* object;
        QString name;
        QString description;
    };
    AccessibleEvents() {
        s_current = this;
        m_previous = QAccessible::installUpdateHandler(&record);
    }
    ~AccessibleEvents() {
        QAccessible::installUpdateHandler(m_previous);
        s_current = nullptr;
    }
    // The names told with events of `type`, oldest first.
    QStringList names(QAccessible::Event type) const {
        QStringList told;
        for (const Event& e : events)
            if (e.type == type)
                told << e.name;
        return told;
    }
    std::vector<Event> events;

private:
    static void record(QAccessibleEvent* event) {
        QAccessibleInterface* about = event->accessibleInterface();
        if (s_current && about)
            s_current->events.push_back({event->type(), event->object(),
                                         about->text(QAccessible::Name),
                                         about->text(QAccessible::Description)});
    }
    static inline AccessibleEvents* s_current = nullptr;
    QAccessible::UpdateHandler m_previous = nullptr;
};

} // namespace vexo::test
