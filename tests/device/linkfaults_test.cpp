#include "notices.h"
#include "rig.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace vexo::test {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kMark = "VX2Over";

std::string readFile(const QString& path) {
    std::ifstream file(path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

std::string receivedText(const SimInstrument& sim) {
    const auto& b = sim.bytesReceived();
    return {b.begin(), b.end()};
}

// A file of 500 bytes that holds the end mark's seven bytes at byte 300.
std::vector<std::uint8_t> fileHoldingTheMark() {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 500; ++i)
        bytes.push_back(static_cast<std::uint8_t>((i * 37 + 11) % 251));
    std::copy(kMark.begin(), kMark.end(), bytes.begin() + 300);
    return bytes;
}

// A file answer has no decode to lean on: it ends at a mark only after the answer wait's 2 s
// of quiet, and an answer of which more came meanwhile is not saved. Either way the command
// after it gets its own answer.
TEST(FileAnswer, AMarkInsideTheFileEndsItOnlyAfterTwoSecondsOfQuiet) {
    const struct {
        const char* name;
        std::optional<std::chrono::milliseconds> pause; // behind the mark inside the file
        std::chrono::milliseconds thinking;             // the save dialog's answer takes this
        bool saved;
    } cases[] = {
        {"no pause", std::nullopt, 0ms, true},
        {"100 ms behind the mark", 100ms, 0ms, true},
        {"1.5 s behind the mark", 1500ms, 0ms, true},
        {"3 s behind the mark, the rest coming while the name is chosen", 3000ms, 1500ms, false},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        Rig rig;
        ASSERT_TRUE(rig.start());
        const std::vector<std::uint8_t> file = fileHoldingTheMark();
        rig.sim->addFile("cave.bin", file);
        rig.sim->faults().pauseAfterInnerMark = c.pause;
        rig.dialog->thinking = c.thinking;
        rig.dialog->answers.push_back(dir.filePath("cave.bin"));
        const std::size_t sentBefore = rig.sim->bytesReceived().size();

        ASSERT_FALSE(rig.run(rig.state->executeCLIAsync("readfile cave.bin"))) << c.name;
        if (c.saved) {
            const std::string written = readFile(dir.filePath("cave.bin"));
            EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.end()), file) << c.name;
            EXPECT_TRUE(rig.state->consoleLines.contains(
                "readfile cave.bin: the file holds the end mark's bytes at byte 300; check that "
                "it is whole"))
                << c.name;
        } else {
            EXPECT_FALSE(QFile::exists(dir.filePath("cave.bin"))) << c.name;
            EXPECT_EQ(rig.lastLine(),
                      "Nothing saved: more of the answer came after an end mark inside it")
                << c.name;
        }
        rig.sim->faults().pauseAfterInnerMark.reset();
        ASSERT_FALSE(rig.run(rig.state->getCurrentClickThreshold()));
        EXPECT_EQ(rig.lastLine(), "30\r\n") << c.name;
        EXPECT_EQ(rig.state->clickThreshold, 30) << c.name;
        EXPECT_EQ(receivedText(*rig.sim).substr(sentBefore),
                  "readfile cave.bin\ngetclickthreshold\n")
            << c.name;
        EXPECT_FALSE(rig.sim->isOpen());
    }
}

// An answer that pauses for longer than the wait for owed answers is given up, and its rest
// comes while later commands are under way. No setting may then show another command's value:
// each read shows its own or keeps what it showed.
TEST(LostAnswer, ItsRestNeverBecomesAnotherCommandsValue) {
    const std::chrono::milliseconds pauses[] = {8500ms, 20000ms};
    for (const auto pause : pauses) {
        auto options = instantOptions();
        // Every answer takes a while to start, so that the rest of the lost one lands while a
        // later command waits for its own.
        options.timing.latency = 200ms;
        Rig rig(options);
        ASSERT_TRUE(rig.start());
        rig.sim->settings().bmClickFactor = 25;
        rig.sim->settings().eeprom[32] = 255;
        rig.sim->faults().silenceAfter = 1;
        rig.sim->faults().resumeAfter = pause;
        rig.sim->faults().onlyFor = "getBMclickfactor";
        ASSERT_FALSE(rig.run(rig.state->getCurrentBMClickDurationFactor()));
        EXPECT_EQ(rig.state->bmClickDurationFactor, 100) << "cut short: nothing stored";
        int reads = 0;
        while (rig.sim->sending() || reads < 3) {
            rig.state->xCompass = 0;
            ASSERT_FALSE(rig.run(rig.state->getCurrentXCompass()))
                << rig.state->consoleLines.join("|").toStdString();
            EXPECT_TRUE(rig.state->xCompass == 0 || rig.state->xCompass == 255)
                << pause.count() << " ms, read " << reads << ": " << rig.state->xCompass;
            ++reads;
            ASSERT_LT(reads, 200);
        }
        // In step again: every command its own answer.
        rig.sim->faults().onlyFor.reset();
        rig.sim->faults().silenceAfter.reset();
        ASSERT_FALSE(rig.run(rig.state->getCurrentXCompass()));
        ASSERT_FALSE(rig.run(rig.state->getCurrentXCompass()));
        EXPECT_EQ(rig.state->xCompass, 255) << pause.count() << " ms";
        ASSERT_FALSE(rig.run(rig.state->getCurrentName()));
        EXPECT_EQ(rig.state->deviceName, "Vexo-0042") << pause.count() << " ms";
        ASSERT_FALSE(rig.run(rig.state->getCurrentBMClickDurationFactor()));
        EXPECT_EQ(rig.state->bmClickDurationFactor, 25) << pause.count() << " ms";
    }
}

// A file read after an answer was given up: the rest of that answer, with its mark, may come
// first. A file's answer that then holds a mark is not saved as the file; one without is.
TEST(LostAnswer, ItsRestIsNeverSavedAsAFile) {
    auto options = instantOptions();
    options.timing.latency = 200ms;
    Rig rig(options);
    ASSERT_TRUE(rig.start());
    rig.sim->faults().silenceAfter = 1;
    rig.sim->faults().resumeAfter = 8500ms;
    rig.sim->faults().onlyFor = "getBMclickfactor";
    ASSERT_FALSE(rig.run(rig.state->getCurrentBMClickDurationFactor()));
    rig.sim->faults().onlyFor.reset();
    rig.sim->faults().silenceAfter.reset();
    std::vector<std::uint8_t> file(400);
    for (std::size_t i = 0; i < file.size(); ++i)
        file[i] = static_cast<std::uint8_t>('a' + i % 26);
    rig.sim->addFile("plain.bin", file);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Until the rest has come and gone, each read either is refused or saves the file alone.
    int reads = 0;
    bool savedAlone = false;
    while (rig.sim->sending() || !savedAlone) {
        const QString target = dir.filePath(QStringLiteral("plain-%1.bin").arg(reads));
        rig.dialog->answers.clear();
        rig.dialog->answers.push_back(target);
        ASSERT_FALSE(rig.run(rig.state->executeCLIAsync("readfile plain.bin")));
        if (QFile::exists(target)) {
            const std::string written = readFile(target);
            EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.end()), file)
                << "read " << reads;
            savedAlone = !rig.sim->sending();
        }
        ++reads;
        ASSERT_LT(reads, 50);
    }
}

// A device that sends without ever sending the end mark must not keep the window busy: every
// answer has an overall bound, and Cancel stops any command, not only a download.
struct EndlessCase {
    const char* name;
    const char* command;
    bool cancelled;
    const char* told; // how a console line about it begins
};

// One test per case: a bounded one waits for the bound, and the cases run side by side.
class EndlessAnswer : public ::testing::TestWithParam<EndlessCase> {};

TEST_P(EndlessAnswer, IsBoundedAndCanBeCancelled) {
    const EndlessCase& c = GetParam();
    Rig rig;
    ASSERT_TRUE(rig.start());
    rig.sim->faults().trickle = 50ms;
    rig.sim->faults().onlyFor = c.command;
    const QString name = rig.state->deviceName;
    rig.state->onExecuteCLICommand(c.command);
    ASSERT_TRUE(processUntil([&] { return rig.state->transferBuffer.size() > 5; })) << c.name;
    EXPECT_TRUE(rig.state->cancellable()) << c.name;
    if (c.cancelled)
        rig.state->onCancelDownload();
    ASSERT_TRUE(processUntil([&] { return !rig.state->busy; }, 45000)) << c.name;
    EXPECT_FALSE(rig.state->cancellable()) << c.name;
    const QStringList& lines = rig.state->consoleLines;
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const QString& line) { return line.startsWith(c.told); }))
        << c.name << ": " << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rig.state->deviceName, name) << c.name;
    EXPECT_FALSE(rig.sim->isOpen()) << c.name;

    // The device mended, the next command gets its own answer.
    rig.sim->faults().trickle.reset();
    ASSERT_FALSE(rig.run(rig.state->getCurrentClickThreshold())) << c.name;
    EXPECT_EQ(rig.state->clickThreshold, 30) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndlessAnswer,
    ::testing::Values(
        EndlessCase{"text_bounded", "getname", false, "Answer to getname given up: no end mark"},
        EndlessCase{"text_cancelled", "listcommands", true, "Cancelled listcommands after"},
        EndlessCase{"dump_bounded", "getdata", false, "Download incomplete: "},
        EndlessCase{"dump_cancelled", "getdata", true, "Download cancelled: "}),
    [](const ::testing::TestParamInfo<EndlessCase>& info) { return std::string(info.param.name); });

// The colour shown is the one the instrument took: after a failed or refused setcolor the swatch
// keeps the colour it showed.
TEST(SetColour, StoresTheColourOnlyWhenTheInstrumentTookIt) {
    const struct {
        const char* name;
        void (*fault)(SimInstrument&);
        bool taken;
    } cases[] = {
        {"taken", [](SimInstrument&) {}, true},
        {"refused",
         [](SimInstrument& sim) { sim.setAnswer("setcolor", "ERROR: bad argument\r\n"); }, false},
        {"no answer", [](SimInstrument& sim) { sim.faults().noAnswer = true; }, false},
        {"the write fails", [](SimInstrument& sim) { sim.faults().writeError = true; }, false},
        {"the port does not open", [](SimInstrument& sim) { sim.faults().portBusy = true; }, false},
    };
    for (const auto& c : cases) {
        Rig rig;
        ASSERT_TRUE(rig.start());
        ASSERT_FALSE(rig.run(rig.state->getCurrentColorScheme()));
        const Colour before = rig.state->colorReady;
        ASSERT_EQ(before, 0xFF00FF00u);
        c.fault(*rig.sim);
        rig.state->changeColor(0xFF123456u);
        ASSERT_FALSE(rig.run(rig.state->setCurrentColorSchemeReady())) << c.name;
        EXPECT_EQ(rig.state->colorReady, c.taken ? 0xFF123456u : before) << c.name;
        EXPECT_EQ(rig.sim->settings().colours.at("ready"), c.taken ? 0x123456u : 0x00FF00u)
            << c.name;
    }
}

// syncdatetime awaits no answer, and the next command is not held up by one.
TEST(SyncDateTime, TheNextCommandIsNotHeldUp) {
    for (const bool answered : {true, false}) {
        Rig rig;
        ASSERT_TRUE(rig.start());
        rig.sim->faults().clockUnanswered = !answered;
        ASSERT_FALSE(rig.run(rig.state->onSyncDateTime()));
        EXPECT_TRUE(rig.sim->clockSetTo().has_value());
        QElapsedTimer timer;
        timer.start();
        ASSERT_FALSE(rig.run(rig.state->getCurrentClickThreshold()));
        EXPECT_LT(timer.elapsed(), 1000) << (answered ? "answered" : "no answer");
        EXPECT_EQ(rig.state->clickThreshold, 30);
        EXPECT_EQ(rig.lastLine(), "30\r\n");
    }
}

// A Vexo whose port does not open is not "not detected" nor "disconnected": the window says
// what happened and how to mend it, and tries again at each look.
TEST(PortThatDoesNotOpen, IsToldAndTriedAgainAtEachLook) {
    const struct {
        const char* name;
        bool atStartUp; // else when a command opens the port later
        bool denied;    // else another program holds it
        const char* problem;
        const char* remedy;
    } cases[] = {
        {"permission denied at start-up", true, true,
         "Vexo found on /dev/ttyACM0 but it cannot be opened: permission denied",
         "Add your user to the dialout group"},
        {"held at start-up", true, false,
         "Vexo found on /dev/ttyACM0 but it cannot be opened: device or resource busy",
         "Another program may hold it"},
        {"permission denied later", false, true,
         "Vexo found on /dev/ttyACM0 but it cannot be opened: permission denied",
         "Add your user to the dialout group"},
    };
    for (const auto& c : cases) {
        Rig rig;
        const auto refuse = [&](bool refused) {
            (c.denied ? rig.sim->faults().permissionDenied : rig.sim->faults().portBusy) = refused;
        };
        QSignalSpy told(rig.state.get(), &MyHomePageState::notice);
        if (c.atStartUp)
            refuse(true);
        ASSERT_TRUE(rig.start()) << c.name;
        if (!c.atStartUp) {
            ASSERT_TRUE(rig.state->isConnected) << c.name;
            refuse(true);
            ASSERT_FALSE(rig.run(rig.state->getCurrentClickThreshold())) << c.name;
        }
        EXPECT_FALSE(rig.state->isConnected) << c.name;
        EXPECT_EQ(rig.state->connectionProblem, c.problem) << c.name;
        EXPECT_TRUE(rig.state->dataNotice.startsWith(QString(c.problem) + ". " + c.remedy))
            << c.name << ": " << rig.state->dataNotice.toStdString();
        for (const QString& notice : notices(told))
            EXPECT_FALSE(notice.contains("disconnected") || notice.contains("Not detected"))
                << c.name << ": " << notice.toStdString();
        // Each look tries again, saying nothing new; once the port opens it is connected.
        const int opens = rig.sim->openCount();
        const int lists = rig.sim->listCount();
        ASSERT_TRUE(processUntil([&] { return rig.sim->listCount() >= lists + 2; })) << c.name;
        EXPECT_EQ(notices(told).count(QString(rig.state->dataNotice)), 1) << c.name;
        refuse(false);
        ASSERT_TRUE(processUntil([&] { return rig.state->isConnected && !rig.state->busy; }))
            << c.name;
        EXPECT_GT(rig.sim->openCount(), opens);
        EXPECT_TRUE(rig.state->connectionProblem.isEmpty()) << c.name;
        EXPECT_TRUE(rig.state->dataNotice.isEmpty()) << c.name;
        EXPECT_EQ(rig.state->deviceName, "Vexo-0042") << c.name;
    }
}

// Two copies of the application must not use one port at once: the port is opened anew for
// every exchange, so the second is kept off by a lock held while the first is connected.
TEST(PortLock, ASecondCopyWaitsUntilTheFirstLetsGo) {
    Rig first;
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(first.state->isConnected);
    auto second = std::make_unique<Rig>();
    ASSERT_TRUE(second->start());
    EXPECT_FALSE(second->state->isConnected);
    EXPECT_EQ(second->state->connectionProblem, "The Vexo is in use by another program");
    EXPECT_TRUE(second->sim->commandsReceived().empty()) << "nothing was sent";
    EXPECT_EQ(second->sim->openCount(), 0);
    // The first still works undisturbed; once it lets go, the second connects at its next look.
    ASSERT_FALSE(first.run(first.state->getCurrentName()));
    EXPECT_EQ(first.state->deviceName, "Vexo-0042");
    first.sim->setPluggedIn(false);
    ASSERT_TRUE(processUntil([&] { return !first.state->isConnected; }));
    ASSERT_TRUE(processUntil([&] { return second->state->isConnected && !second->state->busy; }));
    EXPECT_TRUE(second->state->connectionProblem.isEmpty());
    EXPECT_EQ(second->state->deviceName, "Vexo-0042");
    // Another port is another lock.
    auto options = instantOptions();
    options.portName = "/dev/ttyACM1";
    Rig third(options);
    ASSERT_TRUE(third.start());
    EXPECT_TRUE(third.state->isConnected);
}

// Another instrument swapped onto the same port name is a new connection: its name is asked
// for, and its downloads are archived under its own serial number and compared with its own.
TEST(SwappedInstrument, IsANewConnection) {
    const struct {
        const char* name;
        bool downloadAtOnce; // before the watch's next look
    } cases[] = {{"noticed by the watch", false}, {"noticed before a download", true}};
    for (const auto& c : cases) {
        Rig rig;
        ASSERT_TRUE(rig.start());
        rig.state->onReadData();
        ASSERT_TRUE(rig.idle());
        ASSERT_EQ(rig.state->sectionList.sections.size(), 4u);
        EXPECT_EQ(std::count(rig.state->sectionIsNew.begin(), rig.state->sectionIsNew.end(), true),
                  4);

        // Sections the other instrument gave too: compared with its download nothing would be
        // new.
        rig.sim->memory().pop_back();
        rig.sim->swapInstrument("B0B0B0B0", "Vexo-0777");
        if (c.downloadAtOnce) {
            rig.state->onReadData();
        } else {
            ASSERT_TRUE(processUntil([&] { return rig.state->deviceName == "Vexo-0777"; }))
                << c.name;
            EXPECT_EQ(rig.state->usbSerialNumber(), "B0B0B0B0") << c.name;
            rig.state->onReadData();
        }
        ASSERT_TRUE(processUntil([&] {
            return !rig.state->busy && rig.state->deviceName == "Vexo-0777";
        })) << c.name;
        ASSERT_TRUE(rig.idle());
        EXPECT_EQ(rig.state->usbSerialNumber(), "B0B0B0B0") << c.name;
        EXPECT_EQ(rig.state->sectionList.sections.size(), 3u) << c.name;
        EXPECT_EQ(std::count(rig.state->sectionIsNew.begin(), rig.state->sectionIsNew.end(), true),
                  3)
            << c.name << ": compared with this instrument's own downloads (none)";
        int underNew = 0;
        for (const auto& entry : std::filesystem::directory_iterator(rig.state->archiveFolder()))
            underNew += entry.path().filename().string().find("B0B0B0B0") != std::string::npos;
        EXPECT_EQ(underNew, 1) << c.name;
    }
}

} // namespace
} // namespace vexo::test
