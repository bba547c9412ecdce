// vexo-convert's Survex, Therion and Compass files processed by the real survey tools: cavern
// and therion must take them without a warning, and the stations cavern computes must stand
// where the app's plan view puts them. Legs the plan view cannot place must be exported and
// flagged.

#include "centreline.h"
#include "clock.h"
#include "decoder.h"
#include "dmpfile.h"
#include "dumpbuilder.h"
#include "mapsurvey.h"
#include "process.h"
#include "surveymemory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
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

// Numbers (from 1) of the lines that carry the note on a leg without a plan position.
std::vector<int> flaggedLines(const std::string& text) {
    std::vector<int> numbers;
    const auto lines = linesOf(text);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find("no plan position") != std::string::npos)
            numbers.push_back(static_cast<int>(i + 1));
    return numbers;
}

class SurveyTools : public vexo::test::ProcessTest {
protected:
    // Writes the dump as a .dmp file, converts it, and decodes it as the app would.
    SectionList convert(const std::vector<std::uint8_t>& dump) {
        std::ofstream(m_dir / "in.dmp", std::ios::binary) << toDmpText(dump);
        // Each survey of a test is written over the one before it, companions included.
        m_convert = run(VEXO_CONVERT, {"--force", "--svx", "cave.svx", "--th", "cave.th", "--csv",
                                       "cave.csv", "--dat", "compass.dat", "in.dmp"});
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
        static const std::regex node(R"(^NODE (\S+) (\S+) (\S+) \[([^\]]+)\])");
        for (const auto& line : linesOf(dump.out)) {
            std::smatch m;
            if (std::regex_search(line, m, node))
                positions[m[4]] = {std::stod(m[1]), std::stod(m[2]), std::stod(m[3])};
        }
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

    // Every station the plan view places must be where cavern puts it, within `tolerance`
    // metres: east is the plan's -x, north its y, and z minus the depth.
    void expectPositionsMatchPlanView(const SectionList& list,
                                      const std::map<std::string, Position>& positions,
                                      double tolerance) {
        const auto centrelines = buildCentrelines(list);
        std::size_t compared = 0;
        for (std::size_t s = 0; s < list.sections.size(); ++s) {
            const Section& section = list.sections[s];
            MapSurvey plan;
            plan.buildMap(section);
            double z = -section.shots.front().depthIn;
            for (std::size_t k = 0; k < plan.points.size(); ++k) {
                if (k > 0)
                    z -= section.shots[k - 1].depthOut - section.shots[k - 1].depthIn;
                if (std::isnan(plan.points[k].x))
                    break;
                const std::string station = centrelines[s].surveyName + "." + std::to_string(k);
                const auto found = positions.find(station);
                ASSERT_NE(found, positions.end()) << station;
                const Position& p = found->second;
                EXPECT_NEAR(p.east, -plan.points[k].x, tolerance) << station;
                EXPECT_NEAR(p.north, plan.points[k].y, tolerance) << station;
                EXPECT_NEAR(p.z, z, tolerance) << station;
                // Where the readings chain, z is minus the depth the instrument measured.
                if (k > 0 && k < section.shots.size() &&
                    section.shots[k].depthIn == section.shots[k - 1].depthOut) {
                    EXPECT_NEAR(p.z, -section.shots[k].depthIn, tolerance) << station;
                }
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

    void expectAcceptedAndMatching(const std::vector<std::uint8_t>& dump) {
        const SectionList list = convert(dump);
        ASSERT_FALSE(list.sections.empty());
        EXPECT_EQ(m_convert.err, "");
        expectCavernAccepts("cave.svx");
        expectCavernAccepts("compass.mak");
        expectTherionAccepts();
        expectPositionsMatchPlanView(list, preciseSurvexStations(), 0.001);
        // Compass keeps two decimals of feet and degrees.
        expectPositionsMatchPlanView(list, preciseCompassStations(), 0.01);
    }

    Outcome m_convert;
};

std::vector<std::uint8_t> fileBytes(const fs::path& dmp) {
    return std::get<std::vector<std::uint8_t>>(readDmpText(readText(dmp)));
}

} // namespace

TEST_F(SurveyTools, SampleDumpIsAcceptedAndMatchesThePlanView) {
    expectAcceptedAndMatching(fileBytes(VEXO_SAMPLE_DUMP));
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
}

// A depth change larger than the length leaves the plan view without a position from that leg
// on. The leg is still exported; vexo-convert names it, cavern warns at it and therion stops
// on it.
TEST_F(SurveyTools, LegsWithoutPlanPositionAreExportedAndTheToolsVerdictIsReported) {
    const auto dump =
        DumpBuilder()
            .header(3, 23, 3, 5, 14, 0, "NAN", 0)
            .record({.headingOut = 900, .lengthCm = 500, .depthInCm = 100, .depthOutCm = 300})
            .record({.headingOut = 0, .lengthCm = 100, .depthInCm = 300, .depthOutCm = 600})
            .record({.headingOut = 0, .lengthCm = 400, .depthInCm = 600, .depthOutCm = 600})
            .record({.headingOut = 0, .lengthCm = 0, .depthInCm = 600, .depthOutCm = 650})
            .eoc()
            .data();
    const SectionList list = convert(dump);
    EXPECT_EQ(m_convert.err,
              "vexo-convert: survey NAN, leg 1-2: depth change 3.0 m exceeds the length 1.0 m; "
              "cavern warns about this leg and therion refuses it; the Compass data has it "
              "vertical, as long as the depth change\n"
              "vexo-convert: survey NAN, leg 3-4: depth change 0.5 m exceeds the length 0.0 m; "
              "cavern warns about this leg and therion refuses it; the Compass data has it "
              "vertical, as long as the depth change\n");

    const std::string svx = readText(m_dir / "cave.svx");
    const std::vector<int> svxLines = flaggedLines(svx);
    ASSERT_EQ(svxLines.size(), 2u);
    const Outcome cavern = run("cavern", {"cave.svx"});
    EXPECT_EQ(cavern.exitCode, 0) << cavern.out << cavern.err;
    const std::string cavernSaid = cavern.out + cavern.err;
    for (const int line : svxLines)
        EXPECT_NE(cavernSaid.find("cave.svx:" + std::to_string(line) +
                                  ": warning: Tape reading is less than change in depth"),
                  std::string::npos)
            << cavernSaid;
    EXPECT_NE(cavernSaid.find("There were 2 warning(s)."), std::string::npos) << cavernSaid;

    const std::vector<int> thLines = flaggedLines(readText(m_dir / "cave.th"));
    ASSERT_EQ(thLines.size(), 2u);
    const Outcome therion = runTherion();
    EXPECT_NE(therion.exitCode, 0);
    EXPECT_NE((therion.out + therion.err)
                  .find("cave.th [" + std::to_string(thLines[0]) +
                        "] -- length reading is less than change in depth"),
              std::string::npos)
        << therion.out << therion.err;

    // Compass has no depth readings: such a leg goes vertical, its comment keeps the length, and
    // cavern takes the file as it is.
    EXPECT_EQ(flaggedLines(readText(m_dir / "compass.dat")).size(), 2u);
    expectCavernAccepts("compass.mak");

    // The stations before the first such leg still match.
    expectPositionsMatchPlanView(list, preciseSurvexStations(), 0.001);
    expectPositionsMatchPlanView(list, preciseCompassStations(), 0.01);
}

TEST_F(SurveyTools, CsvHasARowPerShotAndTheThconfigIsBesideTheData) {
    const SectionList list = convert(fileBytes(VEXO_SAMPLE_DUMP));
    std::size_t shots = 0;
    for (const Section& s : list.sections)
        shots += s.shots.size();
    EXPECT_EQ(linesOf(readText(m_dir / "cave.csv")).size(), shots + 1);
    EXPECT_NE(readText(m_dir / "cave.thconfig").find("source \"cave.th\""), std::string::npos);
}
