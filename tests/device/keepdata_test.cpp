// Nothing the surveyor has is lost: every download is archived, what is shown stays until a
// download or a dump replaces it, only dumps open, and no file is replaced without the question.

#include "rig.h"

#include "dmpfile.h"
#include "dumpreader.h"
#include "downloadarchive.h"
#include "dumpbuilder.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

namespace vexo::test {
namespace {

namespace fs = std::filesystem;
using vexo::testing::DumpBuilder;

// A file that is missing or cannot be opened reads as an empty string, so a comparison with the
// expected content fails instead of the helper reporting an error. Binary mode keeps each byte as
// it is on disk.
std::string readFile(const QString& path) {
    std::ifstream file(path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Replaces whatever the file held. The temporary stream is closed at the end of the statement, so
// the content is on disk when the caller goes on to open or resize the file.
void writeFile(const QString& path, std::string_view content) {
    std::ofstream(path.toStdString(), std::ios::binary)
        .write(content.data(), static_cast<std::streamsize>(content.size()));
}

// Only the paths are kept, in the order listArchive() gives, so two listings can be compared with
// one another or by their size.
std::vector<fs::path> archived(const MyHomePageState& state) {
    std::vector<fs::path> paths;
    for (const ArchivedDump& dump : listArchive(state.archiveFolder()))
        paths.push_back(dump.path);
    return paths;
}

// Two complete sections, the first with two shots and the second with one, each closed by eoc().
// Tests rely on that count: the whole dump shows 2 sections, and losing only its last entry leaves
// 1.
std::vector<std::uint8_t> twoSections() {
    return DumpBuilder()
        .header(3, 24, 3, 5, 14, 0, "AB1", 1)
        .record({.headingOut = 900, .lengthCm = 500})
        .record({.headingOut = 1800, .lengthCm = 300})
        .eoc()
        .header(2, 23, 7, 1, 9, 30, "CD2", 0)
        .record({.headingOut = 450, .lengthCm = 1000})
        .eoc()
        .data();
}

// GoogleTest builds a new fixture for each test, so every test starts with an empty folder, which
// QTemporaryDir removes together with its files at the end.
struct KeepDataTest : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }
    // The result says that the page state came to rest, not that a download succeeded: runs with a
    // simulated fault return true as well. What arrived has to be checked separately.
    bool download(Rig& on) {
        on.state->onReadData();
        return on.idle();
    }
    QTemporaryDir dir;
};

TEST_F(KeepDataTest, AfterTheInstrumentIsUnpluggedTheSectionsStayAndSaveWritesTheSameBytes) {
    Rig rig;
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(download(rig));
    const auto dump = rig.sim->dump();
    const auto shown = rig.state->sectionList.sections.size();
    // Without a section on show, the comparison after unplugging would hold as 0 == 0 and prove
    // nothing.
    ASSERT_GT(shown, 0u);

    rig.sim->setPluggedIn(false);
    // The command is there to make the application notice the missing port. Its failure must touch
    // neither the sections nor the bytes behind them, which the save below still needs.
    EXPECT_EQ(rig.run(rig.state->executeCLIAsync("getname")), nullptr);
    EXPECT_EQ(rig.lastLine(), "Error Opening Port");
    EXPECT_EQ(rig.state->sectionList.sections.size(), shown);
    EXPECT_EQ(rig.state->transferBuffer, dump);

    rig.dialog->answers.push_back(path("kept"));
    EXPECT_EQ(rig.run(rig.state->onSaveDMP()), nullptr);
    EXPECT_EQ(readFile(path("kept.dmp")), toDmpText(dump));
}

// A download that yields no section leaves what was shown, whether it came from the instrument
// or from a file, and says why in words a surveyor follows.
TEST_F(KeepDataTest, ADownloadWithoutASectionLeavesWhatWasShown) {
    // Each case sets a fault on the simulator after something is already shown, then downloads
    // again. The notice is compared as a whole, and archivedBytes tells whether the archive must
    // grow by one file.
    const struct {
        const char* name;
        std::function<void(SimInstrument&)> fault;
        const char* notice;
        bool archivedBytes; // bytes arrived, so they are archived
    } cases[] = {
        {"no answer", [](SimInstrument& sim) { sim.faults().noAnswer = true; },
         "Download failed: no data came from the Vexo. Check that it is switched on and "
         "connected, then try again; the sections shown are kept",
         false},
        {"cut before the first section",
         [](SimInstrument& sim) {
             // Four bytes arrive, too few for a section, which is where the "4 bytes arrived" of
             // the notice comes from. They are archived all the same, as bytes count even when no
             // section can be read from them.
             sim.setDump(std::vector<std::uint8_t>{3, 24, 5, 20});
         },
         "Download failed: the data from the Vexo broke off before the first whole section (4 "
         "bytes arrived); the sections shown are kept",
         true},
        {"empty memory", [](SimInstrument& sim) { sim.setDump(std::vector<std::uint8_t>{}); },
         "The Vexo's memory holds no section; the sections shown are kept", false},
    };
    // Two origins of the shown data times three faults give six runs. Each has its own Rig, so a
    // fault set in one run cannot reach the next.
    for (const bool fromFile : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (fromFile ? ", opened file" : ", download"));
            Rig rig;
            ASSERT_TRUE(rig.start());
            if (fromFile) {
                writeFile(path("cave.dmp"), toDmpText(twoSections()));
                EXPECT_EQ(rig.run(rig.state->openDumpFile(path("cave.dmp"))), nullptr);
                ASSERT_EQ(rig.state->openedDump, "cave.dmp");
            } else {
                ASSERT_TRUE(download(rig));
            }
            // These are copies, taken before the fault. References would follow the state and make
            // the comparisons below true whatever the failed download did.
            const auto sections = rig.state->sectionList.sections;
            const auto bytes = rig.state->transferBuffer;
            const auto files = archived(*rig.state);

            c.fault(*rig.sim);
            ASSERT_TRUE(download(rig));
            EXPECT_EQ(rig.state->sectionList.sections.size(), sections.size());
            // An equal count could hide changed content. newSince() marks a section that is added
            // or has different shots, so a list of nothing but false means the sections themselves
            // are the same.
            EXPECT_EQ(newSince(rig.state->sectionList, SectionList{sections}),
                      std::vector<bool>(sections.size(), false));
            EXPECT_EQ(rig.state->transferBuffer, bytes);
            EXPECT_EQ(rig.state->openedDump, fromFile ? "cave.dmp" : "");
            EXPECT_EQ(rig.state->dataNotice, c.notice);
            // Measured against the listing taken just before the fault: in the runs that begin
            // with a download, that one already has its own file in the archive.
            EXPECT_EQ(archived(*rig.state).size(), files.size() + (c.archivedBytes ? 1 : 0));
        }
    }
}

TEST_F(KeepDataTest, NothingLoadedMeansNothingIsSavedOrExported) {
    Rig rig;
    ASSERT_TRUE(rig.start());
    writeFile(path("good.dmp"), "2;24;");
    // Only the buffer is emptied, since that is what decides whether there is anything to save or
    // export. The section list is left alone.
    rig.state->transferBuffer.clear();
    QSignalSpy notices(rig.state.get(), &MyHomePageState::notice);
    // One answer for each of the three actions below. Should one of them open a dialog after all,
    // it would be given good.dmp, and the check of that file's content would show the overwrite.
    for (int i = 0; i < 3; ++i)
        rig.dialog->answers.push_back(path("good.dmp"));
    EXPECT_EQ(rig.run(rig.state->onSaveDMP()), nullptr);
    EXPECT_EQ(rig.run(rig.state->onExportXLS()), nullptr);
    EXPECT_EQ(rig.run(rig.state->onExportSurvey(SurveyFormat::Survex)), nullptr);
    EXPECT_TRUE(rig.dialog->titles.empty()) << "no dialog is shown";
    EXPECT_EQ(readFile(path("good.dmp")), "2;24;");
    // One notice for each refused action. In a QSignalSpy the first index picks the emission and
    // the second its argument, so notices[0][0] is the text of the first.
    ASSERT_EQ(notices.size(), 3);
    EXPECT_EQ(notices[0][0].toString(), "Nothing to save: download or open a dump first");
}

TEST_F(KeepDataTest, EveryDownloadIsArchivedOnceAndNewSectionsAreMarked) {
    Rig rig;
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(download(rig));
    const auto first = rig.sim->dump();
    const auto count = rig.state->sectionList.sections.size();
    auto files = archived(*rig.state);
    ASSERT_EQ(files.size(), 1u);
    // Named by the computer's date-time and the instrument's serial number.
    EXPECT_TRUE(files[0].filename().string().ends_with("_SNE6614C311B4A7D29.dmp")) << files[0];
    EXPECT_EQ(readFile(QString::fromStdString(files[0].string())), toDmpText(first));
    // The first download of an instrument is new throughout.
    EXPECT_EQ(rig.state->sectionIsNew, std::vector<bool>(count, true));
    // %1 stands in the text twice and arg() fills both places: 4 sections give "Downloaded 4
    // sections (4 new)".
    EXPECT_EQ(rig.state->dataNotice,
              QString("Downloaded %1 sections (%1 new)").arg(static_cast<qulonglong>(count)));

    ASSERT_TRUE(download(rig));
    EXPECT_EQ(archived(*rig.state), files) << "the same bytes add no file";
    EXPECT_EQ(rig.state->sectionIsNew, std::vector<bool>(count, false));

    // A section surveyed since, and the shots of an earlier one changed.
    auto& memory = rig.sim->memory();
    // The copy of the first section gets its own name, so it counts as a new one, and a single
    // longer shot is enough to mark section 1 too. With 4 sections before, the marks expected are
    // at 1 and 4 of 5, and the notice says "Downloaded 5 sections (2 new)".
    memory.push_back(memory.front());
    memory.back().section.name = "NEW";
    memory[1].section.shots[0].length += 1.0;
    ASSERT_TRUE(download(rig));
    EXPECT_EQ(archived(*rig.state).size(), 2u);
    std::vector<bool> expected(count + 1, false);
    expected[1] = expected[count] = true;
    EXPECT_EQ(rig.state->sectionIsNew, expected);
    EXPECT_EQ(rig.state->dataNotice,
              QString("Downloaded %1 sections (2 new)").arg(static_cast<qulonglong>(count + 1)));

    // Opening a dump shows no marks; the archived downloads open like any dump.
    const auto recent = rig.state->recentDownloads();
    // The newest download comes first, so the first one made is now at index 1, with its path and
    // section count unchanged by the later one.
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[1].path, files[0]);
    EXPECT_EQ(recent[1].sections, count);
    EXPECT_EQ(rig.run(rig.state->openDumpFile(QString::fromStdString(recent[1].path.string()))),
              nullptr);
    EXPECT_EQ(rig.state->transferBuffer, first);
    EXPECT_TRUE(rig.state->sectionIsNew.empty());
}

TEST_F(KeepDataTest, ACutDownloadIsArchivedWithTheSectionsThatArrivedWhole) {
    Rig rig;
    ASSERT_TRUE(rig.start());
    const auto full = rig.sim->dump();
    // The simulator falls silent ten bytes before the end, which lie in the last section. That
    // section is therefore not shown, but the part of it that did arrive must still be in the
    // archive.
    rig.sim->faults().silenceAfter = full.size() - 10;
    ASSERT_TRUE(download(rig));
    const auto files = archived(*rig.state);
    ASSERT_EQ(files.size(), 1u);
    // std::get throws if the archived text does not read back as bytes, so a damaged archive fails
    // the test here.
    const auto kept = std::get<std::vector<std::uint8_t>>(
        readDmpText(readFile(QString::fromStdString(files[0].string()))));
    EXPECT_EQ(kept, std::vector<std::uint8_t>(full.begin(), full.end() - 10));
    EXPECT_EQ(rig.state->sectionList.sections.size(), rig.sim->memory().size() - 1);
}

TEST_F(KeepDataTest, AFailedArchiveStillShowsTheDownloadAndSaysWhy) {
    Rig rig;
    ASSERT_TRUE(rig.start());
    // A file where the archive folder should be: no archive can be written.
    fs::create_directories(rig.state->archiveFolder().parent_path());
    // Only the parent folder is created above, which leaves the archive folder's own path free for
    // this plain file. A folder cannot then be made there, nor a file below it.
    std::ofstream(rig.state->archiveFolder()) << "in the way";
    QSignalSpy notices(rig.state.get(), &MyHomePageState::notice);
    ASSERT_TRUE(download(rig));
    EXPECT_EQ(rig.state->sectionList.sections.size(), rig.sim->memory().size());
    // More notices may follow, but the first has to be the one about the archive. The same text
    // must also be in the console, where it stays readable after the notice has gone.
    ASSERT_GE(notices.size(), 1);
    EXPECT_TRUE(notices[0][0].toString().startsWith("Not archived: "))
        << notices[0][0].toString().toStdString();
    EXPECT_TRUE(rig.state->consoleLines.contains(notices[0][0].toString()));
}

// The question names every file the save writes that exists, after the name is final; declined,
// nothing is written.
TEST_F(KeepDataTest, NoFileIsReplacedWithoutTheQuestion) {
    Rig rig;
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(download(rig));
    const struct {
        const char* name;
        std::function<QCoro::Task<>()> save;
        QString chosen;
        QStringList existing; // written beforehand
        QStringList asked;    // what the one question names, in order
    } cases[] = {
        {"a dotted name gets its extension first",
         [&] { return rig.state->onSaveDMP(); },
         path("cave 12.05.24"),
         {path("cave 12.05.24.dmp")},
         {path("cave 12.05.24.dmp")}},
        {"the workbook",
         [&] { return rig.state->onExportXLS(); },
         path("cave.xlsx"),
         {path("cave.xlsx")},
         {path("cave.xlsx")}},
        {"Compass's project beside new data",
         [&] { return rig.state->onExportSurvey(SurveyFormat::Compass); },
         path("cave"),
         {path("cave.mak")},
         {path("cave.mak")}},
        {"Therion's data and configuration",
         [&] { return rig.state->onExportSurvey(SurveyFormat::Therion); },
         path("cave.th"),
         {path("cave.th"), path("cave.thconfig")},
         {path("cave.th"), path("cave.thconfig")}},
    };
    // The declined runs have to come first, as they write nothing. A replaced Compass export
    // leaves its data file behind, which is not in the existing list and so is not removed; in a
    // later run the question would name it as well.
    for (const bool replace : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (replace ? ", replaced" : ", declined"));
            for (const QString& file : c.existing)
                writeFile(file, "the user's own");
            rig.dialog->questions.clear();
            rig.dialog->answers.push_back(c.chosen);
            // One answer for one question. Clearing the list after the run keeps an answer nobody
            // asked for from deciding the next case.
            rig.dialog->replaceAnswers.push_back(replace);
            EXPECT_EQ(rig.run(c.save()), nullptr);
            rig.dialog->replaceAnswers.clear();
            // One question in all, even where a save replaces two files: Therion's data and
            // configuration are named together, so a single refusal keeps both.
            ASSERT_EQ(rig.dialog->questions.size(), 1u);
            EXPECT_EQ(rig.dialog->questions[0], c.asked);
            for (const QString& file : c.existing)
                EXPECT_EQ(readFile(file) == "the user's own", !replace) << file.toStdString();
            for (const QString& file : c.existing)
                QFile::remove(file);
        }
    }
    EXPECT_FALSE(QFile::exists(path("cave 12.05.24"))) << "nothing under the name as typed";
    // Where nothing exists, nothing is asked.
    rig.dialog->questions.clear();
    rig.dialog->answers.push_back(path("fresh"));
    EXPECT_EQ(rig.run(rig.state->onSaveDMP()), nullptr);
    EXPECT_TRUE(rig.dialog->questions.empty());
    EXPECT_EQ(readFile(path("fresh.dmp")), toDmpText(rig.sim->dump()));
}

// What opens is a dump: anything else is refused at once, naming the file and why, and what
// was shown stays.
TEST_F(KeepDataTest, OnlyDumpsOpen) {
    Rig rig;
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(download(rig));
    const auto dump = rig.sim->dump();
    const auto sections = rig.state->sectionList.sections.size();

    ASSERT_EQ(::mkfifo(path("pipe.dmp").toLocal8Bit().constData(), 0600), 0);
    QDir(dir.path()).mkdir("folder.dmp");
    {
        std::ofstream huge(path("huge.dmp").toStdString(), std::ios::binary);
        huge << "1;";
    }
    fs::resize_file(path("huge.dmp").toStdString(), kMaxDumpFileSize + 1);
    writeFile(path("picture.png"), std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    writeFile(path("paper.pdf"), "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n1 0 obj\n");
    writeFile(path("one.bin"), std::string("\x02", 1));
    writeFile(path("two.bin"), std::string("\x03\x18", 2));
    writeFile(path("tiny.dmp"), "-0;2;");
    writeFile(path("note.txt"), "Entrance series, surveyed with Ann\n");
    const struct {
        const char* file;
        const char* says;
    } cases[] = {
        {"pipe.dmp", "pipe.dmp is not a Vexo dump: it is not a regular file"},
        {"folder.dmp", "folder.dmp is not a Vexo dump: it is a folder"},
        {"huge.dmp", "huge.dmp is not a Vexo dump: it is 64"},
        {"picture.png", "picture.png is not a Vexo dump: it does not begin with the version byte"},
        {"paper.pdf", "paper.pdf is not a Vexo dump: it does not begin with the version byte"},
        {"one.bin", "one.bin is not a Vexo dump: it is 1 bytes long"},
        {"two.bin", "two.bin is not a Vexo dump: it is 2 bytes long"},
        {"tiny.dmp", "tiny.dmp is not a Vexo dump: it holds no whole section"},
        {"note.txt", "note.txt is not a Vexo dump: it does not begin with the version byte"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rig.run(rig.state->openDumpFile(path(c.file))), nullptr);
        EXPECT_TRUE(rig.state->dataNotice.startsWith(c.says))
            << rig.state->dataNotice.toStdString();
        EXPECT_EQ(rig.state->transferBuffer, dump) << c.file;
        EXPECT_EQ(rig.state->sectionList.sections.size(), sections) << c.file;
        EXPECT_FALSE(rig.state->busy);
    }
}

TEST_F(KeepDataTest, ADmpCutInsideAnEntryKeepsTheWholeSectionsBeforeIt) {
    Rig rig;
    ASSERT_TRUE(rig.start());
    const std::string text = toDmpText(twoSections());
    const std::string cut = text.substr(0, text.size() - 1); // the last entry lacks its ';'
    writeFile(path("cut.dmp"), cut);
    EXPECT_EQ(rig.run(rig.state->openDumpFile(path("cut.dmp"))), nullptr);
    EXPECT_EQ(rig.state->openedDump, "cut.dmp");
    EXPECT_EQ(rig.state->sectionList.sections.size(), 1u);
    // The offset is where the unfinished entry begins, just after the last ';' left. In a text
    // ending "12;0" that ';' is at index 2, so the offset would be 3.
    EXPECT_EQ(rig.state->dataNotice.toStdString(),
              "Opened cut.dmp: 1 section; the dump stopped early: The text ends inside an entry "
              "at byte offset " +
                  std::to_string(cut.rfind(';') + 1));
}

// A file named on the command line arrives while the start-up exchange runs: it opens once that
// has ended, and the start-up is not disturbed.
TEST_F(KeepDataTest, AFileOpenedAtStartUpWaitsForTheNameQuery) {
    auto options = instantOptions();
    // The delay keeps the name query unanswered long enough for the file to be opened in the
    // middle of it.
    options.timing.latency = std::chrono::milliseconds(50);
    Rig rig(options);
    writeFile(path("cave.dmp"), toDmpText(twoSections()));
    // initState() is called directly, without waiting for the exchange to finish, so the test gets
    // control back while the state is still busy.
    rig.state->initState();
    ASSERT_TRUE(rig.state->busy) << "the name query is under way";
    rig.state->launch(rig.state->openDumpFile(path("cave.dmp")));
    ASSERT_TRUE(processUntil([&] { return rig.state->openedDump == "cave.dmp"; }));
    ASSERT_TRUE(rig.idle());
    // The device name shows that the query got its answer in spite of the waiting file, and the 2
    // sections show that the file was then opened in full.
    EXPECT_EQ(rig.state->deviceName, "Vexo-0042");
    EXPECT_EQ(rig.state->sectionList.sections.size(), 2u);
    EXPECT_TRUE(rig.state->isConnected);
}

} // namespace
} // namespace vexo::test
