/*
 * Drives a simulated instrument through the page state and checks what ends up in memory, on the
 * console and on disk. A download fills both the decoded sections and the raw transfer buffer;
 * saving and exporting then take their data from there, after asking the rig's dialog for a file
 * name. Answers for that dialog have to be queued before the operation runs, and a download has to
 * be idle before its results are compared. The files are read back from a temporary folder to
 * check names, bytes and permissions.
 */
#include "rig.h"

#include "dmpfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace vexo::test {
namespace {

// Binary mode keeps line ends as they are on disk. A file that cannot be opened gives an empty
// string, so comparing with non-empty text also catches a missing file.
std::string readFile(const QString& path) {
    std::ifstream file(path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// The sizes are asserted before the indexing that relies on them. A failed ASSERT leaves this
// helper alone, not the test that called it, so code after the call still runs.
void expectSameSections(const std::vector<Section>& got, const std::vector<SimSection>& memory) {
    ASSERT_EQ(got.size(), memory.size());
    for (std::size_t s = 0; s < got.size(); ++s) {
        const Section& a = got[s];
        const Section& b = memory[s].section;
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.direction, b.direction);
        EXPECT_EQ(a.dateSurvey, b.dateSurvey);
        ASSERT_EQ(a.shots.size(), b.shots.size()) << a.name;
        for (std::size_t i = 0; i < a.shots.size(); ++i) {
            const Shot& x = a.shots[i];
            const Shot& y = b.shots[i];
            // One expectation covers the whole shot, so a failure names the section and the index
            // but not the field that differs.
            EXPECT_TRUE(x.typeShot == y.typeShot && x.length == y.length &&
                        x.headingIn == y.headingIn && x.headingOut == y.headingOut &&
                        x.pitchIn == y.pitchIn && x.pitchOut == y.pitchOut &&
                        x.temperature == y.temperature && x.hr == y.hr && x.min == y.min &&
                        x.sec == y.sec && x.marker == y.marker && x.depthIn == y.depthIn &&
                        x.depthOut == y.depthOut)
                << a.name << " shot " << i;
        }
    }
}

// GoogleTest builds a new fixture for each test, so files and console lines do not carry over. A
// fatal failure in SetUp skips the test body. The rig is declared after the folder and is
// therefore destroyed before it.
struct DataTest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(rig.start());
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
    Rig rig;
};

TEST_F(DataTest, ReadDataDecodesTheWholeSurveyMemory) {
    ASSERT_GE(rig.sim->memory().size(), 2u);
    int refreshes = 0;
    QObject::connect(rig.state.get(), &MyHomePageState::refreshRequested, [&] { ++refreshes; });
    rig.state->onReadData();
    ASSERT_TRUE(rig.idle());
    expectSameSections(rig.state->sectionList.sections, rig.sim->memory());
    EXPECT_EQ(rig.state->transferBuffer, rig.sim->dump());
    // A lower bound, one refresh per section, because other steps of the download may ask for a
    // refresh too.
    EXPECT_GE(refreshes, static_cast<int>(rig.sim->memory().size()));
    // The echo of the command is still the last line, so a good download reports nothing after it.
    EXPECT_EQ(rig.lastLine(), "getdata");
    EXPECT_TRUE(rig.state->scrollToEnd);
}

TEST_F(DataTest, SurveyMemoryIsRealistic) {
    SurveyMemoryOptions options;
    options.now = kNow;
    options.sections = 12;
    const auto memory = generateSurveyMemory(options);
    bool v2 = false, v3 = false;
    for (const SimSection& s : memory) {
        // The flags gather over all sections: the twelve together must contain both versions,
        // while a single section has just one.
        v2 |= s.version == 2;
        v3 |= s.version == 3;
        EXPECT_GE(s.section.shots.size(), 5u);
        EXPECT_LE(s.section.shots.size(), 300u);
        EXPECT_EQ(s.section.shots.back().typeShot, TypeShot::EOC);
        EXPECT_GE(s.section.dateSurvey.year, 2016);
        // The tuples compare year first, then month, then day, so 2020-12-31 counts as earlier
        // than 2021-01-01 although its month and day are larger. A survey dated on the day of kNow
        // itself would fail.
        EXPECT_LT(std::tie(s.section.dateSurvey.year, s.section.dateSurvey.month,
                           s.section.dateSurvey.day),
                  std::tie(kNow.year, kNow.month, kNow.day));
        // Each shot must start at the depth where the one before it ended. The bound leaves out
        // the closing EOC shot: with 5 shots, i runs from 1 to 3.
        for (std::size_t i = 1; i + 1 < s.section.shots.size(); ++i)
            EXPECT_EQ(s.section.shots[i].depthIn, s.section.shots[i - 1].depthOut);
    }
    EXPECT_TRUE(v2 && v3);
}

TEST_F(DataTest, GarbageBetweenSectionsIsSkipped) {
    rig.sim->faults().garbageBetweenSections = true;
    // Makes sure the fault really lengthens the dump; without extra bytes the test would pass
    // without skipping anything.
    EXPECT_GT(rig.sim->dump().size(), encodeDump(rig.sim->memory()).size());
    rig.state->onReadData();
    ASSERT_TRUE(rig.idle());
    expectSameSections(rig.state->sectionList.sections, rig.sim->memory());
}

TEST_F(DataTest, DecoderStopKeepsEarlierSectionsAndEndsCleanly) {
    const auto memory = rig.sim->memory();
    // This and the index 2 below need at least three sections in the simulated memory.
    std::vector<SimSection> firstTwo(memory.begin(), memory.begin() + 2);
    std::vector<std::uint8_t> cut = encodeDump(firstTwo);
    const auto third = encodeDump({memory[2]});
    cut.insert(cut.end(), third.begin(), third.begin() + 20); // the dump breaks off mid-section
    rig.sim->setDump(cut);
    rig.state->onReadData();
    ASSERT_TRUE(rig.idle());
    expectSameSections(rig.state->sectionList.sections, firstTwo);
    EXPECT_TRUE(rig.lastLine().startsWith("Error in getdata: ")) << rig.lastLine().toStdString();
    EXPECT_FALSE(rig.sim->isOpen());
    EXPECT_FALSE(rig.state->busy);
}

TEST_F(DataTest, SaveDmpPathsAndContent) {
    // The suffix is added unless the name already ends in it, in either case, so "survey.dmp.txt"
    // gains a second ending. The folder "sub/dir" does not exist yet in the fresh temporary
    // folder, so the save has to create it.
    const struct {
        QString chosen;
        QString written;
    } cases[] = {
        {"survey", "survey.dmp"},
        {"SURVEY.DMP", "SURVEY.DMP"},
        {"survey.dmp.txt", "survey.dmp.txt.dmp"},
        {"sub/dir/cave", "sub/dir/cave.dmp"},
    };
    // Bytes are written as signed decimals, each followed by a semicolon, the last one too: 0xFF
    // is 255 - 256 = -1, 0x80 is 128 - 256 = -128, and 0x7F stays 127.
    rig.state->transferBuffer = {0x02, 0x18, 0x05, 0xFF, 0x80, 0x7F, 0x00};
    for (const auto& c : cases) {
        rig.dialog->answers.push_back(path(c.chosen));
        ASSERT_FALSE(rig.run(rig.state->onSaveDMP()));
        EXPECT_EQ(readFile(path(c.written)), "2;24;5;-1;-128;127;0;") << c.chosen.toStdString();
        EXPECT_EQ(rig.dialog->titles.back(), "Save as DMP");
    }
    EXPECT_EQ(rig.state->consoleLines.size(), 3) << "a save adds nothing to the console";
}

// An empty file must not replace a good one: with nothing to save, nothing is asked or written.
TEST_F(DataTest, SaveDmpOfEmptyBufferLeavesTheFile) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the save runs.
    std::ofstream(path("old.dmp").toStdString()) << "1;2;3;";
    rig.state->transferBuffer.clear();
    // "old" would become old.dmp, so a save that went ahead would overwrite the file and show up
    // below.
    rig.dialog->answers.push_back(path("old"));
    ASSERT_FALSE(rig.run(rig.state->onSaveDMP()));
    EXPECT_EQ(readFile(path("old.dmp")), "1;2;3;");
    EXPECT_TRUE(rig.dialog->titles.empty());
}

// With sections shown, the bytes they came from, whatever answered since: a setting read, the
// name query, a console command. With none, the last answer.
TEST_F(DataTest, SaveDmpWritesTheShownDumpOrElseTheLastAnswer) {
    // Before any download it is the answer to the start-up name query.
    rig.dialog->answers.push_back(path("name"));
    ASSERT_FALSE(rig.run(rig.state->onSaveDMP()));
    // A text answer is saved like a dump, one number per byte, with its closing 13 and 10
    // included.
    EXPECT_EQ(readFile(path("name.dmp")), "86;101;120;111;45;48;48;52;50;13;10;");

    rig.state->onReadData();
    ASSERT_TRUE(rig.idle());
    // Copied now, because the two commands below bring further answers and the save must still
    // give these bytes.
    const std::vector<std::uint8_t> downloaded = rig.state->transferBuffer;
    ASSERT_FALSE(rig.run(rig.state->getCurrentClickThreshold()));
    ASSERT_FALSE(rig.run(rig.state->executeCLIAsync("getname")));
    rig.dialog->answers.push_back(path("download"));
    ASSERT_FALSE(rig.run(rig.state->onSaveDMP()));
    EXPECT_EQ(readFile(path("download.dmp")), toDmpText(downloaded));

    // A dump of one section differs from the full download, so the last check fails if the save
    // still wrote the downloaded bytes after the file was opened.
    const std::vector<std::uint8_t> dump = encodeDump({rig.sim->memory().front()});
    std::ofstream(path("one.dmp").toStdString()) << toDmpText(dump);
    ASSERT_FALSE(rig.run(rig.state->openDumpFile(path("one.dmp"))));
    ASSERT_FALSE(rig.run(rig.state->getCurrentClickThreshold()));
    rig.dialog->answers.push_back(path("opened"));
    ASSERT_FALSE(rig.run(rig.state->onSaveDMP()));
    EXPECT_EQ(readFile(path("opened.dmp")), toDmpText(dump));
}

TEST_F(DataTest, CancelledDialogsWriteNothing) {
    rig.state->onReadData();
    ASSERT_TRUE(rig.idle());
    // No answer is queued for any of the three calls, which the dialog treats as a cancel.
    ASSERT_FALSE(rig.run(rig.state->onSaveDMP()));
    ASSERT_FALSE(rig.run(rig.state->onExportXLS()));
    ASSERT_FALSE(rig.run(rig.state->executeCLIAsync("readfile log.bin")));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_EQ(rig.dialog->titles,
              (std::vector<QString>{"Save as DMP", "Export as XLS", "Save File"}));
    // The dialog offers the format's suffix; the raw answer file keeps the name as chosen.
    EXPECT_EQ(rig.dialog->suffixes, (std::vector<QString>{"dmp", "xlsx", ""}));
    EXPECT_FALSE(rig.state->busy);
}

TEST_F(DataTest, FailedSaveSaysSoOnceAndChangesNothingElse) {
    rig.state->onReadData();
    ASSERT_TRUE(rig.idle());
    // A plain file stands where the path needs a folder, so nothing can be created below it.
    std::ofstream(path("blocker").toStdString()) << "a file where a folder should be";
    // Set by hand after the download, so the check below can tell whether the failed save touched
    // the buffer.
    rig.state->transferBuffer = {1, 2, 3};
    const QStringList before = rig.state->consoleLines;

    rig.dialog->answers.push_back(path("blocker/x"));
    ASSERT_FALSE(rig.run(rig.state->onSaveDMP()));
    EXPECT_EQ(rig.state->consoleLines.size(), before.size() + 1);
    EXPECT_TRUE(rig.lastLine().startsWith("Error saving " + path("blocker/x.dmp") + ": "))
        << rig.lastLine().toStdString();
    EXPECT_EQ(rig.state->transferBuffer, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_FALSE(rig.state->busy);

    rig.dialog->answers.push_back(path("blocker/y"));
    ASSERT_FALSE(rig.run(rig.state->onExportXLS()));
    EXPECT_TRUE(rig.lastLine().startsWith("Error saving " + path("blocker/y.xlsx") + ": "));
    EXPECT_EQ(rig.state->consoleLines.size(), before.size() + 2);
}

TEST_F(DataTest, SavesReplaceFilesSafely) {
    rig.state->transferBuffer = {1, 2};
    const QString readOnly = path("kept.dmp");
    std::ofstream(readOnly.toStdString()) << "precious";
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const QString target = path("real.dmp");
    std::ofstream(target.toStdString()) << "old";
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // Read back instead of reusing the two flags above, since Qt can report user flags beside the
    // owner flags.
    const QFileDevice::Permissions mode = QFile::permissions(target);
    ASSERT_TRUE(QFile::link(target, path("link.dmp")));

    // The answers are used from the front: the first save meets the read-only file, the second
    // goes through the link.
    rig.dialog->answers = {path("kept"), path("link")};
    ASSERT_FALSE(rig.run(rig.state->onSaveDMP()));
    EXPECT_EQ(rig.lastLine(), "Error saving " + readOnly + ": the file is read-only");
    EXPECT_EQ(readFile(readOnly), "precious");
    ASSERT_FALSE(rig.run(rig.state->onSaveDMP()));
    EXPECT_EQ(readFile(target), "1;2;");
    // The new content must land in real.dmp while the link stays a link; replacing the link itself
    // would leave "old" in the target.
    EXPECT_TRUE(QFileInfo(path("link.dmp")).isSymLink());
    EXPECT_EQ(QFile::permissions(target), mode) << "a 0600 file stays 0600";
    // Hidden entries are listed as well, so a leftover temporary file with a leading dot would be
    // seen.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{"kept.dmp", "link.dmp", "real.dmp"}))
        << "no temporary file is left";
}

TEST_F(DataTest, ReadFileSavesTheRawAnswer) {
    std::vector<std::uint8_t> raw;
    // Every byte value occurs once, so any text conversion on the way to the file would show. The
    // counter is an int because an 8-bit one would wrap from 255 to 0 and never end the loop.
    for (int b = 0; b < 256; ++b)
        raw.push_back(static_cast<std::uint8_t>(b));
    raw.insert(raw.end(), {'V', 'X', '2', '\r', '\n'});
    rig.sim->addFile("log.bin", raw);
    rig.dialog->answers.push_back(path("copy.txt"));
    // Cleared first, so that the check at the end shows whether the command set it again.
    rig.state->scrollToEnd = false;
    const auto lines = rig.state->consoleLines.size();
    ASSERT_FALSE(rig.run(rig.state->executeCLIAsync("readfile log.bin")));
    const std::string written = readFile(path("copy.txt"));
    EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.end()), raw);
    EXPECT_EQ(rig.state->consoleLines.mid(lines), QStringList{"readfile log.bin"});
    EXPECT_FALSE(rig.state->scrollToEnd);
    EXPECT_FALSE(rig.sim->isOpen());
}

TEST_F(DataTest, ReadFileWithFailingSaveEndsTheExchange) {
    rig.sim->addFile("log.bin", {1, 2, 3});
    rig.dialog->answers.push_back(dir.path()); // a folder cannot be replaced by a file
    ASSERT_FALSE(rig.run(rig.state->executeCLIAsync("readfile log.bin")));
    EXPECT_TRUE(rig.lastLine().startsWith("Error saving " + dir.path() + ": "))
        << rig.lastLine().toStdString();
    EXPECT_FALSE(rig.state->busy);
    EXPECT_FALSE(rig.sim->isOpen());
}

TEST_F(DataTest, ExportPaths) {
    rig.state->onReadData();
    ASSERT_TRUE(rig.idle());
    const struct {
        QString chosen;
        QString written;
    } cases[] = {{"cave", "cave.xlsx"}, {"cave.XLSX", "cave.XLSX"}, {"cave.xls", "cave.xls.xlsx"}};
    for (const auto& c : cases) {
        rig.dialog->answers.push_back(path(c.chosen));
        ASSERT_FALSE(rig.run(rig.state->onExportXLS()));
        // An xlsx file is a ZIP archive and starts with "PK"; this proves the container was
        // written, not what the sheets hold.
        EXPECT_EQ(readFile(path(c.written)).substr(0, 2), "PK") << c.chosen.toStdString();
        EXPECT_EQ(rig.dialog->titles.back(), "Export as XLS");
    }
}

} // namespace
} // namespace vexo::test
