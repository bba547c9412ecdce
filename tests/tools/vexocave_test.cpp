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
        {{"add", "c.vxcave", "empty.dmp"}, "empty.dmp holds no section: nothing was added"},
        {{"add", "c.vxcave", "--raw", "text.dmp", "bytes.bin"},
         "text.dmp holds no section (The dump ends inside the section that starts at byte 0 "},
        {{"add", "c.vxcave", "--raw", "text.dmp"},
         "; it reads as .dmp text, added without --raw: nothing was added"},
        {{"add", "c.vxcave", "bytes.bin"}, "; a file of the dump's bytes is added with --raw"},
        {{"add", "c.vxcave", "--raw", "huge.bin"},
         "cannot read huge.bin: it is larger than 67108864 bytes"},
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
        {{"export", "c.vxcave", "--pdf", "c.pdf"}, "unknown option --pdf"},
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

} // namespace
