// Opening a saved dump without the instrument: .dmp text and raw bytes decode as a download
// does, a file that holds no dump changes nothing, an early stop keeps what came before it,
// and the decode leaves the event loop running.

#include "rig.h"

#include "decoder.h"
#include "dmpfile.h"
#include "dumpbuilder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>

namespace vexo::test {
namespace {

using vexo::testing::DumpBuilder;

// gtest builds the fixture anew for each test, so a folder and a page state with no instrument are
// never shared between tests.
struct OpenDumpTest : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Binary mode keeps \r\n and raw bytes as given. The stream is a temporary, so it is flushed
    // and closed before the path is returned. Empty content still creates a file.
    QString write(const QString& name, std::string_view content) {
        const QString path = dir.filePath(name);
        std::ofstream(path.toStdString(), std::ios::binary)
            .write(content.data(), static_cast<std::streamsize>(content.size()));
        return path;
    }
    QString writeBytes(const QString& name, const std::vector<std::uint8_t>& bytes) {
        return write(name, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    }
    // Opens through the toolbar's operation, the dialog answering `path`.
    void open(const QString& path) {
        rig.dialog->answers.push_back(path);
        // Null means no exception: a file that is refused is reported through dataNotice, so this
        // holds for bad files too.
        EXPECT_EQ(rig.run(rig.state->onOpenDMP()), nullptr);
        EXPECT_FALSE(rig.state->busy);
    }
    // Runs the decoder on the bytes directly, with the rig's clock, to give the sections an opened
    // file must show. The decoder's own result is dropped; only the list is compared.
    SectionList decoded(const std::vector<std::uint8_t>& bytes) const {
        SectionList list;
        vexo::analyzeTransferBuffer(bytes, list, *rig.clock);
        return list;
    }

    QTemporaryDir dir;
    Rig rig{[] {
        auto options = instantOptions();
        options.pluggedIn = false; // no instrument: nothing else may be needed
        return options;
    }()};
};

// Both sections are closed with eoc, so they decode whole. They hold two records and one, and
// differ in name and header values, so a lost or swapped section shows.
std::vector<std::uint8_t> twoSections() {
    return DumpBuilder()
        .header(3, 24, 3, 5, 14, 0, "AB1", 1)
        .record({.headingOut = 900, .lengthCm = 500, .depthInCm = 100, .depthOutCm = 150})
        .record({.headingOut = 1800, .lengthCm = 300, .depthInCm = 150, .depthOutCm = 150})
        .eoc()
        .header(2, 23, 7, 1, 9, 30, "CD2", 0)
        .record({.headingOut = 450, .lengthCm = 1000, .depthInCm = 0, .depthOutCm = 200})
        .eoc()
        .data();
}

// The size check returns from this helper alone when it fails, which keeps the loop from indexing
// past `expected`; the calling test goes on. Shots are compared by count, not by content.
void expectSections(const SectionList& got, const SectionList& expected) {
    ASSERT_EQ(got.sections.size(), expected.sections.size());
    for (std::size_t i = 0; i < got.sections.size(); ++i) {
        EXPECT_EQ(got.sections[i].name, expected.sections[i].name);
        EXPECT_EQ(got.sections[i].dateSurvey, expected.sections[i].dateSurvey);
        EXPECT_EQ(got.sections[i].shots.size(), expected.sections[i].shots.size());
    }
}

TEST_F(OpenDumpTest, DmpTextAndRawBytesOpenAsADownloadDecodes) {
    const auto dump = twoSections();
    ASSERT_TRUE(rig.start());
    ASSERT_FALSE(rig.state->isConnected);
    // Three forms of the same bytes: plain .dmp text, the raw dump, and text with blank space
    // around it under an upper-case suffix. Each must give the same buffer.
    for (const QString& path : {write("cave.dmp", toDmpText(dump)), writeBytes("cave.bin", dump),
                                write("spaced.DMP", " \r\n" + toDmpText(dump) + "\n")}) {
        open(path);
        EXPECT_EQ(rig.state->transferBuffer, dump) << path.toStdString();
        expectSections(rig.state->sectionList, decoded(dump));
        const QString name = path.section('/', -1);
        EXPECT_EQ(rig.state->openedDump, name);
        EXPECT_EQ(rig.state->dataNotice, "Opened " + name + ": 2 sections");
    }
    EXPECT_EQ(rig.dialog->titles.back(), "Open DMP");
    EXPECT_TRUE(rig.dialog->filters.back().contains("(*.dmp)"));
    EXPECT_TRUE(rig.dialog->filters.back().contains("All files (*)"));

    // What was opened saves as it was read.
    const QString saved = dir.filePath("again.dmp");
    // The last file opened had blank space around its text. The saved text is made from the
    // decoded bytes, so it equals toDmpText(dump) without that space.
    rig.dialog->answers.push_back(saved);
    EXPECT_EQ(rig.run(rig.state->onSaveDMP()), nullptr);
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), toDmpText(dump));
}

// Each refusal names the file and says where and why; what was shown stays.
TEST_F(OpenDumpTest, AFileWithoutADumpChangesNothing) {
    const auto dump = twoSections();
    ASSERT_TRUE(rig.start());
    open(writeBytes("good.bin", dump));
    const std::vector<std::uint8_t> noVersionByte(64, 0x55);
    const struct {
        QString path;
        QString message;
    } cases[] = {
        {write("typo.dmp", "2;24;x;"),
         "typo.dmp is not a Vexo dump: Unexpected 'x' at byte offset 5"},
        {write("range.dmp", "2;\n300;"),
         "range.dmp is not a Vexo dump: Value 300 is outside -128..127 at byte offset 3"},
        {writeBytes("noise.bin", noVersionByte),
         "noise.bin is not a Vexo dump: it does not begin with the version byte 2 or 3"},
        {write("skipped.dmp", "85;85;85;85;85;85;85;85;85;85;"),
         "skipped.dmp is not a Vexo dump: The dump ends inside the section that starts at byte 0 "
         "(10 bytes in all)"},
        {write("empty.dmp", ""), "empty.dmp is not a Vexo dump: it is empty"},
        {dir.filePath("missing.dmp"), "missing.dmp cannot be read: No such file or directory"},
    };
    for (const auto& c : cases) {
        open(c.path);
        EXPECT_EQ(rig.state->dataNotice, c.message);
        EXPECT_EQ(rig.state->transferBuffer, dump);
        EXPECT_EQ(rig.state->openedDump, "good.bin");
        expectSections(rig.state->sectionList, decoded(dump));
    }
    // A cancelled dialog does nothing at all.
    const QString before = rig.state->dataNotice;
    EXPECT_EQ(rig.run(rig.state->onOpenDMP()), nullptr);
    EXPECT_EQ(rig.state->dataNotice, before);
}

TEST_F(OpenDumpTest, AnEarlyStopKeepsTheSectionsBeforeItAndSaysWhere) {
    auto dump = twoSections();
    // Taken before the tail is added: the length of the two whole sections is also the offset
    // where the third begins, the %1 of the notice.
    const std::size_t full = dump.size();
    const auto third = DumpBuilder()
                           .header(3, 24, 3, 6, 10, 0, "EF3", 0)
                           .record({.headingOut = 10, .lengthCm = 100})
                           .data();
    // The third section has no eoc, and losing 4 bytes also cuts into what was built last, so it
    // cannot decode whole.
    dump.insert(dump.end(), third.begin(), third.end() - 4);
    ASSERT_TRUE(rig.start());
    open(writeBytes("cut.bin", dump));
    ASSERT_EQ(rig.state->sectionList.sections.size(), 2u);
    EXPECT_EQ(rig.state->transferBuffer, dump);
    EXPECT_EQ(rig.state->dataNotice,
              QString("Opened cut.bin: 2 sections; the dump stopped early: The dump ends inside "
                      "the section that starts at byte %1 (%2 bytes in all)")
                  .arg(full)
                  .arg(dump.size()));
}

// The count is written by the locale, as the window's other counts are, and the file's name
// is shown as it is, whatever it holds.
TEST_F(OpenDumpTest, TheNoticeCountsByTheLocaleAndKeepsTheName) {
    SurveyMemoryOptions options;
    options.now = kNow;
    options.sections = 1200;
    options.maxShots = 2;
    const auto dump = encodeDump(generateSurveyMemory(options));
    ASSERT_TRUE(rig.start());
    const QLocale before;
    const struct {
        QLocale locale;
        const char* file;
        const char* notice;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "big.dmp",
         "Opened big.dmp: 1,200 sections"},
        {QLocale(QLocale::German, QLocale::Germany), "big.dmp", "Opened big.dmp: 1.200 sections"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "cave %2%3.dmp",
         "Opened cave %2%3.dmp: 1,200 sections"},
    };
    for (const auto& c : cases) {
        QLocale::setDefault(c.locale);
        open(write(c.file, toDmpText(dump)));
        EXPECT_EQ(rig.state->dataNotice.toStdString(), c.notice);
    }
    QLocale::setDefault(before);
}

// The decode runs on a worker: timers keep firing while a large file is read, and busy holds
// the other operations off until the sections arrive; a second opening waits its turn.
TEST_F(OpenDumpTest, TheEventLoopRunsWhileALargeDumpDecodes) {
    SurveyMemoryOptions options;
    options.now = kNow;
    options.sections = 400;
    const auto dump = encodeDump(generateSurveyMemory(options));
    const QString path = write("large.dmp", toDmpText(dump));
    ASSERT_TRUE(rig.start());

    int ticks = 0;
    bool busyWhileTicking = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        busyWhileTicking |= rig.state->busy;
    });
    timer.start(1);
    rig.state->launch(rig.state->openDumpFile(path));
    EXPECT_TRUE(rig.state->busy);
    rig.state->launch(rig.state->openDumpFile(write("other.dmp", "2;")));
    ASSERT_TRUE(processUntil([&] { return rig.state->dataNotice.startsWith("other.dmp"); }));
    ASSERT_TRUE(rig.idle());
    EXPECT_TRUE(busyWhileTicking);
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(rig.state->openedDump, "large.dmp") << "other.dmp holds no dump";
    EXPECT_EQ(rig.state->transferBuffer, dump);
}

// A download afterwards replaces the opened dump, as a second download would.
TEST_F(OpenDumpTest, ADownloadReplacesTheOpenedDump) {
    Rig connected;
    ASSERT_TRUE(connected.start());
    ASSERT_TRUE(connected.state->isConnected);
    connected.dialog->answers.push_back(writeBytes("cave.bin", twoSections()));
    EXPECT_EQ(connected.run(connected.state->onOpenDMP()), nullptr);
    EXPECT_EQ(connected.state->openedDump, "cave.bin");
    connected.state->onReadData();
    ASSERT_TRUE(connected.idle());
    EXPECT_EQ(connected.state->transferBuffer, connected.sim->dump());
    EXPECT_EQ(connected.state->openedDump, "");
    EXPECT_EQ(connected.state->dataNotice,
              QString("Downloaded %1 sections (%1 new)")
                  .arg(static_cast<qulonglong>(connected.sim->memory().size())));
}

} // namespace
} // namespace vexo::test
