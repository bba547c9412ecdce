#include "downloadarchive.h"

#include "decoder.h"
#include "dmpfile.h"
#include "downloadjournal.h"
#include "dumpbuilder.h"
#include "futuresections.h"

#include "testfiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace vexo {
namespace {

namespace fs = std::filesystem;
using testing::DumpBuilder;
#ifndef _WIN32
using testing::modeOf;
#endif
using testing::readAll;
using testing::writeRaw;

struct DownloadArchiveTest : ::testing::Test {
    void SetUp() override {
        folder = fs::temp_directory_path() / ("vexo-archive-" + std::to_string(::getpid()) + "-" +
                                              std::to_string(std::random_device{}()));
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& dump : listArchive(folder))
            found.push_back(dump.path.filename().string());
        return found;
    }
    // Every file in the folder, archived or not.
    std::set<std::string> files() const {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder))
            found.insert(entry.path().filename().string());
        return found;
    }
    fs::path folder;
};

const LocalDateTime kMorning = LocalDateTime::fromComponents(2026, 12, 16, 10, 30, 12);
const LocalDateTime kEvening = LocalDateTime::fromComponents(2026, 12, 16, 19, 5, 0);
const LocalDateTime kNoon = LocalDateTime::fromComponents(2026, 12, 16, 12, 0, 0);

std::vector<std::uint8_t> dumpOf(std::initializer_list<const char*> names, std::uint8_t year = 24) {
    DumpBuilder builder;
    std::int16_t length = 100;
    for (const char* name : names) {
        builder.header(2, year, 5, 20, 10, 45, name, 0);
        builder.record({.lengthCm = length}).record({.lengthCm = ++length}).eoc();
    }
    return builder.data();
}

SectionList decode(const std::vector<std::uint8_t>& bytes) {
    const testing::FixedClock clock(kMorning);
    SectionList list;
    analyzeTransferBuffer(bytes, list, clock);
    return list;
}

TEST(ArchiveName, RoundTripsAndRefusesOtherFiles) {
    // The time in the name is UTC, marked "Z", so that names and their order do not depend on
    // the time zone.
    EXPECT_EQ(archiveFileName(kMorning, "SN1234"), "2026-12-16_103012Z_SNSN1234.dmp");
    EXPECT_EQ(archiveFileName(kMorning, "1234"), "2026-12-16_103012Z_SN1234.dmp");
    // Only letters and digits of a serial reach the name: no folder can be named by it.
    EXPECT_EQ(archiveFileName(kEvening, "../E6:61 4C"), "2026-12-16_190500Z_SNE6614C.dmp");
    EXPECT_EQ(archiveFileName(kEvening, ""), "2026-12-16_190500Z.dmp");

    const struct {
        const char* name;
        const char* serial; // nullptr: not an archive name
        bool utc = false;
    } cases[] = {
        {"2026-12-16_103012Z_SN1234.dmp", "1234", true},
        {"2026-12-16_103012Z_SN1234-2.dmp", "1234", true},
        {"2026-12-16_103012Z.dmp", "", true},
        {"2026-12-16_103012ZZ.dmp", nullptr},
        {"2026-12-16_103012_SN1234.dmp", "1234"},
        {"2026-12-16_103012_SN1234-2.dmp", "1234"},
        {"2026-12-16_103012.dmp", ""},
        {"cave.dmp", nullptr},
        {"2026-12-16_103012_SN1234.txt", nullptr},
        {"2026-13-16_103012_SN1234.dmp", nullptr},
        {"2026-12-16_103012_XX1234.dmp", nullptr},
        {"2026-12-16_103012_SN.dmp", nullptr},
        {"2026-12-16_103012_SN12-x.dmp", nullptr},
        {"2026-12-16_103012_SN12-1.dmp", nullptr},
    };
    for (const auto& c : cases) {
        const auto parsed = parseArchiveFileName(c.name);
        ASSERT_EQ(parsed.has_value(), c.serial != nullptr) << c.name;
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->serial, c.serial) << c.name;
        EXPECT_EQ(parsed->when, kMorning) << c.name;
        EXPECT_EQ(parsed->utc, c.utc) << c.name;
    }
}

TEST_F(DownloadArchiveTest, KeepsEachDistinctDownloadOnceNewestFirst) {
    const auto first = dumpOf({"AB1", "AB2"});
    const auto second = dumpOf({"AB1", "AB2", "CD3"});

    const ArchiveOutcome kept = archiveDownload(folder, first, kMorning, "1234");
    EXPECT_TRUE(kept.added);
    EXPECT_EQ(kept.path, folder / "2026-12-16_103012Z_SN1234.dmp");
    EXPECT_EQ(readAll(kept.path), toDmpText(first));

    // The same bytes again, even later: no new file.
    const ArchiveOutcome again = archiveDownload(folder, first, kEvening, "1234");
    EXPECT_FALSE(again.added);
    EXPECT_EQ(again.path, kept.path);

    // Other bytes within the same second get a name of their own.
    const ArchiveOutcome other = archiveDownload(folder, second, kMorning, "1234");
    EXPECT_TRUE(other.added);
    EXPECT_EQ(other.path.filename(), "2026-12-16_103012Z_SN1234-2.dmp");
    const ArchiveOutcome cut = archiveDownload(
        folder, std::vector<std::uint8_t>(second.begin(), second.begin() + 60), kEvening, "99");
    EXPECT_TRUE(cut.added);

    fs::create_directories(folder / "2026-12-17_000000_SN1.dmp"); // a folder is not a download
    std::ofstream(folder / "notes.txt") << "kept by the user";
    EXPECT_EQ(names(), (std::vector<std::string>{"2026-12-16_190500Z_SN99.dmp",
                                                 "2026-12-16_103012Z_SN1234-2.dmp",
                                                 "2026-12-16_103012Z_SN1234.dmp"}));
    // Counted lists stop at the limit; a cut download counts its whole sections.
    const testing::FixedClock clock(kEvening);
    const auto counted = listArchiveCounted(folder, 2, clock);
    ASSERT_EQ(counted.size(), 2u);
    EXPECT_EQ(counted[0].sections, 1u);
    EXPECT_EQ(counted[0].serial, "99");
    EXPECT_EQ(counted[1].sections, 3u);

    EXPECT_EQ(latestOf(folder, "1234")->path.filename(), "2026-12-16_103012Z_SN1234-2.dmp");
    EXPECT_FALSE(latestOf(folder, "5678"));
    EXPECT_TRUE(listArchive(folder / "missing").empty());
}

TEST_F(DownloadArchiveTest, AFolderThatCannotBeMadeThrows) {
    fs::create_directories(folder.parent_path());
    std::ofstream(folder) << "a file where the archive folder should be";
    EXPECT_THROW(archiveDownload(folder, dumpOf({"AB1"}), kMorning, "1"), std::runtime_error);
    fs::remove(folder);
}

TEST(NewSince, MarksSectionsThePreviousDownloadLacks) {
    const auto previous = decode(dumpOf({"AB1", "AB2"}));
    auto current = decode(dumpOf({"AB1", "AB2", "CD3"}));
    // One flag per section of the current list, in its order.
    EXPECT_EQ(newSince(current, previous), (std::vector<bool>{false, false, true}));
    // Same name and date but another shot: changed, so new.
    current.sections[1].shots[0].length += 0.01;
    EXPECT_EQ(newSince(current, previous), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(newSince(previous, SectionList()), (std::vector<bool>{true, true}));
    EXPECT_TRUE(newSince(SectionList(), previous).empty());
}

// Every arrived byte is in the journal once it is synced, read while the download is still
// under way (as after a crash), and in whole entries whatever the chunks.
TEST_F(DownloadArchiveTest, TheJournalHoldsEveryByteSyncedWhileTheDownloadRuns) {
    const auto dump = dumpOf({"AB1", "AB2", "AB3"});
    DownloadJournal journal(folder, kMorning, "E6:61");
    EXPECT_EQ(journal.path().filename(), "2026-12-16_103012Z_SNE661.journal");
    std::size_t given = 0;
    for (const std::size_t chunk : {1u, 7u, 30u, 200u}) {
        const std::size_t n = std::min(chunk, dump.size() - given);
        journal.append(std::span(dump).subspan(given, n));
        given += n;
        journal.sync();
        const auto read = readDmpText(readAll(journal.path()));
        ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(read));
        EXPECT_EQ(std::get<std::vector<std::uint8_t>>(read),
                  std::vector<std::uint8_t>(dump.begin(), dump.begin() + given));
    }
#ifndef _WIN32
    EXPECT_EQ(modeOf(journal.path()), 0600u);
    EXPECT_EQ(modeOf(folder), 0700u);
#endif
    const fs::path path = journal.path();
    journal.discard();
    EXPECT_FALSE(fs::exists(path));
}

// What a crash or a kill leaves in the folder becomes an archived download on the next start;
// what adds nothing goes, and what cannot be read as a dump is left alone.
TEST_F(DownloadArchiveTest, LeftoversBecomeArchivedDownloads) {
    const auto archived = dumpOf({"AB1"});
    const auto unfinished = dumpOf({"CD1", "CD2"});
    const auto renamedNever = dumpOf({"EF1", "EF2", "EF3"});
    ASSERT_TRUE(archiveDownload(folder, archived, kMorning, "1234").added);
    {
        DownloadJournal journal(folder, kNoon, "1234");
        journal.append(unfinished);
        journal.sync();
    } // a crash: the journal stays
    // Cut inside an entry, as a power cut may leave it.
    const auto other = dumpOf({"GH1"});
    const std::string cutText = toDmpText(other) + "-1";
    writeRaw(folder / "2026-12-16_130000Z_SN77.journal", cutText);
    writeRaw(folder / ".vexo-abc123.tmp", toDmpText(renamedNever));
    writeRaw(folder / ".vexo-same00.tmp", toDmpText(archived));
    writeRaw(folder / "2026-12-16_140000Z.journal", "");
    writeRaw(folder / ".vexo-notdmp.tmp", "PK\x03\x04 not a dump");

    const auto recovered = recoverArchive(folder, kNoon);
    ASSERT_EQ(recovered.size(), 4u);
    EXPECT_FALSE(recovered[0].fromJournal);
    EXPECT_TRUE(recovered[0].outcome.added);
    EXPECT_EQ(recovered[0].bytes, renamedNever.size());
    EXPECT_EQ(readAll(recovered[0].outcome.path), toDmpText(renamedNever));
    EXPECT_FALSE(recovered[1].outcome.added) << "an identical download is there";
    // The journals: named by the time and instrument their own names give.
    EXPECT_TRUE(recovered[2].fromJournal);
    EXPECT_EQ(recovered[2].outcome.path.filename(), "2026-12-16_120000Z_SN1234.dmp");
    EXPECT_EQ(readAll(recovered[2].outcome.path), toDmpText(unfinished));
    EXPECT_TRUE(recovered[3].fromJournal);
    EXPECT_EQ(recovered[3].outcome.path.filename(), "2026-12-16_130000Z_SN77.dmp");
    EXPECT_EQ(readAll(recovered[3].outcome.path), toDmpText(other));

    EXPECT_EQ(files().count(".vexo-same00.tmp"), 0u) << "an identical download is there";
    EXPECT_EQ(files().count("2026-12-16_140000Z.journal"), 0u) << "it held nothing";
    EXPECT_EQ(files().count(".vexo-notdmp.tmp"), 1u) << "not ours to remove";
    EXPECT_EQ(listArchive(folder).size(), 4u);
    EXPECT_EQ(files().size(), 6u) << "four downloads, the folder's mark and the stranger";
#ifndef _WIN32
    for (const ArchivedDump& dump : listArchive(folder))
        EXPECT_EQ(modeOf(dump.path), 0600u) << dump.path;
#endif
    EXPECT_TRUE(recoverArchive(folder, kNoon).empty()) << "once only";
}

#ifndef _WIN32
// The archive holds every survey: the folder is the user's alone, and so is each file. A folder
// that others could read is tightened once; a mode the user sets afterwards is theirs.
TEST_F(DownloadArchiveTest, TheArchiveIsPrivate) {
    fs::create_directories(folder);
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    const auto kept = archiveDownload(folder, dumpOf({"AB1"}), kMorning, "1");
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(kept.path), 0600u);
    ASSERT_EQ(::chmod(folder.c_str(), 0750), 0);
    archiveDownload(folder, dumpOf({"AB2"}), kNoon, "1");
    EXPECT_EQ(modeOf(folder), 0750u);

    // An archive left open by an earlier version is tightened at start, without a download.
    const fs::path earlier = folder / "earlier";
    fs::create_directories(earlier);
    ASSERT_EQ(::chmod(earlier.c_str(), 0755), 0);
    EXPECT_TRUE(recoverArchive(earlier, kNoon).empty());
    EXPECT_EQ(modeOf(earlier), 0700u);

    const fs::path fresh = folder / "fresh";
    archiveDownload(fresh, dumpOf({"AB1"}), kMorning, "1");
    EXPECT_EQ(modeOf(fresh), 0700u);
}
#endif

// The "New" marks count against the newest archived download of the instrument that decoded
// whole: a later one cut short, or one that held no section, is no baseline.
TEST_F(DownloadArchiveTest, TheBaselineIsTheNewestWholeDownload) {
    const testing::FixedClock clock(kNoon);
    const auto whole = dumpOf({"AB1", "AB2"});
    archiveDownload(folder, whole, kMorning, "1234");
    archiveDownload(folder, dumpOf({"XY9"}), kNoon, "5678"); // another instrument
    const auto cut = dumpOf({"AB1", "AB2", "AB3"});
    archiveDownload(folder, std::vector<std::uint8_t>(cut.begin(), cut.end() - 3),
                    LocalDateTime::fromComponents(2026, 12, 16, 11, 0, 0), "1234");
    archiveDownload(folder, std::vector<std::uint8_t>{0, 0, 0, 0},
                    LocalDateTime::fromComponents(2026, 12, 16, 11, 30, 0), "1234");

    const auto baseline = latestWholeDownload(folder, "1234", clock);
    ASSERT_TRUE(baseline);
    ASSERT_EQ(baseline->sections.size(), 2u);
    EXPECT_EQ(baseline->sections[1].name, "AB2");
    EXPECT_EQ(latestWholeDownload(folder, "5678", clock)->sections[0].name, "XY9");
    EXPECT_FALSE(latestWholeDownload(folder, "9999", clock));
}

// Sections dated after the computer's year are left out by the decoder; how many is counted so
// the user can be told.
TEST(SectionsAfterYear, AreCountedAndNamed) {
    const testing::FixedClock clock2024(LocalDateTime::fromComponents(2024, 6, 1));
    const struct {
        std::vector<std::uint8_t> dump;
        std::size_t later;
    } cases[] = {
        {dumpOf({"AB1", "AB2"}, 24), 0},
        {dumpOf({"AB1"}, 25), 1},
        {dumpOf({"AB1", "AB2", "AB3"}, 31), 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(countSectionsAfterYear(c.dump, clock2024), c.later);
        // The rule itself stays: nothing shown is dated after the year.
        SectionList decoded;
        analyzeTransferBuffer(c.dump, decoded, clock2024);
        for (const Section& section : decoded.sections)
            EXPECT_LE(section.dateSurvey.year, 2024);
    }
    EXPECT_EQ(sectionsAfterYearNotice(0, 2024), "");
    EXPECT_EQ(sectionsAfterYearNotice(1, 2024),
              "1 section dated after 2024 was left out: check the computer's clock; the bytes "
              "are kept");
    EXPECT_EQ(sectionsAfterYearNotice(3, 2024),
              "3 sections dated after 2024 were left out: check the computer's clock; the bytes "
              "are kept");
}

} // namespace
} // namespace vexo
