// A cave placed on the Earth, out to the survey tools: cavern computes the projected positions
// the cave gives its stations (read back with dump3d, within 1 cm), with the fix where PROJ's
// cs2cs puts it, and therion takes the files without a word and puts the fixed piece's stations
// there too.

#include "caveexport.h"
#include "caveplaces.h"
#include "cavetestsupport.h"
#include "compassexport.h"
#include "surveytoolsupport.h"
#include "text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <numbers>
#include <sstream>

namespace vexo::cave {
namespace {

using test::CaveTest;
using test::dumpOf;
using test::fromFile;
using test::mentionsTrouble;
using vexo::test::Outcome;
using vexo::test::readText;

// Surveyed in May 2024. GAL hangs on ENT's last station, where both gauges read 3 m; SMP is a
// piece of its own.
const test::TestSection kEnt{"ENT", 1, {{10.0, 20.0, 2.0, 3.0}, {25.0, 95.0, 3.0, 3.0}}};
const test::TestSection kGal{"GAL", 2, {{40.0, 180.0, 3.0, 4.0}, {30.0, 250.0, 4.0, 6.5}}};
const test::TestSection kSmp{"SMP", 3, {{12.0, 300.0, 1.0, 2.0}}};

std::string twoDecimals(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

struct Case {
    const char* what;
    Fix fix;
    int epsg;
    DeclinationChoice gal; // ENT's is the model's
};

class PlacedExport : public CaveTest {
protected:
    void write(const CaveContents& contents, const StoredPlaces& places) {
        for (const auto& [format, name] :
             {std::pair{CaveFormat::Survex, "cave.svx"}, std::pair{CaveFormat::Therion, "cave.th"},
              std::pair{CaveFormat::Compass, "cave.dat"}})
            for (const SurveyFile& f : caveFiles(format, path(name), contents, "cave", {}, places))
                std::ofstream(f.path, std::ios::binary) << f.content;
    }

    GridPoint cs2csGrid(int epsg, double latitude, double longitude) {
        std::ofstream(path("in.txt"))
            << std::setprecision(17) << latitude << " " << longitude << "\n";
        const Outcome r =
            run("cs2cs", {"-f", "%.6f", "EPSG:4326", "EPSG:" + std::to_string(epsg), "in.txt"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::istringstream fields(r.out);
        GridPoint g;
        fields >> g.easting >> g.northing;
        return g;
    }
};

TEST_F(PlacedExport, CavernPutsEveryStationWhereTheCaveDoes) {
    using Kind = DeclinationChoice::Kind;
    const Case cases[] = {
        {"latitude/longitude",
         {.station = "", .latitude = 47.5622, .longitude = 13.6493, .surface = 512.5},
         32633,
         {Kind::Degrees, 3.0}},
        // GAL's bearings taken from grid north, as cavern takes them without a declination.
        {"UTM south",
         {.station = "",
          .epsg = 32756,
          .easting = 334000.0,
          .northing = 6251000.0,
          .surface = 20.0},
         32756,
         {Kind::Unknown}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path("c.vxcave"));
        CaveFile cave = CaveFile::create(path("c.vxcave"));
        cave.add({fromFile(dumpOf({kEnt, kGal, kSmp}))});
        cave.tie("ENT.end", "GAL.0");
        fixStation(cave, "ENT.1", c.fix);
        setDeclination(cave, "GAL", c.gal);
        const CaveContents contents = cave.contents();
        const StoredPlaces places = storedPlaces(cave, contents);
        const CaveMap map = mapCave(contents, places);
        ASSERT_EQ(map.places.epsg, c.epsg);
        ASSERT_TRUE(map.declinations[0].degrees);
        ASSERT_EQ(map.places.fixedCount(), 1u);
        write(contents, places);

        const auto survex = test::cavern(m_dir, "cave.svx");
        EXPECT_EQ(survex.coordinateSystem, "EPSG:" + std::to_string(c.epsg));
        const auto compass = test::cavernStations(m_dir, "cave.mak");
        const Outcome therion = run("therion", {"cave.thconfig"});
        const std::string log = therion.out + therion.err + readText(path("therion.log"));
        EXPECT_EQ(therion.exitCode, 0) << log;
        EXPECT_FALSE(mentionsTrouble(log)) << log;
        // Therion's own model of the same file, in the same system, as cavern reads it.
        std::ofstream(path("model.thconfig"))
            << "source \"cave.th\"\ncs EPSG:" << c.epsg << "\nexport model -fmt survex -o "
            << "model.3d\n";
        ASSERT_EQ(run("therion", {"model.thconfig"}).exitCode, 0);
        const auto therionModel = test::readThreeD(m_dir, "model.3d");

        // The fix itself where the user put it: given, or PROJ's own tool's grid point.
        const GridPoint fixed = c.fix.epsg ? GridPoint{c.fix.easting, c.fix.northing}
                                           : cs2csGrid(c.epsg, c.fix.latitude, c.fix.longitude);
        EXPECT_NEAR(survex.stations.at("ENT.1").east, fixed.easting, 0.006);
        EXPECT_NEAR(survex.stations.at("ENT.1").north, fixed.northing, 0.006);
        EXPECT_NEAR(-survex.stations.at("ENT.1").depth, c.fix.surface - 3.0, 0.006);

        const auto prefixes = compassNames(caveCentrelines(contents));
        const Georeference& place = *map.places.of(0);
        std::size_t inCompass = 0;
        const std::size_t smpFirst = static_cast<std::size_t>(
            std::find(map.network.stations.begin(), map.network.stations.end(), "SMP.0") -
            map.network.stations.begin());
        for (std::size_t i = 0; i < map.network.stations.size(); ++i) {
            const std::string& name = map.network.stations[i];
            const Position& at = map.layout.positions[i];
            // SMP is not fixed: its own frame is held from where the cave's puts its station 0
            // beside ENT's fix, unturned.
            GridPoint g = place.grid(at);
            if (name.starts_with("SMP.")) {
                const Position& smp0 = map.layout.positions[smpFirst];
                g = place.grid(smp0);
                g.easting += at.east - smp0.east;
                g.northing += at.north - smp0.north;
            }
            const auto found = survex.stations.find(name);
            ASSERT_NE(found, survex.stations.end()) << name;
            EXPECT_NEAR(found->second.east, g.easting, 0.01) << name;
            EXPECT_NEAR(found->second.north, g.northing, 0.01) << name;
            EXPECT_NEAR(-found->second.depth, place.altitude(at), 0.01) << name;
            if (!name.starts_with("SMP.")) {
                const auto& t = therionModel.stations.at("cave." + name);
                EXPECT_NEAR(t.east, g.easting, 0.01) << name;
                EXPECT_NEAR(t.north, g.northing, 0.01) << name;
            }

            const std::string survey = name.substr(0, name.find('.'));
            const std::size_t s = survey == "ENT" ? 0 : survey == "GAL" ? 1 : 2;
            const auto k = std::stoul(name.substr(name.find('.') + 1));
            if (const auto cp = compass.find(compassStation(prefixes[s], k)); cp != compass.end()) {
                EXPECT_NEAR(cp->second.east, g.easting, 0.01) << name;
                EXPECT_NEAR(cp->second.north, g.northing, 0.01) << name;
                ++inCompass;
            }
        }
        EXPECT_EQ(inCompass, map.network.stations.size() - 1) << "GAL.0 goes by ENT.3's name";
    }
}

TEST_F(PlacedExport, EachSurveysDeclinationIsWrittenToGridNorthWithBothValuesSaid) {
    CaveFile cave = CaveFile::create(path("c.vxcave"));
    cave.add({fromFile(dumpOf({kEnt, kGal, kSmp}))});
    cave.tie("ENT.end", "GAL.0");
    // East of zone 33's central meridian: grid north lies east of true north.
    fixStation(cave, "ENT.0", {.station = "", .latitude = 47.5, .longitude = 17.5, .surface = 0.0});
    setDeclination(cave, "GAL", {DeclinationChoice::Kind::Degrees, 3.0});
    setDeclination(cave, "SMP", {DeclinationChoice::Kind::Unknown});
    const CaveContents contents = cave.contents();
    const StoredPlaces places = storedPlaces(cave, contents);
    const CaveMap map = mapCave(contents, places);
    write(contents, places);
    const double convergence = map.places.of(0)->convergence();
    ASSERT_NEAR(convergence, 2.5 * std::sin(47.5 * std::numbers::pi / 180.0), 0.01);

    const std::string svx = readText(path("cave.svx"));
    EXPECT_NE(svx.find("*cs out EPSG:32633\n"), std::string::npos);
    EXPECT_NE(svx.find("*declination " + formatNumber(3.0 - convergence) +
                       " degrees ; magnetic declination 3.00° (set by hand) less grid "
                       "convergence 1.84° (EPSG:32633)\n"),
              std::string::npos)
        << svx;
    const double model = map.declinations[0].degrees.value();
    EXPECT_NE(svx.find("*declination " + formatNumber(model - convergence) + " degrees ; "),
              std::string::npos);
    EXPECT_NE(svx.find("; declination unknown (set by hand)\n"), std::string::npos);

    const std::string th = readText(path("cave.th"));
    EXPECT_NE(th.find("    declination 3.0 degrees # magnetic declination (set by hand); therion "
                      "turns it to grid north\n"),
              std::string::npos)
        << th;
    EXPECT_NE(th.find("    cs EPSG:32633\n"), std::string::npos);
    EXPECT_NE(readText(path("cave.thconfig")).find("cs EPSG:32633\n"), std::string::npos);

    const std::string dat = readText(path("cave.dat"));
    EXPECT_NE(dat.find("DECLINATION: " + twoDecimals(3.0 - convergence)), std::string::npos) << dat;
    const std::string mak = readText(path("cave.mak"));
    EXPECT_NE(mak.find("&WGS 1984;\r\n$33;\r\n"), std::string::npos) << mak;
}

} // namespace
} // namespace vexo::cave
