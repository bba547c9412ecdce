#include "rig.h"

#include "dmpfile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string_view>

namespace vexo::test {
namespace {

using namespace std::chrono_literals;

std::string receivedText(const SimInstrument& sim) {
    const auto& b = sim.bytesReceived();
    return {b.begin(), b.end()};
}

std::string readFile(const QString& path) {
    std::ifstream file(path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Three reads whose values differ from each other and from the defaults shown before them.
struct ThreeReads {
    static void set(SimInstrument& sim) {
        sim.settings().bmClickFactor = 25;
        sim.settings().stabilizationFactor = 150;
        sim.settings().eeprom[32] = 255;
    }
    static QCoro::Task<> run(MyHomePageState& state, int which) {
        switch (which) {
        case 0:
            return state.getCurrentBMClickDurationFactor();
        case 1:
            return state.getCurrentStabilizationFactor();
        default:
            return state.getCurrentXCompass();
        }
    }
    static constexpr const char* lines[] = {"getBMclickfactor", "getstabilizationfactor",
                                            "eepromread 32"};
};

// An answer that pauses in the middle for longer than the answer wait (a USB hiccup, a busy
// instrument) is given up, and its rest arrives while the next command is due. Each read must
// show its own value or keep the one it showed: never the tail of another command's answer.
TEST(OwedAnswer, APausedAnswerNeverBecomesTheNextOnesValue) {
    const struct {
        const char* name;
        int paused;                                      // which of the three reads pauses
        std::size_t after;                               // answer bytes before the pause
        std::optional<std::chrono::milliseconds> resume; // none: the rest never comes
    } cases[] = {
        {"first read, after one digit", 0, 1, 2400ms},
        {"first read, inside the end mark", 0, 6, 2400ms},
        {"second read, after its digits", 1, 3, 2400ms},
        {"last read, then a fourth command", 2, 2, 2400ms},
        {"first read, the rest never comes", 0, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        Rig rig;
        ThreeReads::set(*rig.sim);
        ASSERT_TRUE(rig.start());
        rig.sim->faults().silenceAfter = c.after;
        rig.sim->faults().resumeAfter = c.resume;
        rig.sim->faults().onlyFor = ThreeReads::lines[c.paused];
        const std::size_t sentBefore = rig.sim->bytesReceived().size();
        for (int which = 0; which < 3; ++which)
            ASSERT_FALSE(rig.run(ThreeReads::run(*rig.state, which))) << c.name;
        const MyHomePageState& s = *rig.state;
        EXPECT_EQ(s.bmClickDurationFactor, c.paused == 0 ? 100 : 25) << c.name;
        EXPECT_EQ(s.stabilizationFactor, c.paused == 1 ? 0 : 150) << c.name;
        EXPECT_EQ(s.xCompass, c.paused == 2 ? 0 : 255) << c.name;
        // Nothing but the three commands reached the instrument.
        EXPECT_EQ(receivedText(*rig.sim).substr(sentBefore),
                  "getBMclickfactor\ngetstabilizationfactor\neepromread 32\n")
            << c.name;
        // The command after them gets its own answer too.
        ASSERT_FALSE(rig.run(rig.state->getCurrentName()));
        EXPECT_EQ(rig.state->deviceName, "Vexo-0042") << c.name;
        EXPECT_FALSE(rig.state->busy);
        EXPECT_FALSE(rig.sim->isOpen());
    }
}

// The dump is binary: the end mark's seven bytes can occur inside it by chance. Ending the
// download there would lose the sections after it and hand the rest, real end mark included,
// to the next command as its answer. Neither may happen however the line pauses after it, and
// also not when the download was cancelled and its rest passes before the next command.
TEST(OwedAnswer, AnEndMarkInsideTheDumpEndsNothing) {
    const struct {
        const char* name;
        bool markEndsATransfer; // the line then pauses between the mark and the bytes after it
        std::optional<std::chrono::milliseconds> pause; // longer than the 100 ms of quiet
        bool cancelled;
    } cases[] = {
        {"all at once", false, std::nullopt, false},
        {"the mark closing a USB transfer", true, std::nullopt, false},
        {"a pause of 150 ms after the mark", false, 150ms, false},
        {"a pause of 600 ms after the mark", false, 600ms, false},
        {"a pause of 1.5 s after the mark", false, 1500ms, false},
        {"a pause of 3 s after the mark", false, 3000ms, false},
        {"a pause of 6 s after the mark", false, 6000ms, false},
        {"cancelled, the rest pausing after the mark", false, 600ms, true},
        {"cancelled, the rest pausing 6 s after the mark", false, 6000ms, true},
    };
    for (const auto& c : cases) {
        Rig rig;
        ASSERT_TRUE(rig.start());
        const auto& memory = rig.sim->memory();
        // Inside the first shot record of the second section, past its 10-byte header and the
        // record's kind: headings and length.
        std::vector<std::uint8_t> dump = rig.sim->dump();
        const std::size_t at = encodeDump({memory.begin(), memory.begin() + 1}).size() + 11;
        constexpr std::string_view mark = "VX2Over";
        std::copy(mark.begin(), mark.end(), dump.begin() + static_cast<std::ptrdiff_t>(at));
        SectionList expected;
        ASSERT_FALSE(vexo::analyzeTransferBuffer(dump, expected, *rig.clock)) << c.name;
        ASSERT_EQ(expected.sections.size(), memory.size()) << "the fixture decodes whole";
        SimTiming timing = SimTiming::instant();
        if (c.markEndsATransfer) {
            timing.chunkSize = at + mark.size();
            timing.chunkDelay = 30ms;
        }
        if (c.pause) {
            rig.sim->faults().silenceAfter = at + mark.size();
            rig.sim->faults().resumeAfter = *c.pause;
            rig.sim->faults().onlyFor = "getdata";
        }
        rig.sim->setTiming(timing);
        rig.sim->setDump(dump);

        const std::size_t sentBefore = rig.sim->bytesReceived().size();
        rig.state->onReadData();
        if (c.cancelled) {
            ASSERT_TRUE(processUntil([&] { return rig.state->transferBuffer.size() > at; }));
            rig.state->onCancelDownload();
            ASSERT_TRUE(rig.idle());
            EXPECT_EQ(rig.state->sectionList.sections.size(), 1u) << c.name;
        } else {
            ASSERT_TRUE(rig.idle());
            EXPECT_EQ(rig.state->transferBuffer, dump) << c.name;
            EXPECT_EQ(rig.state->sectionList.sections.size(), memory.size()) << c.name;
        }
        ASSERT_FALSE(rig.run(rig.state->getCurrentClickThreshold()));
        EXPECT_EQ(rig.lastLine(), "30\r\n") << c.name;
        ASSERT_FALSE(rig.run(rig.state->getCurrentName()));
        EXPECT_EQ(rig.state->deviceName, "Vexo-0042") << c.name;
        EXPECT_EQ(receivedText(*rig.sim).substr(sentBefore),
                  "getdata\ngetclickthreshold\ngetname\n")
            << c.name;
    }
}

// A slow download cancelled half-way ends as one cut short: the sections that arrived whole are
// shown and saved, and the rest of the dump, still on its way, is not the next command's answer.
TEST(OwedAnswer, ACancelledDownloadKeepsItsWholeSectionsAndTheNextCommandItsAnswer) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Rig rig;
    ASSERT_TRUE(rig.start());
    const auto& memory = rig.sim->memory();
    const std::size_t twoSections = encodeDump({memory.begin(), memory.begin() + 2}).size();
    const std::vector<std::uint8_t> dump = rig.sim->dump();
    ASSERT_GT(dump.size(), twoSections + 200);
    // About three seconds for the whole dump, in small transfers.
    rig.sim->setTiming({.chunkSize = 32, .bytesPerSecond = static_cast<double>(dump.size()) / 3.0});
    const std::size_t sentBefore = rig.sim->bytesReceived().size();
    rig.state->onReadData();
    ASSERT_TRUE(processUntil([&] { return rig.state->transferBuffer.size() > twoSections; }));
    EXPECT_TRUE(rig.state->downloading());
    rig.state->onCancelDownload();
    ASSERT_TRUE(rig.idle());
    EXPECT_FALSE(rig.state->downloading());
    const std::size_t arrived = rig.state->transferBuffer.size();
    EXPECT_LT(arrived, dump.size()) << "stopped before the end";
    EXPECT_TRUE(std::equal(rig.state->transferBuffer.begin(), rig.state->transferBuffer.end(),
                           dump.begin()));
    SectionList whole;
    vexo::analyzeTransferBuffer(rig.state->transferBuffer, whole, *rig.clock);
    ASSERT_GE(whole.sections.size(), 2u);
    EXPECT_EQ(rig.state->sectionList.sections.size(), whole.sections.size());
    EXPECT_TRUE(rig.state->dataNotice.startsWith("Download cancelled"))
        << rig.state->dataNotice.toStdString();
    EXPECT_TRUE(rig.lastLine().startsWith(
        QStringLiteral("Download cancelled: %L1 bytes arrived").arg(arrived)))
        << rig.lastLine().toStdString();
    EXPECT_FALSE(rig.sim->isOpen());

    rig.dialog->answers.push_back(dir.filePath("cancelled"));
    ASSERT_FALSE(rig.run(rig.state->onSaveDMP()));
    EXPECT_EQ(readFile(dir.filePath("cancelled.dmp")), toDmpText(rig.state->transferBuffer));

    // The rest of the dump is discarded before the next command is written.
    ASSERT_FALSE(rig.run(rig.state->getCurrentName()));
    EXPECT_EQ(rig.state->deviceName, "Vexo-0042");
    EXPECT_EQ(receivedText(*rig.sim).substr(sentBefore), "getdata\ngetname\n");
    EXPECT_TRUE(rig.state->consoleLines.contains(
        "Waiting for the rest of an earlier download to pass before getname"));
    // Cancelling when nothing is being downloaded does nothing.
    rig.state->onCancelDownload();
    ASSERT_FALSE(rig.run(rig.state->getCurrentClickThreshold()));
    EXPECT_EQ(rig.state->clickThreshold, 30);
}

// The rest of a large dump can take long to pass: the command waiting for it can be stopped
// the same way, and is then not sent. The rest stays owed, so the next command waits for it
// in turn and gets its own answer.
TEST(OwedAnswer, TheWaitForTheRestOfACancelledDownloadCanBeStopped) {
    Rig rig;
    ASSERT_TRUE(rig.start());
    rig.sim->settings().clickThreshold = 45;
    const auto& memory = rig.sim->memory();
    const std::size_t twoSections = encodeDump({memory.begin(), memory.begin() + 2}).size();
    const std::vector<std::uint8_t> dump = rig.sim->dump();
    rig.sim->setTiming({.chunkSize = 32, .bytesPerSecond = static_cast<double>(dump.size()) / 4.0});
    const std::size_t sentBefore = rig.sim->bytesReceived().size();
    rig.state->onReadData();
    ASSERT_TRUE(processUntil([&] { return rig.state->transferBuffer.size() > twoSections; }));
    rig.state->onCancelDownload();
    ASSERT_TRUE(rig.idle());
    const std::vector<std::uint8_t> kept = rig.state->transferBuffer;

    rig.state->launch(rig.state->getCurrentClickThreshold());
    ASSERT_TRUE(processUntil([&] { return rig.state->waitingForDownload(); }));
    EXPECT_FALSE(rig.state->downloading());
    rig.state->onCancelDownload();
    ASSERT_TRUE(rig.idle());
    EXPECT_FALSE(rig.state->waitingForDownload());
    EXPECT_EQ(rig.lastLine(),
              "Not sent, stopped waiting for the rest of an earlier download: getclickthreshold");
    EXPECT_EQ(rig.state->clickThreshold, 30);
    EXPECT_EQ(rig.state->transferBuffer, kept) << "the download's bytes stay for Save";
    EXPECT_FALSE(rig.sim->isOpen());
    EXPECT_EQ(receivedText(*rig.sim).substr(sentBefore), "getdata\n");

    const auto console = rig.state->consoleLines.size();
    ASSERT_FALSE(rig.run(rig.state->getCurrentClickThreshold()));
    EXPECT_EQ(rig.state->consoleLines.at(console),
              "Waiting for the rest of an earlier download to pass before getclickthreshold")
        << "the rest was still owed";
    EXPECT_EQ(rig.state->clickThreshold, 45);
    EXPECT_EQ(receivedText(*rig.sim).substr(sentBefore), "getdata\ngetclickthreshold\n");
}

} // namespace
} // namespace vexo::test
