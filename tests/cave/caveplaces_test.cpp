#include "caveplaces.h"

#include "caveexport.h"
#include "cavetestsupport.h"
#include "magneticmodel.h"
#include "text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vexo::cave {
namespace {

using test::CaveTest;
using test::dumpOf;
using test::fromFile;

// Surveyed in May 2024: WMM2020's span.
const test::TestSection kEnt{"ENT", 1, {{10.0, 0.0, 2.0, 3.0}, {5.0, 90.0, 3.0, 3.0}}};
const test::TestSection kGal{"GAL", 2, {{4.0, 180.0, 3.0, 4.0}}};

Fix latLon(double latitude, double longitude, double surface = 0.0) {
    return {.station = "", .latitude = latitude, .longitude = longitude, .surface = surface};
}

std::vector<std::string> fixedStations(const CaveFile& cave) {
    std::vector<std::string> names;
    for (const Fix& f : storedPlaces(cave, cave.contents()).fixes)
        names.push_back(f.station);
    return names;
}

class CavePlaces : public CaveTest {
protected:
    CaveFile twoSurveys() {
        CaveFile cave = CaveFile::create(path("c.vxcave"));
        cave.add({fromFile(dumpOf({kEnt, kGal}))});
        return cave;
    }
};

TEST_F(CavePlaces, AFixIsKeptInTheFileAndUndoneAndRedoneLikeAnyChange) {
    {
        CaveFile cave = twoSurveys();
        EXPECT_EQ(fixStation(cave, "ent.end", latLon(47.5622, 13.6493, 512.5)),
                  "ENT.3 fixed at 47.5622000 N, 13.6493000 E, surface 512.50 m");
        EXPECT_EQ(cave.undoLabel(), "fix ENT.3");
        const Fix grid{.station = "", .epsg = 32633, .easting = 412345.0, .northing = 5268000.0};
        EXPECT_EQ(fixStation(cave, "GAL.0", grid),
                  "GAL.0 fixed at EPSG:32633 412345.000 E, 5268000.000 N, surface 0.00 m");
    }
    CaveFile cave = CaveFile::open(path("c.vxcave"));
    const auto stored = storedPlaces(cave, cave.contents());
    ASSERT_EQ(stored.fixes.size(), 2u);
    EXPECT_EQ(stored.fixes[0].station, "ENT.3");
    EXPECT_DOUBLE_EQ(stored.fixes[0].latitude, 47.5622);
    EXPECT_DOUBLE_EQ(stored.fixes[0].surface, 512.5);
    EXPECT_EQ(stored.fixes[1].epsg, 32633);
    EXPECT_DOUBLE_EQ(stored.fixes[1].northing, 5268000.0);

    ASSERT_TRUE(cave.undo());
    EXPECT_EQ(fixedStations(cave), std::vector<std::string>{"ENT.3"});
    ASSERT_TRUE(cave.undo());
    EXPECT_TRUE(fixedStations(cave).empty());
    ASSERT_TRUE(cave.redo());
    EXPECT_EQ(fixedStations(cave), std::vector<std::string>{"ENT.3"});
    cave.rename("ENT", "Entrance");
    EXPECT_EQ(fixedStations(cave), std::vector<std::string>{"Entrance.3"});
}

TEST_F(CavePlaces, APlaceThatCannotBeUsedIsRefusedWithNothingChanged) {
    CaveFile cave = twoSurveys();
    fixStation(cave, "ENT.0", latLon(47.0, 13.0));
    struct Case {
        const char* station;
        Fix place;
    };
    const Case cases[] = {
        {"ENT.1", latLon(91.0, 13.0)},
        {"ENT.1", latLon(47.0, -180.5)},
        {"ENT.1", Fix{.station = "", .epsg = 99999, .easting = 1.0, .northing = 2.0}},
        {"ENT.1", Fix{.station = "", .epsg = 4326, .easting = 13.0, .northing = 47.0}},
        {"ENT.9", latLon(47.0, 13.0)},
        {"CAVE.0", latLon(47.0, 13.0)},
    };
    for (const Case& c : cases) {
        EXPECT_ANY_THROW(fixStation(cave, c.station, c.place)) << c.station;
        EXPECT_EQ(cave.undoLabel(), "fix ENT.0");
        EXPECT_EQ(fixedStations(cave), std::vector<std::string>{"ENT.0"});
    }
    EXPECT_THROW(fixStation(cave, "ENT.1", latLon(91.0, 13.0)), PlaceError);
    EXPECT_THROW(fixStation(cave, "ENT.9", latLon(47.0, 13.0)), CaveError);
}

TEST_F(CavePlaces, APieceHasOneFixAndATieOfTwoFixedPiecesKeepsTheFirst) {
    CaveFile cave = twoSurveys();
    fixStation(cave, "ENT.0", latLon(47.0, 13.0));
    fixStation(cave, "GAL.1", latLon(47.001, 13.0));
    EXPECT_EQ(fixStation(cave, "ENT.1", latLon(47.0, 13.0001)),
              "ENT.1 fixed at 47.0000000 N, 13.0001000 E, surface 0.00 m; the fix of ENT.0 is "
              "replaced");
    EXPECT_EQ(fixedStations(cave), (std::vector<std::string>{"GAL.1", "ENT.1"}));
    cave.tie("ENT.end", "GAL.0");
    const CaveContents contents = cave.contents();
    const CaveMap map = mapCave(contents, storedPlaces(cave, contents));
    ASSERT_EQ(map.places.fixedCount(), 1u);
    EXPECT_EQ(map.places.fixes[0]->station, "GAL.1");
    EXPECT_EQ(map.places.unused, std::vector<std::string>{"ENT.1: its piece is fixed at GAL.1"});
    EXPECT_EQ(fixStation(cave, "GAL.1", latLon(47.0, 13.0)),
              "GAL.1 fixed at 47.0000000 N, 13.0000000 E, surface 0.00 m; its earlier fix is "
              "replaced; the fix of ENT.1 is replaced");
}

TEST_F(CavePlaces, DeclinationsAreSetPerSurveyOrForAllAndAutoTakesTheirRowAway) {
    using Kind = DeclinationChoice::Kind;
    CaveFile cave = twoSurveys();
    EXPECT_EQ(setDeclination(cave, "gal", {Kind::Degrees, -2.5}), "declination of GAL set to -2.5");
    EXPECT_EQ(cave.undoLabel(), "declination of GAL: -2.5");
    auto stored = storedPlaces(cave, cave.contents());
    EXPECT_EQ(stored.declinations, (std::vector<DeclinationChoice>{{}, {Kind::Degrees, -2.5}}));
    setDeclination(cave, "", {Kind::Unknown});
    stored = storedPlaces(cave, cave.contents());
    EXPECT_EQ(stored.declinations,
              (std::vector<DeclinationChoice>{{Kind::Unknown}, {Kind::Unknown}}));
    setDeclination(cave, "ENT", {});
    stored = storedPlaces(cave, cave.contents());
    EXPECT_EQ(stored.declinations, (std::vector<DeclinationChoice>{{}, {Kind::Unknown}}));
    cave.undo();
    cave.undo();
    stored = storedPlaces(cave, cave.contents());
    EXPECT_EQ(stored.declinations, (std::vector<DeclinationChoice>{{}, {Kind::Degrees, -2.5}}));
    EXPECT_THROW(setDeclination(cave, "NONE", {}), CaveError);
    EXPECT_EQ(cave.undoLabel(), "declination of GAL: -2.5");
}

// The model's declination at the fix turns a fixed piece's legs from magnetic to true north;
// a declination by hand wins, and an unfixed piece keeps its magnetic headings.
TEST_F(CavePlaces, TheMapTurnsLegsByEachSurveysDeclination) {
    CaveFile cave = twoSurveys();
    fixStation(cave, "ENT.0", latLon(47.5622, 13.6493, 600.0));
    setDeclination(cave, "GAL", {DeclinationChoice::Kind::Degrees, 10.0});
    const CaveContents contents = cave.contents();
    const CaveMap map = mapCave(contents, storedPlaces(cave, contents));
    const LocalDateTime date = contents.surveys[0].section.dateSurvey;
    const auto model = worldMagneticDeclination(47.5622, 13.6493, 600.0,
                                                decimalYear(date.year, date.month, date.day));
    ASSERT_TRUE(model);
    ASSERT_EQ(map.declinations.size(), 2u);
    EXPECT_DOUBLE_EQ(map.declinations[0].degrees.value(), model->degrees);
    EXPECT_EQ(map.declinations[0].source, model->model);
    EXPECT_EQ(map.declinations[1].degrees, 10.0);
    EXPECT_NEAR(map.network.legs[0].heading, model->degrees, 1e-9);
    EXPECT_NEAR(map.network.legs[3].heading, 190.0, 1e-9);
    // ENT.1 lies 10 m (tape) less the depth change along the model's declination from ENT.0.
    const double h = std::sqrt(10.0 * 10.0 - 1.0);
    const double r = model->degrees * std::numbers::pi / 180.0;
    EXPECT_NEAR(map.layout.positions[1].east, h * std::sin(r), 1e-9);
    EXPECT_NEAR(map.layout.positions[1].north, h * std::cos(r), 1e-9);
    EXPECT_EQ(map.places.fixedCount(), 1u);

    setDeclination(cave, "GAL", {});
    const CaveContents after = cave.contents();
    const CaveMap unfixed = mapCave(after, storedPlaces(cave, after));
    EXPECT_FALSE(unfixed.declinations[1].degrees);
    EXPECT_EQ(unfixed.declinations[1].source, "unknown: its piece of the cave is not fixed");
    EXPECT_DOUBLE_EQ(unfixed.network.legs[3].heading, 180.0);
}

TEST_F(CavePlaces, TheGeoExportsCarryTheFixedPiecesAndSayWhatIsLeftOut) {
    CaveFile cave = twoSurveys();
    const auto exportOf = [&] {
        const CaveContents contents = cave.contents();
        return geoExportOf(mapCave(contents, storedPlaces(cave, contents)), "c");
    };
    EXPECT_THROW(exportOf(), CaveError);
    fixStation(cave, "GAL.1", latLon(47.0, 13.0, 100.0));
    const GeoExport one = exportOf();
    EXPECT_EQ(one.notice, "1 of 2 pieces is fixed: ENT left out (not fixed)");
    EXPECT_EQ(one.cave.surveys, std::vector<std::string>{"GAL"});
    ASSERT_EQ(one.cave.stations.size(), 3u);
    EXPECT_TRUE(one.cave.stations[1].entrance);
    EXPECT_EQ(one.cave.legs.size(), 2u);
    cave.tie("GAL.0", "ENT.end");
    const GeoExport all = exportOf();
    EXPECT_EQ(all.notice, "");
    EXPECT_EQ(all.cave.surveys, (std::vector<std::string>{"ENT", "GAL"}));
    EXPECT_EQ(all.cave.stations.size(), 7u);
}

// With a loop, the places are laid from the adjusted positions: the two names of the station
// that closes the loop are one place on the Earth, not the misclosure apart.
TEST_F(CavePlaces, ACaveWithALoopIsPlacedByItsAdjustedPositions) {
    CaveFile cave = twoSurveys();
    cave.tie("ENT.end", "GAL.0");
    cave.tie("GAL.end", "ENT.0");
    fixStation(cave, "ENT.0", latLon(47.0, 13.0, 100.0));
    const CaveContents contents = cave.contents();
    const CaveMap map = mapCave(contents, storedPlaces(cave, contents));
    ASSERT_EQ(map.layout.loops.size(), 1u);
    EXPECT_TRUE(map.adjusted);
    const auto at = [&](const std::vector<Position>& positions, const char* name) {
        const auto i = std::find(map.network.stations.begin(), map.network.stations.end(), name);
        return positions[static_cast<std::size_t>(i - map.network.stations.begin())];
    };
    ASSERT_GT(
        std::hypot(at(map.layout.positions, "GAL.2").east, at(map.layout.positions, "GAL.2").north),
        1.0)
        << "the raw layout leaves the loop open";
    const PlacedCave placed = geoExportOf(map, "c").cave;
    const auto place = [&](const char* name) {
        return std::find_if(placed.stations.begin(), placed.stations.end(),
                            [&](const PlacedStation& s) { return s.name == name; })
            ->place;
    };
    EXPECT_NEAR(place("GAL.2").latitude, 47.0, 1e-9);
    EXPECT_NEAR(place("GAL.2").longitude, 13.0, 1e-9);
    EXPECT_NEAR(place("ENT.0").latitude, 47.0, 1e-12);

    const CaveMap open = [&] {
        cave.untie("GAL.end", "ENT.0");
        const CaveContents c = cave.contents();
        return mapCave(c, storedPlaces(cave, c));
    }();
    EXPECT_FALSE(open.adjusted);
    EXPECT_EQ(open.positions.size(), open.layout.positions.size());
}

// The positions every export gives are turned by the survey's declination: ENT's first leg,
// surveyed north, lies east with a declination of 90°.
TEST_F(CavePlaces, TheCsvAndJsonPositionsAreFromTrueNorth) {
    CaveFile cave = twoSurveys();
    setDeclination(cave, "ENT", {DeclinationChoice::Kind::Degrees, 90.0});
    const CaveContents contents = cave.contents();
    const StoredPlaces places = storedPlaces(cave, contents);
    const std::string east = formatNumber(std::sqrt(10.0 * 10.0 - 1.0));
    EXPECT_NE(caveToJson(contents, places).find("{\"name\": \"ENT.1\", \"east\": " + east),
              std::string::npos);
    EXPECT_NE(
        caveToCsv(contents, places).find("ENT,ENT.0,ENT.1,10.0,0.0,2.0,3.0,0.0,0.0,9.95,0.0,\r\n"),
        std::string::npos)
        << caveToCsv(contents, places);
    EXPECT_NE(caveToJson(contents).find("{\"name\": \"ENT.1\", \"east\": 0.0"), std::string::npos);
}

TEST_F(CavePlaces, ACaveFileOfTheVersionBeforeGainsThePlaces) {
    {
        CaveFile cave = twoSurveys();
        cave.database().exec("DROP VIEW live_fixes; DROP VIEW live_declinations; DROP TABLE "
                             "fixes; DROP TABLE declinations; PRAGMA user_version = 2");
    }
    CaveFile cave = CaveFile::open(path("c.vxcave"));
    EXPECT_FALSE(cave.readOnly());
    EXPECT_EQ(cave.contents().surveys.size(), 2u);
    fixStation(cave, "ENT.0", latLon(47.0, 13.0));
    EXPECT_EQ(fixedStations(cave), std::vector<std::string>{"ENT.0"});
}

} // namespace
} // namespace vexo::cave
