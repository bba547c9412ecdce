#include "cavefile.h"

#include "cavefileschema.h"
#include "cavetestsupport.h"
#include "surveymemory.h"

#include <gtest/gtest.h>

#include <csignal>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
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

// Stations already one through other ties: a tie between them would be a loop of no leg.
TEST_F(CaveTest, StationsAlreadyOneThroughTiesAreNotTiedAgain) {
    CaveFile cave = CaveFile::create(path("o.vxcave"));
    cave.add({fromFile(dumpOf({kEnt, kGal, {"SMP", 3, {{2.0, 90.0, 4.0, 4.0}}}}))});
    cave.tie("ENT.3", "GAL.0");
    cave.tie("GAL.0", "SMP.0");
    const std::string before = fileBytes(path("o.vxcave"));
    EXPECT_THROW(cave.tie("SMP.0", "ENT.3"), CaveError);
    EXPECT_THROW(cave.tie("ENT.end", "smp.0"), CaveError);
    EXPECT_EQ(fileBytes(path("o.vxcave")), before);
    cave.tie("SMP.1", "ENT.0");
    EXPECT_EQ(tieNames(cave),
              (std::vector<std::string>{"ENT.3=GAL.0", "GAL.0=SMP.0", "SMP.1=ENT.0"}));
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

// A file whose rows SQLite finds sound but that no change of ours could have made (a teammate's
// tampered or half-copied file): refused as damaged, never read into names that would write
// other commands into an export, nor into stations the cave does not have.
TEST_F(CaveTest, RowsNoChangeCouldHaveMadeAreRefusedAsDamage) {
    const struct {
        const char* name;
        const char* sql;
    } tampered[] = {
        {"a tie past the survey's last station", "UPDATE ties SET station_a = 4"},
        {"a tie before its first", "UPDATE ties SET station_b = -1"},
        {"a tie to no survey", "UPDATE ties SET survey_b = 99"},
        {"two surveys of one name", "UPDATE survey_names SET name = 'gal' WHERE name = 'ENT'"},
        {"a name with a line break",
         "UPDATE survey_names SET name = 'ENT' || char(10) || '*include x' WHERE name = 'ENT'"},
        {"a survey without a name", "DELETE FROM survey_names WHERE name = 'GAL'"},
        {"a survey with two names", "INSERT INTO survey_names (survey_id, name, added_by) "
                                    "SELECT survey_id, 'OTHER', added_by FROM survey_names"},
        {"a leg past the last", "UPDATE leg_exclusions SET leg = 3"},
        {"a direction of no code", "INSERT INTO survey_directions (survey_id, direction, reason, "
                                   "added_by) SELECT id, 7, '', added_by FROM surveys"},
        {"a negative standard deviation",
         "INSERT INTO settings (name, value, added_by) VALUES ('sd_heading_degrees', -1, 1)"},
    };
    for (const auto& t : tampered) {
        const std::string name = std::string("t") + std::to_string(&t - tampered) + ".vxcave";
        {
            CaveFile cave = CaveFile::create(path(name));
            cave.add({fromFile(dumpOf({kEnt, kGal}))});
            cave.tie("ENT.3", "GAL.0");
            cave.change("exclude", [](const Database& db, std::int64_t id) {
                db.prepare("INSERT INTO leg_exclusions (survey_id, leg, reason, added_by) "
                           "SELECT id, 1, '', ? FROM surveys LIMIT 1")
                    .bind(1, id)
                    .run();
            });
            cave.database().exec(t.sql);
        }
        const std::string before = fileBytes(path(name));
        try {
            const CaveFile cave = CaveFile::open(path(name));
            ADD_FAILURE() << t.name << ": opened, " << cave.contents().surveys.size() << " surveys";
        } catch (const CaveError& e) {
            EXPECT_NE(std::string(e.what()).find("is damaged"), std::string::npos)
                << t.name << ": " << e.what();
        }
        EXPECT_EQ(fileBytes(path(name)), before) << t.name;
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
// A file of the version before that this user may not write (a teammate's, on a share): read
// as a copy brought up to date in memory, every change refused, the file as it was. Root may
// write any file, so as root the reading is done by a child that has given root up.
TEST_F(CaveTest, AnEarlierVersionsFileThatCannotBeWrittenIsReadAsItIs) {
    {
        CaveFile cave = CaveFile::create(path("old.vxcave"));
        cave.add({fromFile(dumpOf({kEnt, kGal}))});
        cave.tie("ENT.3", "GAL.0");
        cave.database().exec(
            "DROP VIEW live_fixes; DROP VIEW live_declinations; DROP TABLE fixes; "
            "DROP TABLE declinations; "
            "DROP VIEW live_leg_exclusions; DROP VIEW live_survey_duplicates; "
            "DROP VIEW live_survey_directions; DROP VIEW live_settings; DROP TABLE leg_exclusions; "
            "DROP TABLE survey_duplicates; DROP TABLE survey_directions; DROP TABLE settings; "
            "PRAGMA user_version = 1");
    }
    std::filesystem::permissions(path("old.vxcave"), std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::group_read |
                                                         std::filesystem::perms::others_read);
    const std::string before = fileBytes(path("old.vxcave"));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        try {
            CaveFile cave = CaveFile::open(path("old.vxcave"));
            const bool read = cave.readOnly() && surveyNames(cave).size() == 2 &&
                              tieNames(cave) == std::vector<std::string>{"ENT.3=GAL.0"};
            try {
                cave.tie("ENT.0", "GAL.1");
                _exit(4);
            } catch (const CaveError&) {
            }
            _exit(read ? 0 : 1);
        } catch (const std::exception&) {
            _exit(2);
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: read wrong, 2: refused, 3: no other user, 4: changed";
    EXPECT_EQ(fileBytes(path("old.vxcave")), before);
}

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
