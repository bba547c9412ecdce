#include "rig.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace vexo::test
