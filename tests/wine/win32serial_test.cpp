// The Windows build's whole road to the instrument through the Win32 serial backend: run by
// scripts/package-windows --test under Wine, with the COM port VEXO_PORT mapped to a
// pseudo-terminal that vexo-sim-pty serves, and VEXO_EXPECTED_DUMP the dump it holds.

#include "dmpfile.h"
#include "filewriter.h"
#include "rig.h"
#include "win32serialbackend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace vexo {
namespace {

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Win32SerialRoad, ConnectsDownloadsArchivesAndChangesASetting) {
    const char* expectedDump = std::getenv("VEXO_EXPECTED_DUMP");
    if (!std::getenv("VEXO_PORT") || !expectedDump)
        GTEST_SKIP() << "needs VEXO_PORT and VEXO_EXPECTED_DUMP";
    const std::vector<std::uint8_t> expected = readBytes(expectedDump);
    ASSERT_FALSE(expected.empty());

    MyHomePageState state(std::make_unique<Win32SerialBackend>(), std::make_unique<SystemClock>(),
                          std::make_unique<test::ScriptedSaveDialog>());
    state.initState();
    ASSERT_TRUE(test::processUntil([&] { return state.isConnected && !state.busy; }, 30000));
    EXPECT_EQ(state.deviceName, "Vexo-0042");

    state.onReadData();
    ASSERT_TRUE(test::processUntil([&] { return !state.busy && !state.downloading(); }, 60000));
    EXPECT_EQ(state.transferBuffer, expected)
        << state.dataNotice.toStdString() << "\n"
        << state.consoleLines.join(QStringLiteral("\n")).toStdString();
    EXPECT_FALSE(state.sectionList.sections.empty());

    // Archived where Windows keeps a user's local data.
    const std::filesystem::path folder = state.archiveFolder();
    EXPECT_EQ(folder.filename(), "downloads");
    EXPECT_EQ(folder.parent_path().filename(), "vexo-link");
    const char* localAppData = std::getenv("LOCALAPPDATA");
    ASSERT_NE(localAppData, nullptr);
    EXPECT_TRUE(
        std::filesystem::equivalent(folder.parent_path().parent_path(), pathFromUtf8(localAppData)))
        << folder;
    std::vector<std::filesystem::path> files;
    // The archive's own marker files aside.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".dmp")
            files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    const std::vector<std::uint8_t> archived = readBytes(files[0]);
    EXPECT_EQ(std::string(archived.begin(), archived.end()), toDmpText(expected));

    for (const qint64 value : {1, 0}) {
        EXPECT_EQ(test::runTask(state.setTimeFormat(value)), nullptr);
        ASSERT_TRUE(test::processUntil([&] { return !state.busy; }));
        state.timeFormat = -1;
        EXPECT_EQ(test::runTask(state.getCurrentTimeFormat()), nullptr);
        ASSERT_TRUE(test::processUntil([&] { return !state.busy; }));
        EXPECT_EQ(state.timeFormat, value)
            << state.consoleLines.join(QStringLiteral("\n")).toStdString();
    }
}

// The window's own settings go to the registry; the script reads them back with `reg query`.
TEST(Win32Settings, DeclinationIsKeptInTheRegistry) {
    if (!std::getenv("VEXO_PORT"))
        GTEST_SKIP() << "needs the run of scripts/package-windows --test";
    MyHomePageState state(std::make_unique<Win32SerialBackend>(), std::make_unique<SystemClock>(),
                          std::make_unique<test::ScriptedSaveDialog>());
    state.onDeclinationEntered(QStringLiteral("-2.5"));
    EXPECT_EQ(state.surveyDeclination, -2.5);
    const MyHomePageState again(std::make_unique<Win32SerialBackend>(),
                                std::make_unique<SystemClock>(),
                                std::make_unique<test::ScriptedSaveDialog>());
    EXPECT_EQ(again.surveyDeclination, -2.5);
}

} // namespace
} // namespace vexo
