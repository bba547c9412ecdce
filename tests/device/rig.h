#pragma once

#include "myhomepagestate.h"
#include "pause.h"
#include "siminstrument.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace vexo::test {

class FixedClock final : public Clock {
public:
    explicit FixedClock(LocalDateTime now)
        : m_now(now) {}
    LocalDateTime now() const override { return m_now; }
    void set(LocalDateTime now) { m_now = now; }

private:
    LocalDateTime m_now;
};

// Answers each save dialog with the next queued path (nothing when the queue is empty) and
// remembers the titles, default suffixes, suggested names and filters it was shown with. The
// question before files are replaced takes the next queued answer, "replace" when none is queued,
// and is remembered with the files it named.
class ScriptedSaveDialog final : public SaveDialog {
public:
    QCoro::Task<std::optional<QString>> getSaveFileName(QString title, QString,
                                                        QString defaultSuffix) override {
        // Our own pause, not QCoro::sleepFor: the Windows build has QCoro's headers only.
        if (thinking.count() > 0)
            co_await Pause(QCoreApplication::instance(), thinking);
        suffixes.push_back(defaultSuffix);
        co_return next(title);
    }
    QCoro::Task<std::optional<QString>> getSaveFileNameSuggesting(QString title, QString filter,
                                                                  QString defaultSuffix,
                                                                  QString suggestedName) override {
        suggestedNames.push_back(suggestedName);
        co_return co_await getSaveFileName(title, filter, defaultSuffix);
    }
    QCoro::Task<std::optional<QString>> getOpenFileName(QString title, QString filter) override {
        filters.push_back(filter);
        co_return next(title);
    }
    QCoro::Task<bool> confirmReplace(QString, QStringList existing) override {
        questions.push_back(existing);
        bool replace = true;
        if (!replaceAnswers.empty()) {
            replace = replaceAnswers.front();
            replaceAnswers.pop_front();
        }
        co_return replace;
    }
    // The other questions: remembered, answered from `confirmAnswers`, yes when none is queued.
    QCoro::Task<bool> confirm(QString, QString question, QString) override {
        confirmations.push_back(question);
        bool yes = true;
        if (!confirmAnswers.empty()) {
            yes = confirmAnswers.front();
            confirmAnswers.pop_front();
        }
        co_return yes;
    }
    std::deque<std::optional<QString>> answers;
    std::deque<bool> replaceAnswers;
    std::deque<bool> confirmAnswers;
    std::vector<QString> confirmations; // the other questions
    // How long a save dialog takes to answer: a person choosing a name.
    std::chrono::milliseconds thinking{0};
    std::vector<QStringList> questions; // the files each replace question named
    std::vector<QString> titles;
    std::vector<QString> suffixes;       // of the save dialogs
    std::vector<QString> suggestedNames; // of the save dialogs that suggested one
    std::vector<QString> filters;        // of the open dialogs

private:
    std::optional<QString> next(const QString& title) {
        titles.push_back(title);
        std::optional<QString> path;
        if (!answers.empty()) {
            path = answers.front();
            answers.pop_front();
        }
        return path;
    }
};

// Waits for a task, running the event loop, and hands back what it threw (waitFor alone never
// returns when the task throws).
inline std::exception_ptr runTask(QCoro::Task<> task) {
    std::exception_ptr error;
    auto wrapper = [](QCoro::Task<> t, std::exception_ptr& out) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (...) {
            out = std::current_exception();
        }
    };
    QCoro::waitFor(wrapper(std::move(task), error));
    return error;
}

// Runs the event loop until `done` holds; false after the safety limit.
inline bool processUntil(const std::function<bool()>& done, int limitMs = 15000) {
    QDeadlineTimer deadline(limitMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Downloads are archived under XDG_DATA_HOME: a page state made while this exists archives into
// an empty folder of its own.
struct FreshDataHome {
    FreshDataHome() { qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit()); }
    QTemporaryDir dir;
};

inline const LocalDateTime kNow = LocalDateTime::fromComponents(2024, 5, 20, 10, 45, 7, 123);

inline SimInstrument::Options instantOptions() {
    SimInstrument::Options options;
    options.timing = SimTiming::instant();
    options.memory.now = kNow;
    options.memory.sections = 4;
    return options;
}

// A page state wired to the simulated instrument, a fixed clock and a scripted save dialog.
struct Rig {
    FreshDataHome dataHome;

    explicit Rig(SimInstrument::Options options = instantOptions()) {
        auto simulator = std::make_unique<SimInstrument>(std::move(options));
        auto fixedClock = std::make_unique<FixedClock>(kNow);
        auto scripted = std::make_unique<ScriptedSaveDialog>();
        sim = simulator.get();
        clock = fixedClock.get();
        dialog = scripted.get();
        state = std::make_unique<MyHomePageState>(std::move(simulator), std::move(fixedClock),
                                                  std::move(scripted));
    }
    // Start-up, then wait for the name query to end.
    bool start() {
        state->initState();
        return idle();
    }
    bool idle() {
        return processUntil([this] { return !state->busy; });
    }
    std::exception_ptr run(QCoro::Task<> task) { return runTask(std::move(task)); }
    QString lastLine() const { return state->consoleLines.back(); }

    SimInstrument* sim = nullptr;
    FixedClock* clock = nullptr;
    ScriptedSaveDialog* dialog = nullptr;
    std::unique_ptr<MyHomePageState> state;
};

} // namespace vexo::test
