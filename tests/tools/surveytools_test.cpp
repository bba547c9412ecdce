// vexo-convert's Survex, Therion and Compass files processed by the real survey tools: cavern
// and therion must take them without a warning, and the stations they compute must stand where
// the app's plan view puts them, turned by the declination. A leg whose depth change exceeds
// its length goes vertical, at the gauge's depth, in every tool alike; any section name gives
// names every tool accepts.

#include "centreline.h"
#include "clock.h"
#include "compassexport.h"
#include "decoder.h"
#include "dmpfile.h"
#include "dumpbuilder.h"
#include "mapsurvey.h"
#include "process.h"
#include "surveyexport.h"
#include "surveymemory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

using namespace vexo;
using vexo::test::linesOf;
using vexo::test::Outcome;
using vexo::test::readText;
using vexo::testing::DumpBuilder;
namespace fs = std::filesystem;

namespace {

struct Position {
    double east;
    double north;
    double z;
};

// cavern keeps positions to the centimetre; the survey is scaled up by this factor so the
// comparison sees tenths of a millimetre.
constexpr double kScale = 100.0;

bool mentionsTrouble(const std::string& text) {
    static const std::regex trouble("warning|error", std::regex::icase);
    return std::regex_search(text, trouble);
}

// Numbers (from 1) of the lines that carry the note on a leg whose length was raised.
std::vector<int> raisedLines(const std::string& text) {
    std::vector<int> numbers;
    const auto lines = linesOf(text);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(": written vertical") != std::string::npos)
            numbers.push_back(static_cast<int>(i + 1));
    return numbers;
}

using StationName = std::function<std::string(std::size_t section, std::size_t station)>;

class SurveyTools : public vexo::test::ProcessTest {
protected:
    // Writes the dump as a .dmp file, converts it to every survey format, and decodes it as the
    // app would.
    SectionList convert(const std::vector<std::uint8_t>& dump,
                        const std::vector<std::string>& extra = {}) {
        std::ofstream(m_dir / "in.dmp", std::ios::binary) << toDmpText(dump);
        // Each survey of a test is written over the one before it, companions included.
        std::vector<std::string> args = {"--force", "--svx",    "cave.svx", "--th",       "cave.th",
                                         "--csv",   "cave.csv", "--dat",    "compass.dat"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back("in.dmp");
        m_convert = run(VEXO_CONVERT, args);
        EXPECT_EQ(m_convert.exitCode, 0) << m_convert.err;
        SectionList list;
        const SystemClock clock;
        EXPECT_FALSE(analyzeTransferBuffer(dump, list, clock));
        return list;
    }

    // Station positions from cavern's .3d of `svx`, by "survey.station".
    std::map<std::string, Position> stations(const std::string& svx) {
        const std::string threeD = fs::path(svx).replace_extension(".3d").string();
        const Outcome dump = run("dump3d", {threeD});
        EXPECT_EQ(dump.exitCode, 0) << dump.err;
        std::map<std::string, Position> positions;
        for (const auto& [name, xyz] : vexo::test::dump3dNodes(dump.out))
            positions[name] = {xyz[0], xyz[1], xyz[2]};
        return positions;
    }

    // cavern's positions of the survey scaled by kScale, brought back to metres. The fixed
    // first station is not scaled, so only the offsets from it are.
    std::map<std::string, Position> preciseStations(const std::string& scaledInput) {
        const Outcome cavern = run("cavern", {scaledInput});
        EXPECT_EQ(cavern.exitCode, 0) << cavern.out << cavern.err;
        auto positions = stations(scaledInput);
        std::map<std::string, Position> fixed;
        for (const auto& [name, p] : positions)
            if (name.ends_with(".0"))
                fixed[name.substr(0, name.size() - 2)] = p;
        for (auto& [name, p] : positions) {
            const Position& origin = fixed[name.substr(0, name.rfind('.'))];
            p = {origin.east + (p.east - origin.east) / kScale,
                 origin.north + (p.north - origin.north) / kScale,
                 origin.z + (p.z - origin.z) / kScale};
        }
        return positions;
    }

    std::map<std::string, Position> preciseSurvexStations() {
        std::string scaled = readText(m_dir / "cave.svx");
        const std::string units = "*units tape depth metres";
        for (std::size_t at; (at = scaled.find(units)) != std::string::npos;)
            scaled.replace(at, units.size(), "*units tape depth 100 metres");
        std::ofstream(m_dir / "scaled.svx") << scaled;
        return preciseStations("scaled.svx");
    }

    // The Compass legs with their lengths, as written, multiplied by kScale; the project
    // beside them fixes the same stations.
    std::map<std::string, Position> preciseCompassStations() {
        static const std::regex leg(R"(^(\S+ \S+ )(\S+)( .*)$)");
        std::string scaled;
        bool inLegs = false;
        for (std::string line : linesOf(readText(m_dir / "compass.dat"))) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            std::smatch m;
            if (inLegs && std::regex_match(line, m, leg)) {
                char length[32];
                std::snprintf(length, sizeof length, "%.2f", std::stod(m[2]) * kScale);
                line = m[1].str() + length + m[3].str();
            }
            inLegs = (inLegs || line.starts_with("FROM TO")) && !line.starts_with("\f");
            scaled += line + "\r\n";
        }
        std::ofstream(m_dir / "compass.dat", std::ios::binary) << scaled;
        return preciseStations("compass.mak");
    }

    // therion's positions (to the centimetre, from its database export), by "survey.station".
    std::map<std::string, Position> therionStations() {
        std::ofstream(m_dir / "positions.thconfig")
            << "source \"cave.th\"\nexport database -o \"cave.sql\"\n";
        const Outcome therion = run("therion", {"positions.thconfig"});
        EXPECT_EQ(therion.exitCode, 0) << therion.out << therion.err;
        static const std::regex survey(R"(insert into SURVEY values \((\d+), \d+, '([^']*)')");
        static const std::regex station(
            R"(insert into STATION values \(\d+, '([^']*)', (\d+), (\S+), (\S+), (\S+)\);)");
        std::map<std::string, std::string> surveys;
        std::map<std::string, Position> positions;
        for (const auto& line : linesOf(readText(m_dir / "cave.sql"))) {
            std::smatch m;
            if (std::regex_search(line, m, survey))
                surveys[m[1]] = m[2];
            else if (std::regex_search(line, m, station))
                positions[surveys[m[2]] + "." + m[1].str()] = {std::stod(m[3]), std::stod(m[4]),
                                                               std::stod(m[5])};
        }
        return positions;
    }

    // Every station must stand where the sections put it, within `tolerance` metres: along the
    // plan view (east is its -x, north its y) turned by the declination, straight down or up
    // on a vertical leg, and z minus the depth the gauge measured. Where the plan view has a
    // position at all, it is the same.
    void expectStationsWhereTheSectionsPutThem(const SectionList& list,
                                               const std::map<std::string, Position>& positions,
                                               const StationName& stationName, double tolerance,
                                               double declination = 0.0) {
        const double turn = declination * 3.141592653589793 / 180.0;
        std::size_t compared = 0;
        for (std::size_t s = 0; s < list.sections.size(); ++s) {
            const Section& section = list.sections[s];
            if (section.shots.empty())
                continue;
            MapSurvey plan;
            plan.buildMap(section);
            double x = 0.0, y = 0.0;
            double z = -section.shots.front().depthIn;
            for (std::size_t k = 0; k <= section.shots.size(); ++k) {
                if (k > 0) {
                    const Shot& shot = section.shots[k - 1];
                    const Leg leg = legOf(k - 1, shot);
                    const double dz = shot.depthOut - shot.depthIn;
                    const double h = leg.vertical ? 0.0 : std::sqrt(leg.tape * leg.tape - dz * dz);
                    const double angle =
                        static_cast<double>(shot.headingOut) / 3600.0 * 2.0 * 3.141592653589793;
                    x += h * std::sin(-angle);
                    y += h * std::cos(angle);
                    z -= dz;
                }
                if (!std::isnan(plan.points[k].x)) {
                    EXPECT_NEAR(x, plan.points[k].x, 1e-6) << k;
                    EXPECT_NEAR(y, plan.points[k].y, 1e-6) << k;
                }
                const std::string name = stationName(s, k);
                const auto found = positions.find(name);
                ASSERT_NE(found, positions.end()) << name;
                const Position& p = found->second;
                const double east = -x, north = y;
                EXPECT_NEAR(p.east, east * std::cos(turn) + north * std::sin(turn), tolerance)
                    << name;
                EXPECT_NEAR(p.north, north * std::cos(turn) - east * std::sin(turn), tolerance)
                    << name;
                EXPECT_NEAR(p.z, z, tolerance) << name;
                ++compared;
            }
        }
        EXPECT_GT(compared, 0u);
    }

    void expectCavernAccepts(const std::string& input) {
        const Outcome cavern = run("cavern", {input});
        EXPECT_EQ(cavern.exitCode, 0) << cavern.out << cavern.err;
        EXPECT_FALSE(mentionsTrouble(cavern.out + cavern.err)) << cavern.out << cavern.err;
    }

    Outcome runTherion() {
        Outcome therion = run("therion", {"cave.thconfig"});
        therion.out += readText(m_dir / "therion.log");
        return therion;
    }

    void expectTherionAccepts() {
        const Outcome therion = runTherion();
        EXPECT_EQ(therion.exitCode, 0) << therion.out << therion.err;
        EXPECT_FALSE(mentionsTrouble(therion.out + therion.err)) << therion.out << therion.err;
        EXPECT_TRUE(fs::exists(m_dir / "cave.lox"));
    }

    // Every format taken without a word by the tools, and every station where the sections
    // put it: cavern on Survex to 1 mm, therion and cavern on Compass (two decimals of feet and
    // degrees) to 1 cm.
    void expectAcceptedAndMatching(const std::vector<std::uint8_t>& dump,
                                   std::optional<double> declination = std::nullopt) {
        std::vector<std::string> extra;
        if (declination)
            extra = {"--declination", std::to_string(*declination)};
        const SectionList list = convert(dump, extra);
        ASSERT_FALSE(list.sections.empty());
        expectCavernAccepts("cave.svx");
        expectCavernAccepts("compass.mak");
        expectTherionAccepts();
        const auto centrelines = buildCentrelines(list);
        const auto compass = compassNames(centrelines);
        const StationName survex = [&](std::size_t s, std::size_t k) {
            return centrelines[s].surveyName + "." + std::to_string(k);
        };
        const StationName compassStations = [&](std::size_t s, std::size_t k) {
            return compassStation(compass[s], k);
        };
        const double turn = declination.value_or(0.0);
        expectStationsWhereTheSectionsPutThem(list, preciseSurvexStations(), survex, 0.001, turn);
        expectStationsWhereTheSectionsPutThem(list, therionStations(), survex, 0.01, turn);
        expectStationsWhereTheSectionsPutThem(list, preciseCompassStations(), compassStations, 0.01,
                                              turn);
    }

    Outcome m_convert;
};

std::vector<std::uint8_t> fileBytes(const fs::path& dmp) {
    return std::get<std::vector<std::uint8_t>>(readDmpText(readText(dmp)));
}

} // namespace

TEST_F(SurveyTools, SampleDumpIsAcceptedAndMatchesThePlanView) {
    expectAcceptedAndMatching(fileBytes(VEXO_SAMPLE_DUMP));
    EXPECT_EQ(m_convert.err, "");
}

// The survey the demo's instrument serves, and a larger one.
TEST_F(SurveyTools, SimulatorSurveyIsAcceptedAndMatchesThePlanView) {
    SurveyMemoryOptions demo;
    demo.sections = 12;
    demo.maxShots = 120;
    SurveyMemoryOptions larger;
    larger.seed = 7;
    larger.sections = 40;
    for (const SurveyMemoryOptions& options : {demo, larger}) {
        SCOPED_TRACE(options.seed);
        expectAcceptedAndMatching(encodeDump(generateSurveyMemory(options)));
    }
}

// cavern's, therion's and Compass's stations are the plan's turned by the declination.
TEST_F(SurveyTools, DeclinationTurnsThePlan) {
    SurveyMemoryOptions options;
    options.sections = 4;
    options.maxShots = 60;
    for (const double declination : {7.125, -13.5}) {
        SCOPED_TRACE(declination);
        expectAcceptedAndMatching(encodeDump(generateSurveyMemory(options)), declination);
    }
}

// Names that are no survey names, repeated names, every heading quarter, negative headings and
// lengths, depths above the surface, both dump versions.
TEST_F(SurveyTools, AwkwardSectionsAreAcceptedAndMatchThePlanView) {
    const auto dump =
        DumpBuilder()
            .header(3, 23, 3, 5, 14, 0, "A B", 1)
            .record({.headingOut = 0,
                     .lengthCm = 1000,
                     .depthInCm = 150,
                     .depthOutCm = 750,
                     .hr = 14,
                     .min = 2})
            .record({.headingOut = 900, .lengthCm = 500, .depthInCm = 750, .depthOutCm = 750})
            .record({.headingOut = 1800, .lengthCm = -733, .depthInCm = 750, .depthOutCm = 400})
            .record({.headingOut = -900, .lengthCm = 1234, .depthInCm = 400, .depthOutCm = -120})
            .record(
                {.headingOut = 32767, .lengthCm = 32767, .depthInCm = -120, .depthOutCm = 30000})
            .eoc()
            .header(2, 24, 1, 9, 16, 0, {"\0b/", 3}, 0)
            .record(
                {.kind = 0, .headingOut = 3599, .lengthCm = 1, .depthInCm = 20, .depthOutCm = 20})
            .record({.kind = 1,
                     .headingOut = -32768,
                     .lengthCm = -32768,
                     .depthInCm = 20,
                     .depthOutCm = -30000})
            .eoc()
            .header(2, 24, 1, 9, 17, 0, "a b", 0)
            .record({.headingOut = 450, .lengthCm = 300, .depthInCm = 0, .depthOutCm = 300})
            .eoc()
            .data();
    expectAcceptedAndMatching(dump);
    // The last section's leg is exactly as long as its depth change: vertical, not raised.
    EXPECT_EQ(m_convert.err, "");
}

// A depth change larger than the length (gauge noise on a near-vertical shot) and one exactly
// as long, in decimals cavern reads a hair apart: each leg goes straight down or up to the
// gauge's depth in cavern, therion and Compass alike, without a warning, and vexo-convert
// counts the raised ones.
TEST_F(SurveyTools, DepthGaugeLegsAreVerticalInEveryTool) {
    const auto dump =
        DumpBuilder()
            .header(3, 23, 3, 5, 14, 0, "NAN", 0)
            .record({.headingOut = 900, .lengthCm = 500, .depthInCm = 100, .depthOutCm = 300})
            .record({.headingOut = 0, .lengthCm = 100, .depthInCm = 300, .depthOutCm = 600})
            .record({.headingOut = 0, .lengthCm = 400, .depthInCm = 600, .depthOutCm = 600})
            .record({.headingOut = 0, .lengthCm = 0, .depthInCm = 600, .depthOutCm = 650})
            .record({.headingOut = 450, .lengthCm = 12911, .depthInCm = 2775, .depthOutCm = 15686})
            .record({.headingOut = 2700, .lengthCm = -233, .depthInCm = 15686, .depthOutCm = 15386})
            .record({.headingOut = 1800, .lengthCm = 300, .depthInCm = 15386, .depthOutCm = 15386})
            .eoc()
            .data();
    expectAcceptedAndMatching(dump);
    EXPECT_EQ(m_convert.err,
              "vexo-convert: 3 legs shorter than their depth change were written vertical\n");
    // Each raised leg keeps its length as sent in a note, in every format.
    for (const char* file : {"cave.svx", "cave.th", "cave.csv", "compass.dat"})
        EXPECT_EQ(raisedLines(readText(m_dir / file)).size(), 3u) << file;
}

// Section names of every kind a dump can hold (empty, all NUL, control bytes, punctuation,
// repeated, differing only in letter case, a name the counter would collide with; names
// beyond ASCII and longer ones are the core tests' part) give survey and station names
// that cavern and therion take without a word and that fit Compass: at most 12 printable ASCII
// characters, no spaces, none repeated in the file ignoring case.
TEST_F(SurveyTools, AnySectionNamesGiveNamesEveryToolAccepts) {
    const std::string names[] = {
        std::string("\0\0\0", 3),
        std::string("\0\0\0", 3),
        "",
        "\x01\x1F\x7F",
        "a.b",
        "%&'",
        "A B",
        "a b",
        "ab",
        "AB",
        "aB",
        "ab_",
        "--x",
        "a\"",
        "*1;",
        "\\\\#",
    };
    DumpBuilder builder;
    for (std::size_t i = 0; i < std::size(names); ++i) {
        std::string name = names[i];
        name.resize(3, '\0');
        builder.header(3, 24, 1, 9, 10, static_cast<std::uint8_t>(i), name, 0);
        // A few sections long enough for three-digit station numbers.
        const int shots = i % 5 == 0 ? 120 : 3;
        for (int k = 0; k < shots; ++k)
            builder.record({.headingOut = static_cast<std::int16_t>(k * 370 % 3600),
                            .lengthCm = 250,
                            .depthInCm = static_cast<std::int16_t>(100 + k * 10),
                            .depthOutCm = static_cast<std::int16_t>(110 + k * 10)});
        builder.eoc();
    }
    expectAcceptedAndMatching(builder.data());
    EXPECT_EQ(m_convert.err, "");

    std::set<std::string> surveys, stations;
    const auto lower = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    const auto fitsCompass = [](const std::string& name) {
        return !name.empty() && name.size() <= 12 &&
               std::all_of(name.begin(), name.end(), [](char c) { return c > ' ' && c < 0x7F; });
    };
    bool inLegs = false;
    for (std::string line : linesOf(readText(m_dir / "compass.dat"))) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.starts_with("SURVEY NAME: ")) {
            const std::string survey = line.substr(13);
            EXPECT_TRUE(fitsCompass(survey)) << survey;
            EXPECT_TRUE(surveys.insert(lower(survey)).second) << survey;
        } else if (line.starts_with("FROM TO")) {
            inLegs = true;
        } else if (line.starts_with("\f")) {
            inLegs = false;
        } else if (inLegs && !line.empty()) {
            std::istringstream in(line);
            std::string from, to;
            in >> from >> to;
            EXPECT_TRUE(fitsCompass(from) && fitsCompass(to)) << line;
            stations.insert(lower(from));
            stations.insert(lower(to));
        }
    }
    EXPECT_EQ(surveys.size(), std::size(names));
    // Three stations per short section plus the long ones': none shared between sections.
    std::size_t expectedStations = 0;
    for (std::size_t i = 0; i < std::size(names); ++i)
        expectedStations += (i % 5 == 0 ? 120 : 3) + 2;
    EXPECT_EQ(stations.size(), expectedStations);

    // Where the survey name had to differ from the section's own, the title keeps the latter.
    EXPECT_NE(readText(m_dir / "cave.th").find("survey A_B_2 -title \"A B\""), std::string::npos);
    EXPECT_NE(readText(m_dir / "cave.svx").find("*title \"A B\""), std::string::npos);
}

// What the window adds from the instrument, however odd its name, is taken by both tools.
TEST_F(SurveyTools, InstrumentNamedByTheWindowIsAccepted) {
    const auto dump = DumpBuilder()
                          .header(3, 24, 1, 9, 10, 0, "S 1", 0)
                          .record({.headingOut = 900, .lengthCm = 250, .depthOutCm = 100})
                          .eoc()
                          .data();
    SectionList list;
    ASSERT_FALSE(analyzeTransferBuffer(dump, list, SystemClock()));
    const auto centrelines = buildCentrelines(list);
    const SurveyMetadata metadata{-1.5, "Vexo \"07\"\n\\ #;", "E6614C311B4A7D29"};
    std::ofstream(m_dir / "cave.svx") << toSvx(centrelines, metadata);
    std::ofstream(m_dir / "cave.th") << toTherion(centrelines, metadata);
    std::ofstream(m_dir / "cave.thconfig") << toThconfig("cave.th", "cave.lox");
    expectCavernAccepts("cave.svx");
    expectTherionAccepts();
    EXPECT_NE(readText(m_dir / "cave.th").find("instrument length compass depth"),
              std::string::npos);
}

TEST_F(SurveyTools, CsvHasARowPerShotAndTheThconfigIsBesideTheData) {
    const SectionList list = convert(fileBytes(VEXO_SAMPLE_DUMP));
    std::size_t shots = 0;
    for (const Section& s : list.sections)
        shots += s.shots.size();
    EXPECT_EQ(linesOf(readText(m_dir / "cave.csv")).size(), shots + 1);
    EXPECT_NE(readText(m_dir / "cave.thconfig").find("source \"cave.th\""), std::string::npos);
}
