#include "cavefile.h"

#include "cavefileschema.h"
#include "cavetestsupport.h"
#include "surveymemory.h"

#include <gtest/gtest.h>

#include <csignal>
#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace vexo::cave {
namespace {

using test::CaveTest;
using test::dumpOf;
using test::fileBytes;
using test::fromFile;

const test::TestSection kEnt{"ENT", 1, {{10.0, 0.0, 2.0, 3.0}, {5.0, 90.0, 3.0, 3.0}}};
const test::TestSection kGal{"GAL", 2, {{4.0, 180.0, 3.0, 4.0}}};

std::vector<std::string> surveyNames(const CaveFile& cave) {
    std::vector<std::string> names;
    for (const CaveSurvey& s : cave.contents().surveys)
        names.push_back(s.name);
    return names;
}

std::vector<std::string> tieNames(const CaveFile& cave) {
    const CaveContents c = cave.contents();
    std::vector<std::string> ties;
    for (const CaveTie& t : c.ties)
        ties.push_back(stationName(c, t.a) + "=" + stationName(c, t.b));
    return ties;
}

// The simulator's survey memory as the instrument holds it after `dives` dives: the first
// sections of the full memory.
std::vector<std::uint8_t> memoryAfter(const std::vector<SimSection>& memory, std::size_t count) {
    return encodeDump({memory.begin(), memory.begin() + static_cast<std::ptrdiff_t>(count)});
}

std::vector<SimSection> simMemory() {
    SurveyMemoryOptions options;
    options.sections = 6;
    options.maxShots = 40;
    options.now = LocalDateTime::fromComponents(2026, 6, 1);
    return generateSurveyMemory(options);
}

TEST_F(CaveTest, ANewCaveIsEmptyAndAnExistingFileIsNeverReplaced) {
    {
        const CaveFile cave = CaveFile::create(path("a.vxcave"));
        EXPECT_TRUE(cave.contents().surveys.empty());
        EXPECT_FALSE(cave.readOnly());
        EXPECT_EQ(cave.undoLabel(), "");
    }
    const CaveFile reopened = CaveFile::open(path("a.vxcave"));
    EXPECT_TRUE(reopened.contents().surveys.empty());

    std::ofstream(path("mine.txt")) << "keep me";
    EXPECT_THROW(CaveFile::create(path("mine.txt")), CaveError);
    EXPECT_THROW(CaveFile::create(path("a.vxcave")), CaveError);
    EXPECT_EQ(fileBytes(path("mine.txt")), "keep me");
    EXPECT_THROW(CaveFile::open(path("missing.vxcave")), CaveError);
}

TEST_F(CaveTest, ThreeDownloadsOfAGrowingMemoryAddEachSectionOnceAndKeepTheirBytes) {
    const auto memory = simMemory();
    const std::vector<std::vector<std::uint8_t>> downloads = {
        memoryAfter(memory, 3), memoryAfter(memory, 5), memoryAfter(memory, 6)};
    CaveFile cave = CaveFile::create(path("c.vxcave"));
    const auto results =
        cave.add({{downloads[0], {"", LocalDateTime::fromComponents(2026, 5, 1), "SN1"}},
                  fromFile(downloads[1], "second.dmp"),
                  fromFile(downloads[2], "third.dmp")});
    ASSERT_EQ(results.size(), 3u + 5u + 6u);
    std::size_t added = 0;
    for (const auto& r : results)
        added += r.added;
    EXPECT_EQ(added, 6u);
    // The second download's first three sections are those of the first.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(results[3 + i].added);
        EXPECT_EQ(results[3 + i].survey, results[i].survey);
    }
    EXPECT_EQ(cave.contents().surveys.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(cave.contents().surveys[i].section.shots, memory[i].section.shots) << i;
    EXPECT_EQ(cave.undoLabel(), "add 6 surveys");

    // Each dump kept as it came, with where it came from.
    const auto dumps = cave.dumps();
    ASSERT_EQ(dumps.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(dumps[i].bytes, downloads[i]) << i;
    EXPECT_EQ(dumps[0].origin.serialNumber, "SN1");
    EXPECT_EQ(dumps[0].origin.downloadedAt, LocalDateTime::fromComponents(2026, 5, 1));
    EXPECT_EQ(dumps[2].origin.fileName, "third.dmp");

    // The same download again adds nothing, and is no change to undo.
    const auto again = cave.add({fromFile(downloads[2])});
    EXPECT_EQ(again.size(), 6u);
    for (const auto& r : again)
        EXPECT_FALSE(r.added);
    EXPECT_EQ(cave.dumps().size(), 3u);
    ASSERT_TRUE(cave.undo());
    EXPECT_TRUE(cave.contents().surveys.empty());
    EXPECT_TRUE(cave.dumps().empty());
}

TEST_F(CaveTest, SurveyNamesAreUniqueIgnoringCaseAndARenameKeepsTheRawName) {
    CaveFile cave = CaveFile::create(path("n.vxcave"));
    cave.add({fromFile(
        dumpOf({kEnt, {"ent", 3, {{1.0, 0.0, 0.0, 0.0}}}, {"A B", 4, {{1.0, 0.0, 0.0, 0.0}}}}))});
    EXPECT_EQ(surveyNames(cave), (std::vector<std::string>{"ENT", "ent_2", "A_B"}));

    cave.tie("ENT.2", "ent_2.0");
    cave.rename("ent_2", "SIDE");
    const CaveContents c = cave.contents();
    EXPECT_EQ(c.surveys[1].name, "SIDE");
    EXPECT_EQ(c.surveys[1].rawName, "ent");
    EXPECT_EQ(tieNames(cave), (std::vector<std::string>{"ENT.2=SIDE.0"}));
    // The next section named like a renamed one takes the free name.
    cave.add({fromFile(dumpOf({{"ent", 9, {{2.0, 0.0, 0.0, 0.0}}}}))});
    EXPECT_EQ(surveyNames(cave).back(), "ent_2");

    const struct {
        const char* survey;
        const char* newName;
    } refused[] = {{"NONE", "X"},  {"SIDE", "ent"}, {"SIDE", "a b"},
                   {"SIDE", "-x"}, {"SIDE", ""},    {"SIDE", "SIDE"}};
    for (const auto& r : refused) {
        EXPECT_THROW(cave.rename(r.survey, r.newName), CaveError) << r.survey << " " << r.newName;
    }
    EXPECT_EQ(surveyNames(cave), (std::vector<std::string>{"ENT", "SIDE", "A_B", "ent_2"}));
}

TEST_F(CaveTest, TiesNameStationsThatExistAndAreNotTiedYet) {
    CaveFile cave = CaveFile::create(path("t.vxcave"));
    cave.add({fromFile(dumpOf({kEnt, kGal}))});
    cave.tie("ENT.end", "gal.0");
    EXPECT_EQ(tieNames(cave), (std::vector<std::string>{"ENT.3=GAL.0"}));

    const std::pair<const char*, const char*> refused[] = {
        {"ENT.4", "GAL.0"}, {"CAVE.0", "GAL.0"}, {"ENT", "GAL.0"},   {"ENT.x", "GAL.0"},
        {"GAL.1", "GAL.1"}, {"GAL.0", "ENT.3"},  {"ENT.-1", "GAL.1"}};
    for (const auto& [a, b] : refused)
        EXPECT_THROW(cave.tie(a, b), CaveError) << a << " " << b;
    EXPECT_THROW(cave.untie("ENT.0", "GAL.0"), CaveError);
    EXPECT_EQ(cave.undoLabel(), "tie ENT.3 = GAL.0");

    cave.untie("GAL.0", "ENT.3");
    EXPECT_TRUE(tieNames(cave).empty());
}

TEST_F(CaveTest, EveryChangeIsUndoneAndRedoneAcrossReopening) {
    std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> states;
    const auto state = [](const CaveFile& c) { return std::pair(surveyNames(c), tieNames(c)); };
    {
        CaveFile cave = CaveFile::create(path("u.vxcave"));
        states.push_back(state(cave));
        cave.add({fromFile(dumpOf({kEnt, kGal}))});
        states.push_back(state(cave));
        cave.tie("ENT.2", "GAL.0");
        states.push_back(state(cave));
        cave.rename("GAL", "SUMP");
        states.push_back(state(cave));
        cave.untie("ENT.2", "SUMP.0");
        states.push_back(state(cave));
    }
    const std::vector<std::string> labels = {"add 2 surveys", "tie ENT.2 = GAL.0",
                                             "rename GAL to SUMP", "untie ENT.2 = SUMP.0"};
    for (std::size_t i = labels.size(); i-- > 0;) {
        CaveFile cave = CaveFile::open(path("u.vxcave"));
        EXPECT_EQ(cave.undoLabel(), labels[i]);
        ASSERT_TRUE(cave.undo());
        EXPECT_EQ(state(cave), states[i]) << labels[i];
        EXPECT_EQ(cave.redoLabel(), labels[i]);
    }
    CaveFile cave = CaveFile::open(path("u.vxcave"));
    EXPECT_FALSE(cave.undo());
    for (std::size_t i = 0; i < labels.size(); ++i) {
        ASSERT_TRUE(cave.redo());
        EXPECT_EQ(state(cave), states[i + 1]) << labels[i];
    }
    EXPECT_FALSE(cave.redo());

    // A change after an undo leaves nothing to redo.
    cave.undo();
    cave.undo();
    cave.tie("ENT.1", "GAL.1");
    EXPECT_EQ(cave.redoLabel(), "");
    EXPECT_FALSE(cave.redo());
    EXPECT_EQ(state(cave).first, (std::vector<std::string>{"ENT", "GAL"}));
    EXPECT_EQ(tieNames(cave), (std::vector<std::string>{"ENT.2=GAL.0", "ENT.1=GAL.1"}));
    // None of it touched the dump as it was added.
    ASSERT_EQ(cave.dumps().size(), 1u);
    EXPECT_EQ(cave.dumps()[0].bytes, dumpOf({kEnt, kGal}));
}

TEST_F(CaveTest, AFileThatIsNoCaveIsRefusedAndLeftAsItIs) {
    std::ofstream(path("text.vxcave")) << "ENT.0 GAL.0\n";
    std::ofstream(path("empty.vxcave"));
    { Database(path("other.db"), Database::Mode::Create).exec("CREATE TABLE t (x)"); }
    for (const char* name : {"text.vxcave", "empty.vxcave", "other.db"}) {
        const std::string before = fileBytes(path(name));
        try {
            CaveFile::open(path(name));
            ADD_FAILURE() << name << " was opened";
        } catch (const CaveError& e) {
            EXPECT_NE(std::string(e.what()).find("is not a cave file"), std::string::npos)
                << e.what();
        }
        EXPECT_EQ(fileBytes(path(name)), before) << name;
    }
}

TEST_F(CaveTest, ADamagedFileIsRefusedAndLeftAsItIs) {
    const auto memory = simMemory();
    struct Damage {
        const char* name;
        void (*apply)(std::string& bytes, const std::string& dump);
    };
    const Damage damages[] = {
        {"junk over a page",
         [](std::string& bytes, const std::string&) {
             const std::size_t page = 4096;
             for (std::size_t i = page; i < 2 * page && i < bytes.size(); ++i)
                 bytes[i] = static_cast<char>(0xA5 ^ i);
         }},
        {"cut short",
         [](std::string& bytes, const std::string&) { bytes.resize(bytes.size() / 2); }},
        {"a byte of a dump changed",
         [](std::string& bytes, const std::string& dump) {
             const auto at = bytes.find(dump.substr(100, 64));
             ASSERT_NE(at, std::string::npos);
             bytes[at + 10] = static_cast<char>(bytes[at + 10] ^ 0x01);
         }},
    };
    const auto dump = memoryAfter(memory, 6);
    const std::string dumpText(dump.begin(), dump.end());
    for (const Damage& d : damages) {
        const std::string name = std::string("d") + std::to_string(&d - damages) + ".vxcave";
        {
            CaveFile cave = CaveFile::create(path(name));
            cave.add({fromFile(dump)});
        }
        std::string bytes = fileBytes(path(name));
        d.apply(bytes, dumpText);
        std::ofstream(path(name), std::ios::binary | std::ios::trunc) << bytes;
        try {
            CaveFile::open(path(name));
            ADD_FAILURE() << d.name << ": opened";
        } catch (const CaveError& e) {
            EXPECT_NE(std::string(e.what()).find("is damaged"), std::string::npos)
                << d.name << ": " << e.what();
        }
        EXPECT_EQ(fileBytes(path(name)), bytes) << d.name;
    }
}

TEST_F(CaveTest, AFileOfALaterVersionOpensReadOnlyAndRefusesEveryChange) {
    {
        CaveFile cave = CaveFile::create(path("v.vxcave"));
        cave.add({fromFile(dumpOf({kEnt, kGal}))});
        cave.tie("ENT.1", "GAL.0");
        cave.database().exec("PRAGMA user_version = " + std::to_string(kCaveSchemaVersion + 1));
    }
    const std::string before = fileBytes(path("v.vxcave"));
    CaveFile cave = CaveFile::open(path("v.vxcave"));
    EXPECT_TRUE(cave.readOnly());
    EXPECT_NE(cave.notice().find("read-only"), std::string::npos) << cave.notice();
    EXPECT_EQ(surveyNames(cave), (std::vector<std::string>{"ENT", "GAL"}));
    EXPECT_THROW(cave.add({fromFile(dumpOf({{"NEW", 5, {{1.0, 0.0, 0.0, 0.0}}}}))}), CaveError);
    EXPECT_THROW(cave.tie("ENT.0", "GAL.1"), CaveError);
    EXPECT_THROW(cave.untie("ENT.1", "GAL.0"), CaveError);
    EXPECT_THROW(cave.rename("ENT", "X"), CaveError);
    EXPECT_THROW(cave.undo(), CaveError);
    EXPECT_THROW(cave.redo(), CaveError);
    EXPECT_EQ(fileBytes(path("v.vxcave")), before);
}

#ifndef _WIN32
// A process that dies inside a change leaves the file as it was before the change began.
TEST_F(CaveTest, AnEditCutByACrashIsWhollyAbsentAndNothingElseIsLost) {
    {
        CaveFile cave = CaveFile::create(path("k.vxcave"));
        cave.add({fromFile(dumpOf({kEnt, kGal}))});
        cave.tie("ENT.1", "GAL.0");
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CaveFile cave = CaveFile::open(path("k.vxcave"));
        cave.change("tie", [&](const Database& db, std::int64_t id) {
            db.prepare("UPDATE ties SET removed_by = ?").bind(1, id).run();
            db.prepare("INSERT INTO survey_names (survey_id, name, added_by) VALUES (1, 'X', ?)")
                .bind(1, id)
                .run();
            std::raise(SIGKILL);
        });
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(std::filesystem::exists(path("k.vxcave-journal")));

    CaveFile cave = CaveFile::open(path("k.vxcave"));
    EXPECT_EQ(surveyNames(cave), (std::vector<std::string>{"ENT", "GAL"}));
    EXPECT_EQ(tieNames(cave), (std::vector<std::string>{"ENT.1=GAL.0"}));
    EXPECT_EQ(cave.undoLabel(), "tie ENT.1 = GAL.0");
    cave.tie("ENT.2", "GAL.1");
    EXPECT_EQ(tieNames(cave).size(), 2u);
}
#endif

} // namespace
} // namespace vexo::cave
