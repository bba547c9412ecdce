#include "rig.h"

#include "dmpfile.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>

namespace vexo::test {
namespace {

// A read operation, the command line it sends, and its field shown as text.
struct ReadOperation {
    const char* name;
    // Serves twice: it limits the fault to this command, and it fills the placeholder in the
    // expected console line, so it must match the sent line exactly.
    std::string command;
    std::function<QCoro::Task<>(MyHomePageState&)> run;
    std::function<QString(const MyHomePageState&)> field;
};

QString number(qint64 v) {
    return QString::number(v);
}

// The entries hold no rig of their own; they take the state as an argument, so one table serves
// many rigs.
std::vector<ReadOperation> readOperations() {
    using S = MyHomePageState;
    // Builds an entry from a member function and a member variable. Both pointers are captured by
    // value because the lambdas outlive this call.
    const auto numeric = [](const char* name, std::string command, QCoro::Task<> (S::*read)(),
                            qint64 S::*field) {
        return ReadOperation{name, std::move(command), [read](S& s) { return (s.*read)(); },
                             [field](const S& s) { return number(s.*field); }};
    };
    // The last entry here begins with a write. The fault is tied to getstabilizationfactor, so the
    // write of 20 gets through and the read after it fails; the field must then keep its old value
    // instead of taking 20.
    std::vector<ReadOperation> operations{
        {"name", "getname", [](S& s) { return s.getCurrentName(); },
         [](const S& s) { return s.deviceName; }},
        numeric("time format", "eepromread 35", &S::getCurrentTimeFormat, &S::timeFormat),
        numeric("date format", "eepromread 36", &S::getCurrentDateFormat, &S::dateFormat),
        numeric("stabilisation", "getstabilizationfactor", &S::getCurrentStabilizationFactor,
                &S::stabilizationFactor),
        numeric("click threshold", "getclickthreshold", &S::getCurrentClickThreshold,
                &S::clickThreshold),
        numeric("basic mode", "getBMclickfactor", &S::getCurrentBMClickDurationFactor,
                &S::bmClickDurationFactor),
        numeric("safety switch", "eepromread 57", &S::getCurrentsafetySwitchON, &S::safetySwitchOn),
        numeric("double tap", "eepromread 56", &S::getCurrentDoubleTap, &S::doubleTap),
        numeric("x compass", "eepromread 32", &S::getCurrentXCompass, &S::xCompass),
        numeric("y compass", "eepromread 33", &S::getCurrentYCompass, &S::yCompass),
        numeric("z compass", "eepromread 34", &S::getCurrentZCompass, &S::zCompass),
        numeric("calibration mode", "eepromread 37", &S::getCurrentCalMode, &S::calMode),
        {"WIFI list", "listwifinet", [](S& s) { return s.getCurrentWifiList(); },
         [](const S& s) { return s.wifiList.join(QLatin1Char('|')); }},
        {"stabilisation read after its write", "getstabilizationfactor",
         [](S& s) { return s.setStabilizationFactor(20); },
         [](const S& s) { return number(s.stabilizationFactor); }},
    };
    // Each of the five colour reads failing in turn: it and the ones after it keep their colours.
    static const std::array<std::pair<const char*, Colour S::*>, 5> steps{{
        {"readinga", &S::colorReadingA},
        {"readingb", &S::colorReadingB},
        {"standby", &S::colorStandBy},
        {"ready", &S::colorReady},
        {"stabilize", &S::colorStabilize},
    }};
    // All five entries run the same scheme read and differ in the command that fails. The lambdas
    // can use the table after this function returns because it is static; k is copied into them.
    for (std::size_t k = 0; k < steps.size(); ++k) {
        operations.push_back({steps[k].first, std::string("getcolor ") + steps[k].first,
                              [](S& s) { return s.getCurrentColorScheme(); },
                              [k](const S& s) {
                                  // Colours before k are left out, as their reads succeed and may
                                  // store. For k = 3 the text holds the ready and stabilize
                                  // colours, the failing read and the one after it.
                                  QStringList colours;
                                  for (std::size_t i = k; i < steps.size(); ++i)
                                      colours << number(s.*(steps[i].second));
                                  return colours.join(QLatin1Char(' '));
                              }});
    }
    return operations;
}

// Gives every setting on the instrument a value that no field holds yet, so that a read that
// stored anything would show.
void changeEverySetting(SimInstrument& sim) {
    sim.setName("Renamed");
    // These are the cells that the eepromread commands in the table above ask for; a new entry
    // with another cell needs its number here, or the test without faults may see no change.
    for (const int cell : {32, 33, 34, 35, 36, 37, 56, 57})
        sim.settings().eeprom[static_cast<std::size_t>(cell)] = 77;
    sim.settings().clickThreshold = 77;
    sim.settings().bmClickFactor = 77;
    sim.settings().stabilizationFactor = 77;
    // Bound by reference, so the assignment reaches the simulator's own entries.
    for (auto& [step, colour] : sim.settings().colours)
        colour = 0x777777;
}

// The outcome of one operation. The error is stored before done is set, so whoever sees done can
// read the error.
struct Tracked {
    bool done = false;
    std::exception_ptr error;
};

// The task is taken by value and lives in this coroutine's frame until it ends. The tracked record
// is a reference and has to outlive the coroutine.
QCoro::Task<> track(QCoro::Task<> task, Tracked& tracked) {
    try {
        co_await std::move(task);
    } catch (...) {
        tracked.error = std::current_exception();
    }
    tracked.done = true;
}

// Every read operation × every way an exchange can fail: the field keeps its value (even though
// the transfer buffer held a good number from the command before), the console tells why, and
// no operation raises. The rigs of one fault run side by side, so the answer waits that give up
// overlap.
TEST(FailedExchange, StoresNothing) {
    // The faults with a count of 1 let one byte of the answer through first, hence "after 1 bytes"
    // in the last line.
    const struct {
        const char* name;
        std::function<void(SimFaults&)> set;
        QString line; // the console line that tells, %1 being the command
    } faults[] = {
        {"write raises", [](SimFaults& f) { f.writeError = true; },
         "Error in %1: Input/output error (error 5)"},
        {"read raises mid-answer", [](SimFaults& f) { f.readErrorAfter = 1; },
         "Error in %1: Input/output error (error 5)"},
        {"port lost mid-answer", [](SimFaults& f) { f.unplugAfter = 1; },
         "Lost the port while waiting for the answer to %1"},
        {"no terminator", [](SimFaults& f) { f.silenceAfter = 1; },
         "Answer to %1 incomplete: no end mark after 1 bytes"},
    };
    const std::vector<ReadOperation> operations = readOperations();
    for (const auto& fault : faults) {
        std::vector<std::unique_ptr<Rig>> rigs;
        std::vector<QString> before;
        std::vector<qsizetype> linesBefore;
        // Sized once and not resized later, because the running coroutines hold references to its
        // elements.
        std::vector<Tracked> tracked(operations.size());
        for (const ReadOperation& op : operations) {
            auto rig = std::make_unique<Rig>();
            ASSERT_TRUE(rig->start());
            // A good number in the transfer buffer that a careless read would take.
            rig->sim->settings().clickThreshold = 42;
            // Runs before the settings are changed and before the fault is armed, so the answer
            // with 42 arrives whole.
            ASSERT_FALSE(rig->run(rig->state->executeCLIAsync("getclickthreshold")));
            changeEverySetting(*rig->sim);
            // Limits the fault to the command under test, so earlier commands of the same
            // operation, such as the colour reads before the failing one, are answered normally.
            rig->sim->faults().onlyFor = op.command;
            fault.set(rig->sim->faults());
            // Taken after the preparation, so a difference later on can come only from the
            // operation itself.
            before.push_back(op.field(*rig->state));
            linesBefore.push_back(rig->state->consoleLines.size());
            rigs.push_back(std::move(rig));
        }
        // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
        // its handle, so all rigs are under way together and tracked tells when each has ended.
        for (std::size_t i = 0; i < operations.size(); ++i)
            track(operations[i].run(*rigs[i]->state), tracked[i]);
        // Waits for both signs, the end of the coroutine and the cleared busy flag, on every rig
        // before anything is compared.
        ASSERT_TRUE(processUntil([&] {
            for (std::size_t i = 0; i < rigs.size(); ++i) {
                if (!tracked[i].done || rigs[i]->state->busy)
                    return false;
            }
            return true;
        }));
        for (std::size_t i = 0; i < operations.size(); ++i) {
            const ReadOperation& op = operations[i];
            const MyHomePageState& state = *rigs[i]->state;
            const std::string where = std::string(fault.name) + " / " + op.name;
            EXPECT_FALSE(tracked[i].error) << where;
            EXPECT_EQ(op.field(state), before[i]) << where;
            // Looks for the line anywhere among the new ones, since echoes and other messages may
            // stand around it.
            EXPECT_TRUE(state.consoleLines.mid(linesBefore[i])
                            .contains(fault.line.arg(QString::fromStdString(op.command))))
                << where << ": "
                << state.consoleLines.mid(linesBefore[i]).join(" | ").toStdString();
            EXPECT_FALSE(state.busy) << where;
            EXPECT_FALSE(rigs[i]->sim->isOpen()) << where;
        }
    }
}

// The same operations succeed when nothing fails, so the table above tests what it claims.
TEST(FailedExchange, TheSameReadsStoreWhenNothingFails) {
    // Each operation gets a fresh rig, so a value stored by one cannot hide that another stored
    // nothing.
    for (const ReadOperation& op : readOperations()) {
        Rig rig;
        ASSERT_TRUE(rig.start());
        changeEverySetting(*rig.sim);
        const QString before = op.field(*rig.state);
        ASSERT_FALSE(rig.run(op.run(*rig.state))) << op.name;
        ASSERT_TRUE(rig.idle());
        EXPECT_NE(op.field(*rig.state), before) << op.name;
    }
}

TEST(FailedExchange, ChainedOperationsStopAtAFailedExchange) {
    Rig rig;
    ASSERT_TRUE(rig.start());
    const struct {
        const char* name;
        std::function<QCoro::Task<>(MyHomePageState&)> run;
        std::string failing;
    } cases[] = {
        {"write and read-back", [](MyHomePageState& s) { return s.setClickThreshold(25); },
         "setclickthreshold"},
        {"add network", [](MyHomePageState& s) { return s.addToWifiList("Sump", "pw"); },
         "addwifinet"},
        {"remove network", [](MyHomePageState& s) { return s.removeFromWifiList("CaveBase"); },
         "removewifinet"},
        {"reset colours", [](MyHomePageState& s) { return s.resetColorScheme(); },
         "defaultcolorscheme"},
    };
    // Stays armed for all cases; the loop just moves it to another command.
    rig.sim->faults().writeError = true;
    for (const auto& c : cases) {
        // Only the first command of the chain fails: a chain that went on would be heard.
        rig.sim->faults().onlyFor = c.failing;
        // A command whose write fails does not reach the simulator, so the count must stay the
        // same. If setclickthreshold failed and the read-back were sent all the same, that read
        // would get through and raise the count by one.
        const std::size_t commands = rig.sim->commandsReceived().size();
        ASSERT_FALSE(rig.run(c.run(*rig.state))) << c.name;
        ASSERT_TRUE(rig.idle());
        EXPECT_EQ(rig.sim->commandsReceived().size(), commands) << c.name;
        // The error must also be the last line, so a later command of the chain cannot have left
        // its echo.
        EXPECT_TRUE(rig.lastLine().startsWith(QString::fromStdString("Error in " + c.failing)))
            << c.name;
    }
}

// The unnamed namespace keeps this helper local to its source file, so a function of the same name
// elsewhere does not clash. A missing file reads as an empty string.
std::string readFile(const QString& path) {
    std::ifstream file(path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// A download cut short keeps the sections that arrived whole, says so, and "Save as DMP" writes
// the bytes that arrived.
TEST(FailedExchange, IncompleteDownloadKeepsWhatArrived) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Rig probe;
    const auto& memory = probe.sim->memory();
    const std::vector<SimSection> firstTwo(memory.begin(), memory.begin() + 2);
    const std::size_t cut = encodeDump(firstTwo).size() + 5;
    const struct {
        const char* name;
        std::function<void(SimFaults&)> set;
        QStringList console; // after the echo
    } cases[] = {
        {"read raises",
         [&](SimFaults& f) { f.readErrorAfter = cut; },
         {QStringLiteral("Download incomplete: %L1 bytes arrived, 2 sections decoded").arg(cut),
          "Error in getdata: Input/output error (error 5)"}},
        {"silence",
         [&](SimFaults& f) { f.silenceAfter = cut; },
         {QStringLiteral("Answer to getdata incomplete: no end mark after %L1 bytes").arg(cut)}},
    };
    for (const auto& c : cases) {
        Rig rig;
        ASSERT_TRUE(rig.start());
        c.set(rig.sim->faults());
        const auto lines = rig.state->consoleLines.size();
        rig.state->onReadData();
        ASSERT_TRUE(rig.idle());
        ASSERT_EQ(rig.state->sectionList.sections.size(), 2u) << c.name;
        EXPECT_EQ(rig.state->sectionList.sections[1].name, firstTwo[1].section.name);
        const QStringList added = rig.state->consoleLines.mid(lines);
        ASSERT_GE(added.size(), c.console.size() + 1) << c.name;
        EXPECT_EQ(added.front(), "getdata");
        EXPECT_EQ(added.mid(1, c.console.size()), c.console) << added.join(" | ").toStdString();

        const std::vector<std::uint8_t> dump = rig.sim->dump();
        const std::vector<std::uint8_t> arrived(dump.begin(),
                                                dump.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_EQ(rig.state->transferBuffer, arrived) << c.name;
        rig.dialog->answers.push_back(dir.filePath(c.name));
        ASSERT_FALSE(rig.run(rig.state->onSaveDMP()));
        EXPECT_EQ(readFile(dir.filePath(c.name) + ".dmp"), toDmpText(arrived)) << c.name;
    }
}

TEST(FailedExchange, IncompleteReadFileSavesNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Rig rig;
    ASSERT_TRUE(rig.start());
    // Parentheses give 100 copies of 'x'; braces would make a list of two elements.
    rig.sim->addFile("log.bin", std::vector<std::uint8_t>(100, 'x'));
    rig.sim->faults().silenceAfter = 10;
    // A usable answer is queued so that a save that went ahead would succeed and leave a file in
    // the folder.
    rig.dialog->answers.push_back(dir.filePath("log.bin"));
    const auto lines = rig.state->consoleLines.size();
    ASSERT_FALSE(rig.run(rig.state->executeCLIAsync("readfile log.bin")));
    EXPECT_EQ(rig.state->consoleLines.mid(lines),
              (QStringList{"readfile log.bin",
                           "Answer to readfile log.bin incomplete: no end mark after 10 bytes",
                           "Nothing saved: the answer to readfile log.bin is incomplete"}));
    EXPECT_TRUE(rig.dialog->titles.empty()) << "no file name is asked for";
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_FALSE(rig.state->busy);
}

} // namespace
} // namespace vexo::test
