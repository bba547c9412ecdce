// vexo-cave as a script runs it: what each command prints, its exit status, and that a refused
// command changes nothing.

#include "cavefile.h"
#include "clock.h"
#include "decoder.h"
#include "dmpfile.h"
#include "process.h"
#include "surveymemory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <regex>
#include <thread>

using namespace vexo;
using vexo::test::linesOf;
using vexo::test::Outcome;
using vexo::test::readText;
namespace fs = std::filesystem;

namespace {

std::vector<SimSection> memoryOf(unsigned seed, int sections, int maxShots = 40) {
    SurveyMemoryOptions options;
    options.seed = seed;
    options.sections = sections;
    options.maxShots = maxShots;
    options.now = LocalDateTime::fromComponents(2026, 6, 1);
    return generateSurveyMemory(options);
}

class VexoCave : public vexo::test::ProcessTest {
protected:
    Outcome cave(const std::vector<std::string>& args) { return run(VEXO_CAVE, args); }

    // A .dmp file of the simulator's sections.
    std::string dmp(const std::string& name, const std::vector<SimSection>& sections) {
        std::ofstream(path(name), std::ios::binary) << toDmpText(encodeDump(sections));
        return name;
    }

    // A cave of the sample dump's five surveys, ENT, GAL, SMP, W01 and SUM.
    void sampleCave() {
        ASSERT_EQ(cave({"new", "c.vxcave"}).exitCode, 0);
        const Outcome added = cave({"add", "c.vxcave", VEXO_SAMPLE_DUMP});
        ASSERT_EQ(added.exitCode, 0) << added.err;
        ASSERT_EQ(added.out, "ENT added\nGAL added\nSMP added\nW01 added\nSUM added\n");
    }

    void expectRefused(const std::vector<std::string>& args, const std::string& message) {
        const std::string before = readText(path("c.vxcave"));
        const Outcome r = cave(args);
        EXPECT_EQ(r.exitCode, 2) << args[0] << " " << r.out;
        EXPECT_NE(r.err.find(message), std::string::npos) << args[0] << ": " << r.err;
        EXPECT_EQ(readText(path("c.vxcave")), before) << args[0];
    }
};

TEST_F(VexoCave, AddingAgainAddsNothingAndEveryDumpIsOneChange) {
    const auto memory = memoryOf(5, 5);
    ASSERT_EQ(cave({"new", "c.vxcave"}).exitCode, 0);
    const std::string early = dmp("early.dmp", {memory.begin(), memory.begin() + 3});
    const std::string late = dmp("late.dmp", memory);
    const Outcome r = cave({"add", "c.vxcave", early, late});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = linesOf(r.out);
    ASSERT_EQ(lines.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_TRUE(lines[i].ends_with(i >= 3 && i < 6 ? " already in the cave" : " added"))
            << lines[i];

    // The bytes themselves, with --raw.
    std::ofstream(path("late.bin"), std::ios::binary) << std::string(
        reinterpret_cast<const char*>(encodeDump(memory).data()), encodeDump(memory).size());
    const Outcome again = cave({"add", "c.vxcave", "--raw", "late.bin"});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(linesOf(again.out).size(), 5u);
    EXPECT_EQ(again.out.find(" added"), std::string::npos) << again.out;

    const Outcome undo = cave({"undo", "c.vxcave"});
    EXPECT_EQ(undo.exitCode, 0);
    EXPECT_EQ(undo.out, "undone: add 5 surveys\n");
    expectRefused({"undo", "c.vxcave"}, "nothing to undo");
    EXPECT_EQ(cave({"redo", "c.vxcave"}).out, "redone: add 5 surveys\n");
    expectRefused({"redo", "c.vxcave"}, "nothing to redo");
}

TEST_F(VexoCave, ListShowsSurveysTiesWithTheirVerticalDifferenceAndLoops) {
    sampleCave();
    // The sample's own gauges: ENT's last station against GAL's first.
    SectionList sample;
    analyzeTransferBuffer(
        std::get<std::vector<std::uint8_t>>(readDmpText(readText(VEXO_SAMPLE_DUMP))), sample,
        SystemClock());
    double entEnd = sample.sections[0].shots.front().depthIn;
    for (const Shot& shot : sample.sections[0].shots)
        entEnd += shot.depthOut - shot.depthIn;
    const double galStart = sample.sections[1].shots.front().depthIn;
    char expected[128];
    std::snprintf(expected, sizeof expected,
                  "ENT.13 = GAL.0  vertical difference %.2f m, %s reads deeper\n",
                  std::fabs(galStart - entEnd), galStart > entEnd ? "GAL.0" : "ENT.13");

    const Outcome tie = cave({"tie", "c.vxcave", "ENT.end", "GAL.0"});
    ASSERT_EQ(tie.exitCode, 0) << tie.err;
    EXPECT_EQ(tie.out, expected);
    ASSERT_EQ(cave({"tie", "c.vxcave", "SMP.0", "GAL.10"}).exitCode, 0);
    ASSERT_EQ(cave({"tie", "c.vxcave", "SMP.end", "GAL.20"}).exitCode, 0);
    ASSERT_EQ(cave({"rename", "c.vxcave", "W01", "WEST"}).exitCode, 0);

    const Outcome list = cave({"list", "c.vxcave"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    const auto lines = linesOf(list.out);
    ASSERT_GE(lines.size(), 12u) << list.out;
    EXPECT_EQ(lines[0], "5 surveys in 3 pieces");
    EXPECT_TRUE(lines[1].starts_with("  ENT          in   2024-03-09 10:15    13 legs"))
        << lines[1];
    EXPECT_TRUE(lines[1].ends_with("piece 1")) << lines[1];
    EXPECT_TRUE(lines[3].find(" out ") != std::string::npos && lines[3].ends_with("piece 1"))
        << lines[3];
    EXPECT_TRUE(lines[4].starts_with("  WEST ")) << lines[4];
    EXPECT_TRUE(lines[4].ends_with("piece 2  (section \"W01\")")) << lines[4];
    EXPECT_EQ(lines[6], "3 ties");
    EXPECT_EQ(lines[7] + "\n", "  " + std::string(expected));
    EXPECT_EQ(lines[10], "1 loop");

    // The same as JSON, read by Python's own parser.
    const Outcome json = cave({"list", "c.vxcave", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    std::ofstream(path("list.json")) << json.out;
    const Outcome check =
        run(VEXO_PYTHON3, {"-c", "import json; d = json.load(open('list.json'));"
                                 "print(len(d['surveys']), d['surveys'][3]['name'],"
                                 " d['surveys'][3]['section'], d['surveys'][2]['direction'],"
                                 " d['surveys'][0]['legs'], d['ties'][0]['stations'],"
                                 " len(d['loops']), d['readOnly'])"});
    EXPECT_EQ(check.out, "5 WEST W01 out 13 ['ENT.13', 'GAL.0'] 1 False\n") << check.err;
}

TEST_F(VexoCave, ExportWritesTheWholeCaveAndReplacesAFileOnlyWithForce) {
    sampleCave();
    ASSERT_EQ(cave({"tie", "c.vxcave", "ENT.end", "GAL.0"}).exitCode, 0);
    const Outcome r = cave({"export", "c.vxcave", "--svx", "c.svx", "--th", "c.th", "--dat",
                            "c.dat", "--csv", "c.csv", "--json", "-"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* written : {"c.svx", "c.th", "c.thconfig", "c.dat", "c.mak", "c.csv"})
        EXPECT_TRUE(fs::exists(path(written))) << written;
    // One row per leg: the sample's 108 legs and the header.
    EXPECT_EQ(linesOf(readText(path("c.csv"))).size(), 109u);

    std::ofstream(path("c.json")) << r.out;
    const Outcome check = run(
        VEXO_PYTHON3, {"-c", "import json; d = json.load(open('c.json')); s = d['stations'];"
                             "print(len(s), sorted(s[0]), d['ties'], d['loops'], d['pieces'])"});
    EXPECT_EQ(check.out,
              "113 ['adjusted', 'depth', 'east', 'name', 'north'] [['ENT.13', 'GAL.0']] [] "
              "[['ENT', 'GAL'], ['SMP'], ['W01'], ['SUM']]\n")
        << check.err;

    // An output that exists: refused without --force, and nothing is written, not even the
    // files that do not exist yet.
    std::ofstream(path("mine.th")) << "my own\n";
    fs::remove(path("c.svx"));
    const Outcome refused =
        cave({"export", "c.vxcave", "--svx", "c.svx", "--th", "mine.th", "--csv", "c.csv"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("mine.th, c.csv exist: nothing was written; --force replaces"),
              std::string::npos)
        << refused.err;
    EXPECT_FALSE(fs::exists(path("c.svx")));
    EXPECT_FALSE(fs::exists(path("mine.thconfig")));
    EXPECT_EQ(readText(path("mine.th")), "my own\n");
    const Outcome forced = cave({"export", "c.vxcave", "--th", "mine.th", "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_TRUE(readText(path("mine.th")).starts_with("encoding utf-8\n"));
}

TEST_F(VexoCave, ARefusedCommandSaysWhyExitsTwoAndChangesNothing) {
    sampleCave();
    // Dumps that hold no section: nothing of an add naming one is added; nor is a file larger
    // than any dump read (a hole: it takes no room on the disk).
    std::ofstream(path("empty.dmp"));
    { std::ofstream huge(path("huge.bin")); }
    fs::resize_file(path("huge.bin"), 80u << 20);
    dmp("text.dmp", memoryOf(3, 2));
    const auto bytes = encodeDump(memoryOf(4, 2));
    std::ofstream(path("bytes.bin"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    ASSERT_EQ(cave({"tie", "c.vxcave", "ENT.end", "GAL.0"}).exitCode, 0);
    // Dumps the one reader of saved dumps refuses: too large to be one (sparse, so cheap), empty,
    // and .dmp text given as the dump's bytes.
    {
        std::ofstream(path("huge.dmp"));
        fs::resize_file(path("huge.dmp"), 65u << 20);
        std::ofstream(path("empty.dmp"));
        fs::copy_file(VEXO_SAMPLE_DUMP, path("text.bin"));
    }
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"tie", "c.vxcave", "CAVE.1", "GAL.0"}, "there is no survey CAVE in the cave"},
        {{"tie", "c.vxcave", "ENT.99", "GAL.0"}, "ENT has no station 99: its stations are 0 to 13"},
        {{"tie", "c.vxcave", "GAL.0", "ENT.13"}, "these stations are already tied"},
        {{"tie", "c.vxcave", "GAL.0"}, "tie needs a CAVE and two STATIONs"},
        {{"tie", "c.vxcave", ".1", "GAL.0"}, "\".1\" is no station: give SURVEY.k or SURVEY.end"},
        {{"exclude", "c.vxcave", ".1"}, "\".1\" is no leg: give SURVEY.k"},
        {{"untie", "c.vxcave", "ENT.1", "GAL.1"}, "these stations are not tied"},
        {{"rename", "c.vxcave", "NOPE", "X"}, "there is no survey NOPE in the cave"},
        {{"rename", "c.vxcave", "GAL", "ent"}, "the cave already has a survey ENT"},
        {{"rename", "c.vxcave", "GAL", "a.b"}, "a survey name holds letters, digits"},
        {{"new", "c.vxcave"}, "c.vxcave already exists"},
        {{"add", "c.vxcave", "missing.dmp"}, "cannot read missing.dmp"},
        {{"add", "c.vxcave", "c.vxcave"}, "c.vxcave: "},
        {{"add", "c.vxcave", "huge.dmp"},
         "huge.dmp: it is 65.0 MiB, larger than any instrument's memory"},
        {{"add", "c.vxcave", "empty.dmp"}, "empty.dmp: it is empty"},
        {{"add", "c.vxcave", "--raw", "text.bin"},
         "text.bin: it does not begin with the version byte 2 or 3"},
        {{"export", "c.vxcave", "--csv", "c.vxcave", "--force"},
         "c.vxcave is the cave file itself: nothing was written"},
        {{"export", "c.vxcave", "--json", "./c.vxcave", "--force"}, "is the cave file itself"},
        {{"export", "c.vxcave", "--th", "x.th", "--svx", "x.th"},
         "x.th would be written twice, by two outputs: nothing was written"},
        {{"export", "c.vxcave", "--dat", "x.dat", "--svx", "x.mak"},
         "x.mak would be written twice"},
        {{"export", "c.vxcave"}, "export needs at least one of"},
        {{"export", "c.vxcave", "--dat", "-"}, "--dat needs a FILE"},
        {{"export", "c.vxcave", "--csv", "-", "--json", "-"}, "only one output"},
        {{"export", "c.vxcave", "--pdf", "-"}, "--pdf needs a FILE"},
        {{"list", "c.vxcave", "--jsn"}, "unknown option --jsn"},
        {{"dig", "c.vxcave"}, "unknown command dig"},
    };
    for (const auto& c : cases)
        expectRefused(c.args, c.message);
    for (const char* written : {"x.th", "x.thconfig", "x.dat", "x.mak"})
        EXPECT_FALSE(fs::exists(path(written))) << written;

    std::ofstream(path("notes.txt")) << "not a cave\n";
    const Outcome notCave = cave({"list", "notes.txt"});
    EXPECT_EQ(notCave.exitCode, 2);
    EXPECT_EQ(notCave.err, "vexo-cave: notes.txt is not a cave file\n");
    EXPECT_EQ(readText(path("notes.txt")), "not a cave\n");
    EXPECT_EQ(cave({}).exitCode, 2);

    ASSERT_EQ(cave({"new", "empty.vxcave"}).exitCode, 0);
    const Outcome empty = cave({"export", "empty.vxcave", "--svx", "e.svx"});
    EXPECT_EQ(empty.exitCode, 2);
    EXPECT_EQ(empty.err, "vexo-cave: empty.vxcave holds no survey yet: nothing was written\n");
    EXPECT_FALSE(fs::exists(path("e.svx")));
}

TEST_F(VexoCave, ACaveOfALaterVersionIsListedButNeverChanged) {
    sampleCave();
    {
        const cave::CaveFile file = cave::CaveFile::open(path("c.vxcave"));
        file.database().exec("PRAGMA user_version = 99");
    }
    const Outcome list = cave({"list", "c.vxcave"});
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_NE(list.err.find("was written by a later Vexo Link (cave file version 99): it is open "
                            "read-only"),
              std::string::npos)
        << list.err;
    expectRefused({"tie", "c.vxcave", "ENT.end", "GAL.0"}, "nothing was changed");
    // Said once, with the refusal.
    const Outcome tie = cave({"tie", "c.vxcave", "ENT.end", "GAL.0"});
    EXPECT_EQ(linesOf(tie.err).size(), 1u) << tie.err;
    expectRefused({"add", "c.vxcave", VEXO_SAMPLE_DUMP}, "nothing was changed");
}

// vexo-cave killed at moments spread over an add of many dumps: the file always opens, with the
// whole add or none of it, and what was there before is all there.
TEST_F(VexoCave, AnAddKilledAtAnyMomentIsAllThereOrNotThere) {
    std::vector<std::string> args = {"add", "k.vxcave"};
    for (unsigned i = 0; i < 40; ++i)
        args.push_back(dmp("d" + std::to_string(i) + ".dmp", memoryOf(100 + i, 6, 300)));
    ASSERT_EQ(cave({"new", "k.vxcave"}).exitCode, 0);
    ASSERT_EQ(cave({"add", "k.vxcave", dmp("first.dmp", memoryOf(1, 2))}).exitCode, 0);
    {
        cave::CaveFile file = cave::CaveFile::open(path("k.vxcave"));
        const auto surveys = file.contents().surveys;
        ASSERT_EQ(surveys.size(), 2u);
        file.tie(surveys[0].name + ".1", surveys[1].name + ".0");
    }
    const auto before = cave::CaveFile::open(path("k.vxcave")).contents();
    fs::copy_file(path("k.vxcave"), path("start.vxcave"));

    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(cave(args).exitCode, 0);
    const auto whole = std::chrono::steady_clock::now() - started;
    const std::size_t all = cave::CaveFile::open(path("k.vxcave")).contents().surveys.size();
    ASSERT_GT(all, before.surveys.size());

    int cut = 0;
    for (int tenth = 1; tenth <= 9; ++tenth) {
        SCOPED_TRACE(tenth);
        fs::remove(path("k.vxcave"));
        fs::remove(path("k.vxcave-journal"));
        fs::copy_file(path("start.vxcave"), path("k.vxcave"));
        std::vector<char*> argv{const_cast<char*>(VEXO_CAVE)};
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, m_dir.c_str());
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, VEXO_CAVE, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        std::this_thread::sleep_for(whole * tenth / 10);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        cut += WIFSIGNALED(status);

        const cave::CaveFile file = cave::CaveFile::open(path("k.vxcave"));
        const auto now = file.contents();
        EXPECT_TRUE(now.surveys.size() == before.surveys.size() || now.surveys.size() == all)
            << now.surveys.size();
        for (std::size_t i = 0; i < before.surveys.size(); ++i) {
            EXPECT_EQ(now.surveys.at(i).name, before.surveys[i].name);
            EXPECT_EQ(now.surveys.at(i).section.shots, before.surveys[i].section.shots);
        }
        EXPECT_EQ(now.ties.size(), before.ties.size());
    }
    EXPECT_GT(cut, 0);
}

// The places: a fixed station, each survey's declination and the exports for GIS tools.

TEST_F(VexoCave, AFixIsKeptAndUndoneAndAPlaceThatCannotBeUsedIsRefused) {
    sampleCave();
    const Outcome fixed =
        cave({"fix", "c.vxcave", "ENT.0", "--latlon", "47.5622", "13.6493", "--surface", "512.5"});
    ASSERT_EQ(fixed.exitCode, 0) << fixed.err;
    const auto lines = linesOf(fixed.out);
    ASSERT_EQ(lines.size(), 2u) << fixed.out;
    EXPECT_EQ(lines[0], "ENT.0 fixed at 47.5622000 N, 13.6493000 E, surface 512.50 m");
    EXPECT_TRUE(lines[1].starts_with("  EPSG:32633 (WGS 84 / UTM zone 33N) ")) << lines[1];

    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"--latlon", "91", "13"}, "latitude 91.0000000 is outside -90"},
        {{"--latlon", "-33.5", "-181"}, "longitude -181.0000000 is outside -180"},
        {{"--epsg", "99999", "1", "2"}, "EPSG:99999 is not a coordinate system PROJ knows"},
        {{"--epsg", "4326", "13", "47"}, "is not a projected coordinate system"},
        {{"--epsg", "32633.5", "1", "2"}, "--epsg needs a whole EPSG code"},
        {{"--latlon", "47"}, "--latlon needs 2 values"},
        {{"--latlon", "47", "east"}, "\"east\" is not a number"},
        {{"--latlon", "47", "13", "--epsg", "32633", "1", "2"}, "one of --latlon and --epsg"},
        {{"--surface", "10"}, "fix needs a CAVE, a STATION and --latlon"},
    };
    for (const auto& [options, message] : refused) {
        std::vector<std::string> args{"fix", "c.vxcave", "GAL.0"};
        args.insert(args.end(), options.begin(), options.end());
        expectRefused(args, message);
    }
    expectRefused({"fix", "c.vxcave", "NOPE.0", "--latlon", "47", "13"}, "no survey NOPE");
    expectRefused({"fix", "c.vxcave", "GAL.99", "--latlon", "47", "13"}, "GAL has no station 99");

    const Outcome undone = cave({"undo", "c.vxcave"});
    EXPECT_EQ(undone.out, "undone: fix ENT.0\n");
    EXPECT_NE(cave({"list", "c.vxcave"}).out.find("0 of 5 pieces fixed\n"), std::string::npos);
}

// Surveys of 2019 and 2020, all in one piece: the model's declination for those of 2020,
// "unknown" and why for the others, and a value set by hand that wins.
TEST_F(VexoCave, ListShowsEachSurveysDeclinationAndWhyOneIsUnknown) {
    SurveyMemoryOptions options;
    options.seed = 7;
    options.sections = 8;
    options.maxShots = 12;
    // Survey days walk back from here, across New Year 2020.
    options.now = LocalDateTime::fromComponents(2020, 4, 1);
    ASSERT_EQ(cave({"new", "c.vxcave"}).exitCode, 0);
    ASSERT_EQ(cave({"add", "c.vxcave", dmp("m.dmp", generateSurveyMemory(options))}).exitCode, 0);
    const cave::CaveContents contents = cave::CaveFile::open(path("c.vxcave")).contents();
    ASSERT_EQ(contents.surveys.size(), 8u);
    for (std::size_t i = 1; i < contents.surveys.size(); ++i)
        ASSERT_EQ(cave({"tie", "c.vxcave", contents.surveys[i].name + ".0",
                        contents.surveys[i - 1].name + ".end"})
                      .exitCode,
                  0);
    const std::string first = contents.surveys[0].name;
    ASSERT_EQ(
        cave({"fix", "c.vxcave", first + ".0", "--epsg", "32633", "412345", "5268000"}).exitCode,
        0);
    const Outcome hand = cave({"declination", "c.vxcave", contents.surveys[1].name, "-2.5"});
    ASSERT_EQ(hand.exitCode, 0) << hand.err;
    EXPECT_EQ(hand.out, "declination of " + contents.surveys[1].name + " set to -2.5\n  " +
                            contents.surveys[1].name + ": -2.50° (set by hand)\n");
    expectRefused({"declination", "c.vxcave", "east"}, "declination is auto, unknown or degrees");
    expectRefused({"declination", "c.vxcave", "NOPE", "auto"}, "there is no survey NOPE");

    const Outcome json = cave({"list", "c.vxcave", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    std::ofstream(path("list.json")) << json.out;
    const Outcome read = run(
        VEXO_PYTHON3, {"-c", "import json; d = json.load(open('list.json'))\n"
                             "for s in d['surveys']: print(s['date'][:4], s['declination'] is None,"
                             " s['declinationSource'])\n"
                             "f = d['fixes'][0]; print(f['station'], f['epsg'], f['easting'])"});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    const auto lines = linesOf(read.out);
    ASSERT_EQ(lines.size(), 9u) << read.out;
    int known = 0, outside = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        const int year = std::stoi(lines[i].substr(0, 4));
        if (i == 1) {
            EXPECT_EQ(lines[i].substr(5), "False set by hand");
        } else if (year >= 2020 && year < 2030) {
            EXPECT_EQ(lines[i].substr(5),
                      year < 2025 || lines[i].ends_with("WMM-2025")
                          ? "False WMM-" + std::string(year < 2025 ? "2020" : "2025")
                          : "")
                << lines[i];
            ++known;
        } else {
            EXPECT_TRUE(
                lines[i].substr(5).starts_with("True unknown: its date " + lines[i].substr(0, 4)))
                << lines[i];
            EXPECT_TRUE(lines[i].ends_with("is outside the magnetic models' span (2020–2030)"))
                << lines[i];
            ++outside;
        }
    }
    EXPECT_GT(known, 0);
    EXPECT_GT(outside, 0) << "the simulator's dates should reach before 2020";
    EXPECT_EQ(lines[8], first + ".0 32633 412345.0");

    const Outcome list = cave({"list", "c.vxcave"});
    EXPECT_NE(list.out.find("1 of 1 piece fixed\n  piece 1: " + first +
                            ".0 at EPSG:32633 412345.000 E, 5268000.000 N, surface 0.00 m\n"),
              std::string::npos)
        << list.out;
    EXPECT_NE(list.out.find("is outside the magnetic models' span (2020–2030)\n"),
              std::string::npos);
}

TEST_F(VexoCave, TheGeoExportsNeedAFixedPieceAndSayWhatTheyLeaveOut) {
    sampleCave();
    expectRefused({"export", "c.vxcave", "--svx", "c.svx", "--geojson", "c.geojson"},
                  "no station of the cave is fixed");
    EXPECT_FALSE(fs::exists(path("c.svx")));
    EXPECT_FALSE(fs::exists(path("c.geojson")));
    ASSERT_EQ(cave({"tie", "c.vxcave", "ENT.end", "GAL.0"}).exitCode, 0);
    ASSERT_EQ(cave({"fix", "c.vxcave", "GAL.3", "--latlon", "-33.8688", "151.2093"}).exitCode, 0);

    const Outcome out =
        cave({"export", "c.vxcave", "--geojson", "c.geojson", "--kml", "c.kml", "--gpx", "c.gpx"});
    EXPECT_EQ(out.exitCode, 0) << out.err;
    EXPECT_EQ(out.err, "vexo-cave: 1 of 4 pieces is fixed: SMP, W01, SUM left out (not fixed)\n");
    // ENT's 13 legs and GAL's 26, their 14 and 27 stations.
    const Outcome geojson = run("ogrinfo", {"-ro", "-al", "-so", "c.geojson"});
    EXPECT_EQ(geojson.err, "");
    EXPECT_NE(geojson.out.find("Feature Count: 80"), std::string::npos) << geojson.out;
    for (const char* file : {"c.kml", "c.gpx"}) {
        const Outcome r = run("ogrinfo", {"-ro", "-al", "-so", file});
        EXPECT_EQ(r.exitCode, 0) << file;
        EXPECT_EQ(r.err, "") << file;
    }
    const Outcome again = cave({"export", "c.vxcave", "--kml", "c.kml"});
    EXPECT_EQ(again.exitCode, 2);
    EXPECT_NE(again.err.find("c.kml exists"), std::string::npos) << again.err;
}

// pdfinfo's "Name: value" line.
std::string pdfField(const Outcome& info, const std::string& field) {
    std::smatch m;
    const std::regex line("(^|\\n)" + field + ":\\s*([^\\n]*)");
    return std::regex_search(info.out, m, line) ? m[2].str() : std::string();
}

TEST_F(VexoCave, PdfPrintsTheWholeCaveAtScaleOnTheChosenPaper) {
    sampleCave();
    ASSERT_EQ(cave({"tie", "c.vxcave", "ENT.end", "GAL.0"}).exitCode, 0);
    const Outcome r =
        cave({"export", "c.vxcave", "--pdf", "big.pdf", "--scale", "100", "--paper", "letter"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Outcome info = run("pdfinfo", {"big.pdf"});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_TRUE(pdfField(info, "Page size").starts_with("612 x 792 pts")) << info.out;
    const Outcome text = run("pdftotext", {"big.pdf", "-"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("1:100"), std::string::npos);
    EXPECT_NE(text.out.find("magnetic north"), std::string::npos);
    for (const char* survey : {"ENT", "GAL", "SMP", "W01", "SUM"})
        EXPECT_NE(text.out.find(survey), std::string::npos) << survey;

    // Without a scale, the standard one that fits: fewer pages than at 1:100, A4 asked for.
    const Outcome fitted = cave({"export", "c.vxcave", "--pdf", "fit.pdf", "--paper", "a4"});
    ASSERT_EQ(fitted.exitCode, 0) << fitted.err;
    const Outcome fitInfo = run("pdfinfo", {"fit.pdf"});
    EXPECT_TRUE(pdfField(fitInfo, "Page size").starts_with("595")) << fitInfo.out;
    EXPECT_LT(std::stoi(pdfField(fitInfo, "Pages")), std::stoi(pdfField(info, "Pages")));

    // Bad options and an existing file: exit 2, nothing written or changed.
    const std::string before = readText(path("big.pdf"));
    const std::vector<std::vector<std::string>> refused = {
        {"export", "c.vxcave", "--pdf", "big.pdf"},
        {"export", "c.vxcave", "--svx", "x.svx", "--scale", "500"},
        {"export", "c.vxcave", "--pdf", "x.pdf", "--paper", "a3"},
        {"export", "c.vxcave", "--pdf", "x.pdf", "--scale", "half"}};
    for (const auto& args : refused) {
        const Outcome no = cave(args);
        EXPECT_EQ(no.exitCode, 2) << args[3] << " " << no.err;
        EXPECT_FALSE(fs::exists(path("x.pdf")));
        EXPECT_FALSE(fs::exists(path("x.svx")));
    }
    EXPECT_EQ(readText(path("big.pdf")), before);

    // One piece fixed on the Earth: every survey turned by the magnetic model's declination,
    // the plan is on true north and says so.
    for (const auto& [a, b] : std::vector<std::pair<std::string, std::string>>{
             {"GAL.end", "SMP.0"}, {"SMP.end", "W01.0"}, {"W01.end", "SUM.0"}})
        ASSERT_EQ(cave({"tie", "c.vxcave", a, b}).exitCode, 0);
    ASSERT_EQ(cave({"fix", "c.vxcave", "ENT.0", "--latlon", "47", "13"}).exitCode, 0);
    ASSERT_EQ(cave({"export", "c.vxcave", "--pdf", "true.pdf"}).exitCode, 0);
    const Outcome trueText = run("pdftotext", {"true.pdf", "-"});
    EXPECT_NE(trueText.out.find("true north (declination"), std::string::npos) << trueText.out;
}

} // namespace
