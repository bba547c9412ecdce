// Nothing that arrived is lost: a download's bytes reach the disk while it runs, what a crash
// left is archived at the next start, a download that is in no file is not replaced without a
// question, and sections a wrong clock leaves out are named.

#include "rig.h"

#include "dmpfile.h"
#include "downloadarchive.h"
#include "downloadjournal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace vexo::test {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<fs::path> journals(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".journal")
            found.push_back(it->path());
    return found;
}

// While a slow download runs, the journal in the archive folder holds at least every byte that
// had arrived a second ago; at the end the archived download holds them all and the journal
// is gone.
TEST(DataSafety, ADownloadReachesTheDiskWhileItRuns) {
    Rig rig;
    ASSERT_TRUE(rig.start());
    const auto dump = rig.sim->dump();
    rig.sim->setTiming({.chunkSize = 32, .bytesPerSecond = static_cast<double>(dump.size()) / 3});
    rig.state->onReadData();
    ASSERT_TRUE(processUntil([&] { return rig.state->transferBuffer.size() > 64; }));
    const std::size_t arrived = rig.state->transferBuffer.size();
    QElapsedTimer since;
    since.start();
    ASSERT_TRUE(processUntil([&] { return since.elapsed() >= 1100; }));
    ASSERT_TRUE(rig.state->downloading());
    const auto open = journals(rig.state->archiveFolder());
    ASSERT_EQ(open.size(), 1u);
    const auto read = readDmpText(readAll(open[0]));
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(read));
    const auto& journaled = std::get<std::vector<std::uint8_t>>(read);
    EXPECT_GE(journaled.size(), arrived);
    EXPECT_TRUE(std::equal(journaled.begin(), journaled.end(), dump.begin()));

    ASSERT_TRUE(rig.idle());
    EXPECT_TRUE(journals(rig.state->archiveFolder()).empty());
    const auto archived = listArchive(rig.state->archiveFolder());
    ASSERT_EQ(archived.size(), 1u);
    EXPECT_EQ(readAll(archived[0].path), toDmpText(dump));
}

// A journal left by a run that ended mid-download becomes an archived download at the next
// start, listed in "Recent downloads", and the notice says so.
TEST(DataSafety, AnUnfinishedJournalIsArchivedAtTheNextStart) {
    Rig before;
    const fs::path folder = before.state->archiveFolder();
    const auto dump = before.sim->dump();
    const std::vector<std::uint8_t> half(dump.begin(), dump.begin() + dump.size() / 2);
    {
        DownloadJournal journal(folder, kNow, "E6614C311B4A7D29");
        journal.append(half);
        journal.sync();
    }
    // The next start, on the same folder.
    MyHomePageState next(std::make_unique<SimInstrument>(instantOptions()),
                         std::make_unique<FixedClock>(kNow),
                         std::make_unique<ScriptedSaveDialog>());
    EXPECT_TRUE(next.dataNotice.startsWith(
        QStringLiteral("A download that was under way when Vexo Link last stopped was kept: %L1 "
                       "bytes")
            .arg(half.size())))
        << next.dataNotice.toStdString();
    EXPECT_TRUE(next.consoleLines.contains(next.dataNotice));
    EXPECT_TRUE(journals(folder).empty());
    const auto recent = next.recentDownloads();
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0].serial, "E6614C311B4A7D29");
    EXPECT_EQ(readAll(recent[0].path), toDmpText(half));
}

// The other half of the test below: in a process of its own, a download slow enough to be
// killed in the middle. It does nothing unless that test started it.
TEST(DataSafety, ChildDownloadingUntilKilled) {
    const QByteArray home = qgetenv("VEXO_TEST_KILLED_DATA_HOME");
    if (home.isEmpty())
        GTEST_SKIP() << "started only by AKilledDownloadKeepsWhatArrived";
    qputenv("XDG_DATA_HOME", home);
    auto simulator = std::make_unique<SimInstrument>(instantOptions());
    SimInstrument& sim = *simulator;
    MyHomePageState state(std::move(simulator), std::make_unique<FixedClock>(kNow),
                          std::make_unique<ScriptedSaveDialog>());
    state.initState();
    ASSERT_TRUE(processUntil([&] { return !state.busy; }));
    sim.setTiming({.chunkSize = 32, .bytesPerSecond = sim.dump().size() / 60.0});
    state.onReadData();
    processUntil([] { return false; }, 120000);
}

// A kill in the middle of a download, as a crash or a power cut would end it: the next start
// archives every byte that had arrived a second before the kill.
TEST(DataSafety, AKilledDownloadKeepsWhatArrived) {
    QTemporaryDir home;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VEXO_TEST_KILLED_DATA_HOME", home.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=DataSafety.ChildDownloadingUntilKilled"});
    ASSERT_TRUE(child.waitForStarted());
    const fs::path folder = fs::path(home.path().toStdString()) / "vexo-link" / "downloads";
    // Some of a one-minute download on disk, then a second more; then the kill.
    ASSERT_TRUE(processUntil(
        [&] {
            const auto open = journals(folder);
            return open.size() == 1 && readAll(open[0]).size() > 400;
        },
        20000));
    QTest::qWait(1000);
    ASSERT_EQ(child.state(), QProcess::Running);
    const auto before = readDmpText(readAll(journals(folder).at(0)));
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(before));
    const std::size_t arrivedBeforeKill = std::get<std::vector<std::uint8_t>>(before).size();
    child.kill();
    ASSERT_TRUE(child.waitForFinished());

    const QByteArray ownHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    MyHomePageState next(std::make_unique<SimInstrument>(instantOptions()),
                         std::make_unique<FixedClock>(kNow),
                         std::make_unique<ScriptedSaveDialog>());
    qputenv("XDG_DATA_HOME", ownHome);
    EXPECT_TRUE(next.dataNotice.startsWith("A download that was under way"))
        << next.dataNotice.toStdString();
    const auto archived = listArchive(folder);
    ASSERT_EQ(archived.size(), 1u);
    const auto kept = readDmpText(readAll(archived[0].path));
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(kept));
    const auto& bytes = std::get<std::vector<std::uint8_t>>(kept);
    const auto dump = SimInstrument(instantOptions()).dump();
    EXPECT_GE(bytes.size(), arrivedBeforeKill);
    EXPECT_LT(bytes.size(), dump.size());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), dump.begin()));
    EXPECT_TRUE(journals(folder).empty());
}

// Sections dated after the computer's year are still left out, but no longer without a word:
// the notice and the console count them, and the archive keeps every byte.
TEST(DataSafety, SectionsDatedAfterThisYearAreCountedAndTheirBytesArchived) {
    Rig rig;
    auto& memory = rig.sim->memory();
    memory[1].section.dateSurvey.year = 2025;
    memory[2].section.dateSurvey.year = 2026;
    const auto dump = rig.sim->dump();
    ASSERT_TRUE(rig.start());
    rig.state->onReadData();
    ASSERT_TRUE(rig.idle());
    const QString said = QStringLiteral("2 sections dated after 2024 were left out: check the "
                                        "computer's clock; the bytes are kept");
    EXPECT_TRUE(rig.state->dataNotice.endsWith(said)) << rig.state->dataNotice.toStdString();
    EXPECT_TRUE(rig.state->consoleLines.contains(said));
    const auto archived = listArchive(rig.state->archiveFolder());
    ASSERT_EQ(archived.size(), 1u);
    EXPECT_EQ(readAll(archived[0].path), toDmpText(dump));
}

// When the download shown could not be archived it is in no file: opening another dump asks
// first, and a "no" keeps it.
TEST(DataSafety, AnUnarchivedDownloadIsNotReplacedWithoutAQuestion) {
    Rig rig;
    ASSERT_TRUE(rig.start());
    const fs::path folder = rig.state->archiveFolder();
    fs::create_directories(folder.parent_path());
    std::ofstream(folder) << "a file where the archive folder should be";
    rig.state->onReadData();
    ASSERT_TRUE(rig.idle());
    const auto shown = rig.state->transferBuffer;
    ASSERT_FALSE(shown.empty());
    ASSERT_TRUE(rig.state->consoleLines.join('\n').contains("Not archived"));

    QTemporaryDir dir;
    const QString other = dir.filePath("other.dmp");
    std::ofstream(other.toStdString()) << toDmpText(rig.sim->dump()) << "0;";
    rig.dialog->confirmAnswers = {false};
    EXPECT_EQ(rig.run(rig.state->openDumpFile(other)), nullptr);
    ASSERT_EQ(rig.dialog->confirmations.size(), 1u);
    EXPECT_TRUE(rig.dialog->confirmations[0].contains("could not be archived"));
    EXPECT_EQ(rig.state->transferBuffer, shown);
    EXPECT_TRUE(rig.state->openedDump.isEmpty());

    rig.dialog->confirmAnswers = {true};
    EXPECT_EQ(rig.run(rig.state->openDumpFile(other)), nullptr);
    EXPECT_EQ(rig.state->openedDump, "other.dmp");
    // What is shown now is in a file: the next opening asks nothing.
    EXPECT_EQ(rig.run(rig.state->openDumpFile(other)), nullptr);
    EXPECT_EQ(rig.dialog->confirmations.size(), 2u);
}

} // namespace
} // namespace vexo::test
