/*
 * Checks how archive file names are built and read back, which downloads are kept, how they are
 * listed, and which sections count as new. The dumps come from dumpOf, which builds them with
 * DumpBuilder. The folder tests hand those bytes to archiveDownload and then look at the files on
 * disk, while the NewSince test first turns them into sections with decode. Two fixed times serve
 * as the moment of download, so the expected names can be written out in full.
 */
#include "downloadarchive.h"

#include "decoder.h"
#include "dmpfile.h"
#include "dumpbuilder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include <unistd.h>

namespace vexo {
namespace {

namespace fs = std::filesystem;
using testing::DumpBuilder;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct DownloadArchiveTest : ::testing::Test {
    // Only a path is chosen here and nothing is created, so the first archiveDownload has to make
    // the folder itself. The process id and a random number keep overlapping test runs apart.
    void SetUp() override {
        folder = fs::temp_directory_path() / ("vexo-archive-" + std::to_string(::getpid()) + "-" +
                                              std::to_string(std::random_device{}()));
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    // Keeps the order listArchive returns, so comparing with a vector checks the sorting too.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& dump : listArchive(folder))
            found.push_back(dump.path.filename().string());
        return found;
    }
    fs::path folder;
};

const LocalDateTime kMorning = LocalDateTime::fromComponents(2026, 12, 16, 10, 30, 12);
const LocalDateTime kEvening = LocalDateTime::fromComponents(2026, 12, 16, 19, 5, 0);

// With three-letter names each section takes 58 bytes: a 10-byte header and three 16-byte records.
// Lengths run on across sections, 100 and 101, then 101 and 102, so a longer list of names begins
// with exactly the bytes of a shorter one.
std::vector<std::uint8_t> dumpOf(std::initializer_list<const char*> names) {
    DumpBuilder builder;
    std::int16_t length = 100;
    for (const char* name : names) {
        builder.header(2, 24, 5, 20, 10, 45, name, 0);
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
    // The SN prefix is put in front even when the serial already starts with SN.
    EXPECT_EQ(archiveFileName(kMorning, "SN1234"), "2026-12-16_103012_SNSN1234.dmp");
    EXPECT_EQ(archiveFileName(kMorning, "1234"), "2026-12-16_103012_SN1234.dmp");
    // Only letters and digits of a serial reach the name: no folder can be named by it.
    EXPECT_EQ(archiveFileName(kEvening, "../E6:61 4C"), "2026-12-16_190500_SNE6614C.dmp");
    EXPECT_EQ(archiveFileName(kEvening, ""), "2026-12-16_190500.dmp");

    // The number after the dash starts at 2, since the first file of a given second has none; so
    // -1 is refused, as are month 13 and an SN with nothing after it.
    const struct {
        const char* name;
        const char* serial; // nullptr: not an archive name
    } cases[] = {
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
    }
}

TEST_F(DownloadArchiveTest, KeepsEachDistinctDownloadOnceNewestFirst) {
    const auto first = dumpOf({"AB1", "AB2"});
    const auto second = dumpOf({"AB1", "AB2", "CD3"});

    const ArchiveOutcome kept = archiveDownload(folder, first, kMorning, "1234");
    EXPECT_TRUE(kept.added);
    EXPECT_EQ(kept.path, folder / "2026-12-16_103012_SN1234.dmp");
    EXPECT_EQ(readAll(kept.path), toDmpText(first));

    // The same bytes again, even later: no new file.
    const ArchiveOutcome again = archiveDownload(folder, first, kEvening, "1234");
    EXPECT_FALSE(again.added);
    EXPECT_EQ(again.path, kept.path);

    // Other bytes within the same second get a name of their own.
    const ArchiveOutcome other = archiveDownload(folder, second, kMorning, "1234");
    EXPECT_TRUE(other.added);
    EXPECT_EQ(other.path.filename(), "2026-12-16_103012_SN1234-2.dmp");
    // 60 bytes hold the 58 of section AB1 and two of the next header, so just one whole section
    // can be counted below.
    const ArchiveOutcome cut = archiveDownload(
        folder, std::vector<std::uint8_t>(second.begin(), second.begin() + 60), kEvening, "99");
    EXPECT_TRUE(cut.added);

    // The name would parse as that of the newest download, so only its being a folder keeps it out
    // of the list.
    fs::create_directories(folder / "2026-12-17_000000_SN1.dmp"); // a folder is not a download
    std::ofstream(folder / "notes.txt") << "kept by the user";
    EXPECT_EQ(names(), (std::vector<std::string>{"2026-12-16_190500_SN99.dmp",
                                                 "2026-12-16_103012_SN1234-2.dmp",
                                                 "2026-12-16_103012_SN1234.dmp"}));
    // Counted lists stop at the limit; a cut download counts its whole sections.
    const testing::FixedClock clock(kEvening);
    const auto counted = listArchiveCounted(folder, 2, clock);
    ASSERT_EQ(counted.size(), 2u);
    EXPECT_EQ(counted[0].sections, 1u);
    EXPECT_EQ(counted[0].serial, "99");
    EXPECT_EQ(counted[1].sections, 3u);

    // Both files of this serial carry the same second; the one with the number counts as the
    // later.
    EXPECT_EQ(latestOf(folder, "1234")->path.filename(), "2026-12-16_103012_SN1234-2.dmp");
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

} // namespace
} // namespace vexo
