#include "placement.h"

#include "magneticmodel.h"

#include <gtest/gtest.h>

namespace vexo::cave {
namespace {

// Two pieces: A (three stations) and B (two), far apart in the cave's own frame.
struct TwoPieces {
    Network network;
    std::vector<Position> positions;
    std::vector<std::size_t> piece;
};

TwoPieces twoPieces() {
    TwoPieces t;
    t.network.stations = {"A.0", "A.1", "A.2", "B.0", "B.1"};
    t.network.legs = {{"A.0", "A.1", "A", 0, 10.0, 90.0, 0.0, 2.0},
                      {"A.1", "A.2", "A", 1, 10.0, 0.0, 2.0, 4.0},
                      {"B.0", "B.1", "B", 0, 5.0, 180.0, 1.0, 1.5}};
    t.positions = {{0, 0, 0}, {9.8, 0, 2}, {9.8, 9.8, 4}, {500, 500, 1}, {500, 495, 1.5}};
    t.piece = {0, 0, 0, 1, 1};
    return t;
}

Fix latLon(const char* station, double latitude, double longitude, double surface = 0.0) {
    return {.station = station, .latitude = latitude, .longitude = longitude, .surface = surface};
}

TEST(Placement, EachPieceIsPlacedByItsFirstFixInTheFirstFixsSystem) {
    const TwoPieces t = twoPieces();
    const Fix b{.station = "B.1", .epsg = 32634, .easting = 300000.0, .northing = 5270000.0};
    const auto places = placePieces(
        t.network, t.positions, t.piece, 2,
        {latLon("A.1", 47.56, 13.65, 600.0), latLon("X.4", 1, 1), latLon("A.2", 47.0, 13.0), b});
    EXPECT_EQ(places.epsg, 32633);
    ASSERT_EQ(places.fixedCount(), 2u);
    EXPECT_EQ(places.fixes[0]->station, "A.1");
    EXPECT_EQ(places.fixes[1]->station, "B.1");
    EXPECT_EQ(places.of(1)->epsg(), 32633) << "B's zone-34 fix given in the cave's zone 33";
    const Georeference own(b, {});
    const GeoPoint there = places.of(1)->geographic(t.positions[4]);
    EXPECT_NEAR(there.latitude, own.fixedPlace().latitude, 1e-9);
    EXPECT_NEAR(there.longitude, own.fixedPlace().longitude, 1e-9);
    EXPECT_EQ(places.unused, (std::vector<std::string>{"X.4: no such station in the cave",
                                                       "A.2: its piece is fixed at A.1"}));
}

TEST(Placement, UnfixedPiecesAreLeftOutAndTheFixedStationIsTheEntrance) {
    const TwoPieces t = twoPieces();
    const auto places =
        placePieces(t.network, t.positions, t.piece, 2, {latLon("A.1", 47.56, 13.65, 600.0)});
    const PlacedCave cave = placedCave(t.network, t.positions, t.piece, places, "Cave");
    EXPECT_EQ(cave.surveys, std::vector<std::string>{"A"});
    ASSERT_EQ(cave.stations.size(), 3u);
    ASSERT_EQ(cave.legs.size(), 2u);
    EXPECT_FALSE(cave.stations[0].entrance);
    EXPECT_TRUE(cave.stations[1].entrance);
    EXPECT_NEAR(cave.stations[1].place.latitude, 47.56, 1e-12);
    EXPECT_NEAR(cave.stations[1].place.longitude, 13.65, 1e-12);
    EXPECT_DOUBLE_EQ(cave.stations[2].altitude, 596.0);
    EXPECT_DOUBLE_EQ(cave.stations[2].depth, 4.0);
    // A.0 lies 9.8 m true west of A.1.
    EXPECT_NEAR(cave.stations[0].place.latitude, 47.56, 1e-8);
    EXPECT_LT(cave.stations[0].place.longitude, 13.65);

    const auto none = placePieces(t.network, t.positions, t.piece, 2, {});
    EXPECT_FALSE(none.anyFixed());
    EXPECT_TRUE(placedCave(t.network, t.positions, t.piece, none, "Cave").stations.empty());
}

TEST(Placement, DeclinationChoicesAreReadAsTyped) {
    using Kind = DeclinationChoice::Kind;
    EXPECT_EQ(parseDeclinationChoice("auto"), DeclinationChoice{});
    EXPECT_EQ(parseDeclinationChoice("unknown"), DeclinationChoice{Kind::Unknown});
    EXPECT_EQ(parseDeclinationChoice("-3.25"), (DeclinationChoice{Kind::Degrees, -3.25}));
    for (const char* bad : {"", "Auto", "180.5", "east", "2,5"})
        EXPECT_FALSE(parseDeclinationChoice(bad)) << bad;
    EXPECT_EQ(choiceText({Kind::Degrees, 2.5}), "2.5");
    EXPECT_EQ(choiceText({}), "auto");
}

TEST(Placement, ASurveysDeclinationComesByHandOrFromTheModelOrIsUnknown) {
    using Kind = DeclinationChoice::Kind;
    const Georeference place(latLon("A.0", 47.56, 13.65, 600.0), {});
    const auto model = worldMagneticDeclination(47.56, 13.65, 600.0, decimalYear(2026, 3, 14));
    ASSERT_TRUE(model);

    const auto automatic = resolveDeclination({}, &place, 2026, 3, 14);
    EXPECT_DOUBLE_EQ(automatic.degrees.value(), model->degrees);
    EXPECT_EQ(automatic.source, "WMM-2025");

    const auto hand = resolveDeclination({Kind::Degrees, 1.5}, &place, 2026, 3, 14);
    EXPECT_EQ(hand.degrees, 1.5);
    EXPECT_EQ(hand.source, "set by hand");

    EXPECT_FALSE(resolveDeclination({Kind::Unknown}, &place, 2026, 3, 14).degrees);
    EXPECT_FALSE(resolveDeclination({}, nullptr, 2026, 3, 14).degrees);
    const auto late = resolveDeclination({}, &place, 2031, 2, 3);
    EXPECT_FALSE(late.degrees);
    EXPECT_EQ(late.source, "unknown: its date 2031-02-03 is outside the magnetic models' span "
                           "(2020–2030)");
    // The hand's value is kept even where no model reaches.
    EXPECT_EQ(resolveDeclination({Kind::Degrees, -2.0}, nullptr, 2031, 2, 3).degrees, -2.0);
}

TEST(Placement, TheGridDeclinationIsTheMagneticLessTheConvergence) {
    // East of zone 33's central meridian (15° E), grid north lies east of true north.
    const Georeference place(latLon("A.0", 47.56, 17.5), {});
    ASSERT_GT(place.convergence(), 1.0);
    EXPECT_DOUBLE_EQ(gridDeclination(4.0, place), 4.0 - place.convergence());
    // γ ≈ Δλ·sin φ = 2.5°·sin 47.56° ≈ 1.845°.
    EXPECT_EQ(gridDeclinationComment({4.0, "WMM-2025"}, place),
              "magnetic declination 4.00° (WMM-2025) less grid convergence 1.85° (EPSG:32633)");
}

} // namespace
} // namespace vexo::cave
