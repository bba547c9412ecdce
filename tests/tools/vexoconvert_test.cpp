// vexo-convert run as a process: exit codes, files written, bad input refused.

#include "decoder.h"
#include "dmpfile.h"
#include "dumpbuilder.h"
#include "mapsurvey.h"
#include "process.h"
#include "sectionjson.h"
#include "sectionsvg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace vexo;
using vexo::test::Outcome;
using vexo::test::readText;
using vexo::testing::DumpBuilder;
namespace fs = std::filesystem;

namespace {

// The explicit length keeps NUL bytes, and binary mode keeps line ends as given. The stream is a
// temporary that closes at the end of the statement, so a process started next reads the complete
// file.
void writeBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Inputs and outputs live in one directory per test, reached through path(). The tool runs there
// too, which is why tests may pass a bare "out.json" and then look for path("out.json").
class VexoConvert : public vexo::test::ProcessTest {
protected:
    // Stores the bytes in their text form and returns the path for the command line. The default
    // name matters: a test may run the tool a second time on "in.dmp" without writing it again.
    fs::path dmpFile(const std::vector<std::uint8_t>& bytes, const std::string& name = "in.dmp") {
        writeBytes(path(name), toDmpText(bytes));
        return path(name);
    }

    // Adds nothing to the arguments, so a test decides where the input stands among the options,
    // or leaves it out.
    Outcome convert(const std::vector<std::string>& args) { return run(VEXO_CONVERT, args); }

    // Reads JSON with a real parser and prints what the expression selects.
    std::string python(const fs::path& json, const std::string& expression) {
        // The expression lands inside print(...), so a comma in it prints several values with a
        // space between: "len(d['sections']), d['error']" gives "2 None". The file's path travels
        // as an argument and needs no quoting in the script.
        const std::string script =
            "import json,sys; d=json.load(open(sys.argv[1],encoding='utf-8')); print(" +
            expression + ")";
        const Outcome r = run(VEXO_PYTHON3, {"-c", script, json.string()});
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a string.
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    }
};

// The decoder's worked example, as the app's "Save as DMP" writes it.
const std::string kWorkedExampleDmp = "2;24;5;20;10;45;65;66;49;0;2;3;-124;3;-122;1;-12;0;-106;0;"
                                      "-56;-1;-10;-1;-12;0;3;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;";

// Two-byte fields are high byte first: 3;-124 is 3 * 256 + 132 = 900 for headingIn, and 1;-12 is
// 500 cm, printed as 5.0. The closing record, kind 3, is listed as a shot of type EOC.
const std::string kWorkedExampleJson =
    "{\"sections\":[{\"name\":\"AB1\",\"direction\":\"SURVEY_IN\",\"date\":\"2024-05-20T10:45:00\","
    "\"shots\":[{\"typeShot\":\"STD\",\"length\":5.0,\"headingIn\":900,\"headingOut\":902,"
    "\"pitchIn\":-10,\"pitchOut\":-12,\"temperature\":0,\"hr\":0,\"min\":0,\"sec\":0,\"marker\":0,"
    "\"depthIn\":1.5,\"depthOut\":2.0},{\"typeShot\":\"EOC\",\"length\":0.0,\"headingIn\":0,"
    "\"headingOut\":0,\"pitchIn\":0,\"pitchOut\":0,\"temperature\":0,\"hr\":0,\"min\":0,\"sec\":0,"
    "\"marker\":0,\"depthIn\":0.0,\"depthOut\":0.0}]}],\"error\":null}\n";

// One section under each header version, 2 and 3. The second name starts with a NUL, so its length
// of 3 is given explicitly; read as a C string it would be empty. Only the second section sets
// temperature and hr.
std::vector<std::uint8_t> twoSections() {
    return DumpBuilder()
        .header(2, 23, 7, 14, 9, 5, "P01", 0)
        .record({.kind = 2, .headingOut = 0, .lengthCm = 1000})
        .record({.kind = 2, .headingOut = 900, .lengthCm = 500})
        .eoc()
        .header(3, 24, 1, 9, 16, 0, {"\0b!", 3}, 1)
        .record({.kind = 0, .headingOut = 2700, .lengthCm = 732, .temperature = 118, .hr = 16})
        .eoc()
        .data();
}

} // namespace

TEST_F(VexoConvert, WorkedExampleToJsonFileAndStandardOutput) {
    writeBytes(path("ab1.dmp"), kWorkedExampleDmp);
    // The option comes before the input here and after it in the second run; both orders must
    // work. With a file as target, standard output stays empty, while "-" sends the same JSON
    // there.
    Outcome r = convert({"--json", path("out.json").string(), path("ab1.dmp").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readText(path("out.json")), kWorkedExampleJson);
    EXPECT_EQ(r.out, "");

    r = convert({path("ab1.dmp").string(), "--json", "-"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, kWorkedExampleJson);
}

TEST_F(VexoConvert, RawInputDecodesTheSameBytes) {
    const auto bytes = vexo::testing::workedExample();
    // The braces build a string_view from pointer and length. These are the bytes the text form
    // spells as signed numbers, so -124 there is byte 132 here, and the JSON must be the same.
    writeBytes(path("ab1.bin"), {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    const Outcome r = convert({"--raw", "--json", "-", path("ab1.bin").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, kWorkedExampleJson);
}

// Hundreds of sections with every field random, ending inside a section: big enough to be read
// in many pieces and to fill many thousands of records.
std::vector<std::uint8_t> manyRandomSections() {
    DumpBuilder b;
    // The fixed seed repeats the same sequence of draws on every run.
    vexo::testing::Lcg next(7);
    for (int s = 0; s < 600; ++s) {
        const char name[3] = {char(next(128)), char(next(128)), char(next(128))};
        // The bounds for month, day, hour and minute let impossible dates through, such as month
        // 0. That does no harm to the test, as the expected output comes from decoding the same
        // bytes.
        b.header(s % 2 == 0 ? 2 : 3, std::uint8_t(16 + next(8)), std::uint8_t(next(14)),
                 std::uint8_t(next(32)), std::uint8_t(next(25)), std::uint8_t(next(61)), {name, 3},
                 std::uint8_t(next(2)));
        // The record count is drawn once, in the loop's initializer. It can be 0, which leaves a
        // section with nothing but its closing record.
        for (std::uint32_t i = 0, n = next(40); i < n; ++i)
            b.record(vexo::testing::anyRecord(next));
        b.eoc();
    }
    auto bytes = b.data();
    // Cuts into the last closing record, so the final section never ends and the decoder has to
    // report an early stop.
    bytes.resize(bytes.size() - 5);
    return bytes;
}

// Whether the input's size is known up front (a file) or not (a pipe), raw or as text, the
// tool's records are the decoder's.
TEST_F(VexoConvert, BigDumpFromFileOrPipeDecodesAsInProcess) {
    const auto bytes = manyRandomSections();
    SectionList list;
    // The stop is kept because it goes into the expected JSON as its error. The two assertions
    // make sure the dump really does end early and still yields more than 500 sections.
    const auto stop = analyzeTransferBuffer(bytes, list, SystemClock());
    ASSERT_TRUE(stop);
    ASSERT_GT(list.sections.size(), 500u);
    const std::string expected = sectionsToJson(list, stop) + "\n";

    writeBytes(path("in.bin"), {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    dmpFile(bytes, "in.dmp");
    // The four cases below pair raw and text input with a file and a pipe.
    struct Case {
        const char* input;
        bool raw;
        bool pipe;
    };
    for (const Case c : {Case{"in.bin", true, false}, Case{"in.bin", true, true},
                         Case{"in.dmp", false, false}, Case{"in.dmp", false, true}}) {
        SCOPED_TRACE(std::string(c.input) + (c.pipe ? " through a pipe" : ""));
        const std::string raw = c.raw ? " --raw" : "";
        // The shell takes the argument after the script as $0, so the tool's path is not pasted
        // into the command. A pipeline's exit status is that of its last command, here the tool
        // and not cat.
        const Outcome r =
            c.pipe
                ? run("/bin/sh",
                      {"-c",
                       "cat " + path(c.input).string() + " | \"$0\"" + raw + " --json - /dev/stdin",
                       VEXO_CONVERT})
                : convert(c.raw ? std::vector<std::string>{"--raw", "--json", "-",
                                                           path(c.input).string()}
                                : std::vector<std::string>{"--json", "-", path(c.input).string()});
        // Exit code 1 means decoding stopped early; the JSON is still written in full.
        EXPECT_EQ(r.exitCode, 1) << r.err;
        // Compared inside EXPECT_TRUE so that a mismatch prints two sizes instead of two huge
        // strings.
        EXPECT_TRUE(r.out == expected)
            << r.out.size() << " bytes of JSON, expected " << expected.size();
    }
}

// The densest dump there is, 42-byte sections of two shots, through a pipe: the records
// outgrow the memory set aside for a file of unknown size, and the rest must still come out.
TEST_F(VexoConvert, SmallestSectionsThroughAPipeDecodeAsFromTheFile) {
    // Whole copies are added until 3 MiB is reached: 3145728 / 42 is a little over 74898, so 74899
    // sections. No section is cut, hence exit code 0 below.
    std::vector<std::uint8_t> bytes;
    const auto example = vexo::testing::workedExample();
    while (bytes.size() < (3u << 20))
        bytes.insert(bytes.end(), example.begin(), example.end());
    writeBytes(path("dense.bin"), {reinterpret_cast<const char*>(bytes.data()), bytes.size()});

    const Outcome fromFile = convert({"--raw", path("dense.bin").string()});
    const Outcome fromPipe =
        run("/bin/sh", {"-c", "cat " + path("dense.bin").string() + " | \"$0\" --raw /dev/stdin",
                        VEXO_CONVERT});
    EXPECT_EQ(fromFile.exitCode, 0) << fromFile.err;
    EXPECT_EQ(fromPipe.exitCode, 0) << fromPipe.err;
    // The summary has one line per section, so counting line ends counts the sections that came
    // through.
    EXPECT_EQ(std::count(fromPipe.out.begin(), fromPipe.out.end(), '\n'),
              bytes.size() / example.size());
    // Equal output also means the summary cannot mention the input's name, which differs between
    // the two runs.
    EXPECT_TRUE(fromPipe.out == fromFile.out);
}

TEST_F(VexoConvert, SummaryWithoutOutputOption) {
    // White space around the whole dump is accepted. Within it the rule is stricter: "2; 24 ;" is
    // refused in a later test.
    writeBytes(path("ab1.dmp"), "\n " + kWorkedExampleDmp + "\r\n");
    const Outcome r = convert({path("ab1.dmp").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // "2 shots" counts the closing record along with the one measured shot.
    for (const char* part : {"AB1", "SURVEY_IN", "2024-05-20 10:45", "2 shots"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part << " in " << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
}

TEST_F(VexoConvert, JsonIsValidForEveryFieldKind) {
    const fs::path in = dmpFile(twoSections());
    const Outcome r = convert({"--json", path("out.json").string(), in.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const fs::path json = path("out.json");
    EXPECT_EQ(python(json, "len(d['sections']), d['error']"), "2 None\n");
    // repr makes the leading NUL visible as the four characters \x00; printed directly it would be
    // lost to the eye.
    EXPECT_EQ(python(json, "repr(d['sections'][1]['name']), d['sections'][1]['direction']"),
              "'\\x00b!' SURVEY_OUT\n");
    EXPECT_EQ(python(json, "d['sections'][0]['date'], d['sections'][1]['date']"),
              "2023-07-14T09:05:00 2024-01-09T16:00:00\n");
    EXPECT_EQ(python(json, "[(s['typeShot'], s['length'], s['headingOut']) for s in "
                           "d['sections'][0]['shots']]"),
              "[('STD', 10.0, 0), ('STD', 5.0, 900), ('EOC', 0.0, 0)]\n");
    // Sorting the items makes the check independent of the key order in the JSON. The length shows
    // the step from centimetres to metres, 732 to 7.32.
    EXPECT_EQ(python(json, "sorted(d['sections'][1]['shots'][0].items())"),
              "[('depthIn', 0.0), ('depthOut', 0.0), ('headingIn', 0), ('headingOut', 2700), "
              "('hr', 16), ('length', 7.32), ('marker', 0), ('min', 0), ('pitchIn', 0), "
              "('pitchOut', 0), ('sec', 0), ('temperature', 118), ('typeShot', 'CSA')]\n");
}

TEST_F(VexoConvert, SvgDirHoldsOneThumbnailPerSection) {
    const auto bytes = twoSections();
    // Neither level of this path is created by the test, so the tool has to make both.
    const fs::path dir = path("thumbs/nested");
    const Outcome r = convert({"--svg-dir", dir.string(), dmpFile(bytes).string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    SectionList list;
    ASSERT_FALSE(analyzeTransferBuffer(bytes, list, SystemClock()));
    ASSERT_EQ(list.sections.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // The expected drawing is built in this process from the same section and must match to
        // the byte. File names count from 1 with three digits, so section 0 is section-001.svg.
        MapSurvey plan;
        plan.buildMap(list.sections[i]);
        const std::string svg = readText(dir / ("section-00" + std::to_string(i + 1) + ".svg"));
        EXPECT_EQ(svg, buildSVG(plan.buildDisplayMap()));
        EXPECT_EQ(svg.back(), '>');
    }
    EXPECT_FALSE(fs::exists(dir / "section-003.svg"));
}

TEST_F(VexoConvert, EarlyStopExitsOneAndKeepsEarlierSections) {
    auto bytes = twoSections();
    // A complete 10-byte header named "cut", then only 3 bytes of its first 16-byte record.
    // Decoding therefore runs out at the very end of the data, and the message must contain the
    // total byte count.
    bytes.insert(bytes.end(), {2, 24, 1, 1, 0, 0, 'c', 'u', 't', 0, 2, 0, 1});
    const Outcome r = convert({"--json", path("out.json").string(), "--svg-dir",
                               path("svg").string(), dmpFile(bytes).string()});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find(std::to_string(bytes.size())), std::string::npos) << r.err;
    // The unfinished section is dropped, the two before it stay, and the JSON carries the error.
    EXPECT_EQ(python(path("out.json"), "len(d['sections']), d['error'] is not None"), "2 True\n");
    EXPECT_TRUE(fs::exists(path("svg/section-002.svg")));
    EXPECT_FALSE(fs::exists(path("svg/section-003.svg")));

    const Outcome summary = convert({path("in.dmp").string()});
    EXPECT_EQ(summary.exitCode, 1);
    EXPECT_NE(summary.out.find("Stopped early"), std::string::npos) << summary.out;
}

TEST_F(VexoConvert, BadInputIsRefusedAndNothingWritten) {
    std::string longDmp;
    // The numbers 1 to 100 take 292 characters, so the '0' of "0x1;" is at offset 292 and the 'x'
    // at 293, which is the size of 296 minus 3. Offsets count characters, not numbers.
    for (int i = 1; i <= 100; ++i)
        longDmp += std::to_string(i) + ";";
    longDmp += "0x1;"; // the offset names the 'x'
    // Values must fit a signed byte, so 128 and -129 fail, reported where the number begins.
    // "2;24;5" fails for want of a closing semicolon. In "2; 24 ;" the space after a semicolon
    // passes, and the one before the next semicolon is the error.
    const struct {
        std::string text;
        std::size_t offset;
    } cases[] = {
        {"2;24;128;", 5}, {"2;24;-129;", 5}, {"2;24;5", 5},
        {"2;24;x;", 5},   {"2; 24 ;", 5},    {longDmp, longDmp.size() - 3},

    };
    for (const auto& c : cases) {
        writeBytes(path("bad.dmp"), c.text);
        const Outcome r =
            convert({"--json", path("out.json").string(), "--svg-dir", path("svg").string(),
                     "--svx", "out.svx", "--th", "out.th", "--csv", "out.csv", "--dat", "out.dat",
                     path("bad.dmp").string()});
        EXPECT_EQ(r.exitCode, 2) << c.text;
        EXPECT_NE(r.err.find("offset " + std::to_string(c.offset)), std::string::npos)
            << c.text << ": " << r.err;
        // The list includes out.thconfig and out.mak, which no option names: they come along with
        // --th and --dat.
        for (const char* written : {"out.json", "svg", "out.svx", "out.th", "out.thconfig",
                                    "out.csv", "out.dat", "out.mak"})
            EXPECT_FALSE(fs::exists(path(written))) << c.text << " " << written;
    }
}

TEST_F(VexoConvert, UsageErrorsExitTwo) {
    writeBytes(path("ab1.dmp"), kWorkedExampleDmp);
    const std::string in = path("ab1.dmp").string();
    // Covers a missing, doubled or unknown argument, an option without its value or given twice,
    // two outputs both sent to standard output, names that clash with a companion file, and a
    // declination that is no number or out of range. The capitals in LOX and MAK show that
    // extensions are compared without regard to case.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--bogus", in},
        {in, in},
        {in, "--json"},
        {"--json", "-", "--json", "-", in},
        {in, "--xlsx"},
        {"--csv", "-", "--csv", "-", in},
        {"--json", "-", "--csv", "-", in},
        {"--th", "cave.thconfig", in}, // the configuration would replace the data
        {"--th", "cave.LOX", in},      // so would the model therion writes
        {"--th", "say\"hi\".th", in},  // the configuration could not quote the name
        {"--th", "a\nb.th", in},
        {"--dat", "-", "--csv", "-", in},
        {"--dat", "cave.MAK", in}, // the project would replace the data
        {"--dat", "a,b.dat", in},  // the project could not list the data
        {"--declination", "east", "--svx", "out.svx", in},
        {"--declination", "180.5", "--svx", "out.svx", in},
        {"--declination", "1", "--declination", "1", in},
        {"--svx", "out.svx", in, "--declination"},
    };
    for (const auto& args : cases) {
        const Outcome r = convert(args);
        EXPECT_EQ(r.exitCode, 2) << args.size();
        EXPECT_NE(r.err.find("vexo-convert:"), std::string::npos) << r.err;
        // Holds even for the cases that ask for "-": arguments are checked before output begins.
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(fs::exists(path("out.xlsx")));
    // Counted once after the loop, so a file left behind by any case would show.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1)
        << "only the input is there";
}

TEST_F(VexoConvert, EveryOutputInOneRun) {
    writeBytes(path("ab1.dmp"), kWorkedExampleDmp);
    Outcome r =
        convert({"--json", "out.json", "--xlsx", "out.xlsx", "--svg-dir", "svg", "--svx", "out.svx",
                 "--th", "out.th", "--csv", "out.csv", "--dat", "out.dat", "ab1.dmp"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const char* written : {"out.json", "out.xlsx", "svg/section-001.svg", "out.svx", "out.th",
                                "out.thconfig", "out.csv", "out.dat", "out.mak"})
        EXPECT_TRUE(fs::exists(path(written))) << written;
    EXPECT_NE(readText(path("out.svx")).find("*begin AB1"), std::string::npos);
    EXPECT_NE(readText(path("out.th")).find("survey AB1"), std::string::npos);

    // The project file has to refer to the data file by the name given to --dat.
    EXPECT_NE(readText(path("out.mak")).find("#out.dat,"), std::string::npos);

    // Only the first element spells out std::pair; the list's type is deduced from it and the
    // second is converted. Each format sent to standard output must equal the file written above.
    for (const auto& [option, file] : {std::pair{"--csv", "out.csv"}, {"--dat", "out.dat"}}) {
        r = convert({option, "-", "ab1.dmp"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, readText(path(file))) << option;
    }
}

// Each survey format says the declination in its own way; without it only Compass, whose
// header needs one, says 0.00.
TEST_F(VexoConvert, DeclinationInEachFormatsOwnWay) {
    writeBytes(path("ab1.dmp"), kWorkedExampleDmp);
    // The leading line break pins each expected text to the start of a line, and the space after
    // the Compass number pins its end. " +11 " shows that outer spaces and a plus sign are
    // accepted and not carried into the output.
    const struct {
        std::vector<std::string> declination;
        std::string svx, th, dat;
    } cases[] = {
        {{"--declination", "-2.5"},
         "\n*declination -2.5 degrees\n",
         "\n    declination -2.5 degrees\n",
         "\nDECLINATION: -2.50 "},
        {{"--declination", " +11 "},
         "\n*declination 11.0 degrees\n",
         "\n    declination 11.0 degrees\n",
         "\nDECLINATION: 11.00 "},
        {{}, "", "", "\nDECLINATION: 0.00 "},
    };
    for (const auto& c : cases) {
        // The same names are used in each round. The last case looks for the absence of a
        // declination, so it depends on the earlier files being replaced.
        std::vector<std::string> args = {"--svx", "out.svx", "--th", "out.th", "--dat", "out.dat"};
        args.insert(args.end(), c.declination.begin(), c.declination.end());
        args.push_back("ab1.dmp");
        const Outcome r = convert(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string svx = readText(path("out.svx")), th = readText(path("out.th"));
        // An empty expectation needs its own branch, since searching for an empty string succeeds
        // in any text.
        if (c.svx.empty()) {
            EXPECT_EQ(svx.find("declination"), std::string::npos);
            EXPECT_EQ(th.find("declination"), std::string::npos);
        } else {
            EXPECT_NE(svx.find(c.svx), std::string::npos) << svx;
            EXPECT_NE(th.find(c.th), std::string::npos) << th;
        }
        EXPECT_NE(readText(path("out.dat")).find(c.dat), std::string::npos) << c.dat;
    }
}

TEST_F(VexoConvert, OsReasonsForUnreadableInputAndUnwritableOutput) {
    Outcome r = convert({path("missing.dmp").string()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("No such file or directory"), std::string::npos) << r.err;

    writeBytes(path("ab1.dmp"), kWorkedExampleDmp);
    // A regular file standing where a directory is needed makes both of the following runs fail,
    // one for a file beneath it and one for the directory itself.
    writeBytes(path("plain"), "x");
    r = convert({"--json", (path("plain") / "out.json").string(), path("ab1.dmp").string()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("Not a directory"), std::string::npos) << r.err;

    r = convert({"--svg-dir", path("plain").string(), path("ab1.dmp").string()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("cannot"), std::string::npos) << r.err;
}

// Only files named on the command line are replaced: a .thconfig or .mak already beside the data
// file may be the user's own, and is kept, with a word on standard error, unless --force.
TEST_F(VexoConvert, ExistingCompanionFilesAreKeptUnlessForced) {
    writeBytes(path("ab1.dmp"), kWorkedExampleDmp);
    const struct {
        const char* option;
        const char* data;
        const char* companion;
    } cases[] = {{"--th", "cave.th", "cave.thconfig"}, {"--dat", "cave.dat", "cave.mak"}};
    for (const auto& c : cases) {
        writeBytes(path(c.data), "old data");
        writeBytes(path(c.companion), "the user's own");
        // Keeping the companion is not an error: the exit code stays 0 and the data file is still
        // replaced.
        Outcome r = convert({c.option, c.data, "ab1.dmp"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(readText(path(c.data)), "old data") << c.data;
        EXPECT_EQ(readText(path(c.companion)), "the user's own") << c.companion;
        EXPECT_NE(r.err.find(std::string("kept the existing ") + c.companion), std::string::npos)
            << r.err;

        // Starts from what the first run left, with both files present, so --force alone accounts
        // for the companion being replaced and for the missing notice.
        r = convert({"--force", c.option, c.data, "ab1.dmp"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(readText(path(c.companion)), "the user's own") << c.companion;
        EXPECT_EQ(r.err.find("kept the existing"), std::string::npos) << r.err;
    }
}

// An output that is the input, by its own name, a symbolic or hard link, or a companion or
// numbered file the option would write, is refused before anything is written.
TEST_F(VexoConvert, TheInputIsNeverAnOutput) {
    writeBytes(path("cave.thconfig"), kWorkedExampleDmp);
    fs::create_directory(path("thumbs"));
    writeBytes(path("thumbs/section-001.svg"), kWorkedExampleDmp);
    const struct {
        const char* input;
        std::vector<std::string> options;
    } cases[] = {
        {"in.dmp", {"--json", "in.dmp"}},
        {"in.dmp", {"--xlsx", "in.dmp"}},
        {"in.dmp", {"--svx", "link.svx"}},
        {"in.dmp", {"--csv", "hard.csv"}},
        {"in.dmp", {"--json", "out.json", "--dat", "./in.dmp"}},
        {"cave.thconfig", {"--th", "cave.th"}},
        {"thumbs/section-001.svg", {"--force", "--svg-dir", "thumbs"}},
    };
    writeBytes(path("in.dmp"), kWorkedExampleDmp);
    fs::create_symlink("in.dmp", path("link.svx"));
    fs::create_hard_link(path("in.dmp"), path("hard.csv"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options[1]);
        std::vector<std::string> args = c.options;
        args.push_back(c.input);
        const Outcome r = run(VEXO_CONVERT, args);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_NE(r.err.find("is the input; nothing written"), std::string::npos) << r.err;
        EXPECT_EQ(readText(path(c.input)), kWorkedExampleDmp);
        EXPECT_FALSE(fs::exists(path("out.json")));
        EXPECT_FALSE(fs::exists(path("cave.th")));
    }
}

// "--raw" checks that the bytes begin as a dump does, as the window's open does: swapped
// arguments or a text dump given as raw do not become an empty workbook over the dump.
TEST_F(VexoConvert, RawInputMustBeginLikeADump) {
    writeBytes(path("ab1.dmp"), kWorkedExampleDmp);
    ASSERT_EQ(convert({"--xlsx", path("old.xlsx").string(), path("ab1.dmp").string()}).exitCode, 0);
    const std::string workbook = readText(path("old.xlsx"));
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--raw", "--xlsx", "ab1.dmp", "old.xlsx"}, "does not begin with the version byte"},
        {{"--raw", "--json", "out.json", "ab1.dmp"}, "does not begin with the version byte"},
    };
    for (const auto& c : cases) {
        const Outcome r = run(VEXO_CONVERT, c.args);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_EQ(readText(path("ab1.dmp")), kWorkedExampleDmp);
    EXPECT_EQ(readText(path("old.xlsx")), workbook);
    EXPECT_FALSE(fs::exists(path("out.json")));
}

// Over 64 MiB is no dump: refused by its size before it is read, and a pipe stopped at the limit
// rather than read whole.
TEST_F(VexoConvert, InputsOverTheLimitAreRefusedBeforeTheyAreRead) {
    {
        std::ofstream huge(path("huge.dmp"), std::ios::binary);
        huge << "1;";
    }
    fs::resize_file(path("huge.dmp"), (64u << 20) + 1);
    const Outcome fromFile = convert({"--json", "out.json", path("huge.dmp").string()});
    const Outcome fromPipe = run(
        "/bin/sh", {"-c", "head -c 200000000 /dev/zero | \"$0\" --raw /dev/stdin", VEXO_CONVERT});
    for (const Outcome& r : {fromFile, fromPipe}) {
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_NE(r.err.find("larger than any instrument's memory"), std::string::npos) << r.err;
    }
    EXPECT_NE(fromFile.err.find("64.0 MiB"), std::string::npos) << fromFile.err;
    EXPECT_FALSE(fs::exists(path("out.json")));
}

// Thumbnails already in the folder may be the user's: kept and named unless --force.
TEST_F(VexoConvert, ExistingThumbnailsAreKeptUnlessForced) {
    const fs::path in = dmpFile(twoSections());
    ASSERT_EQ(convert({"--svg-dir", "thumbs", in.string()}).exitCode, 0);
    const std::string second = readText(path("thumbs/section-002.svg"));
    writeBytes(path("thumbs/section-001.svg"), "edited by hand");
    fs::remove(path("thumbs/section-002.svg"));
    Outcome r = convert({"--svg-dir", "thumbs", in.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("kept the existing thumbs/section-001.svg"), std::string::npos) << r.err;
    EXPECT_EQ(readText(path("thumbs/section-001.svg")), "edited by hand");
    EXPECT_EQ(readText(path("thumbs/section-002.svg")), second);

    r = convert({"--force", "--svg-dir", "thumbs", in.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("kept"), std::string::npos) << r.err;
    EXPECT_NE(readText(path("thumbs/section-001.svg")), "edited by hand");
}
