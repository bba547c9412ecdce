#include "georeference.h"

#include "process.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/UTMUPS.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

namespace vexo::cave {
namespace {

// Runs PROJ's own command-line tools in a folder of its own.
class Georeference : public vexo::test::ProcessTest {
protected:
    // cs2cs: two numbers in (latitude longitude for EPSG:4326), two out.
    std::pair<double, double> cs2cs(int from, int to, double a, double b) {
        {
            std::ofstream input(path("in.txt"));
            input.precision(17);
            input << a << " " << b << "\n";
        }
        const auto run = this->run("cs2cs", {"-f", "%.10f", "EPSG:" + std::to_string(from),
                                             "EPSG:" + std::to_string(to), "in.txt"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::istringstream fields(run.out);
        double x = NAN, y = NAN;
        fields >> x >> y;
        return {x, y};
    }
};

Fix latLonFix(double latitude, double longitude, double surface = 0.0) {
    return {.station = "ENT.0", .latitude = latitude, .longitude = longitude, .surface = surface};
}

Fix gridFix(int epsg, double easting, double northing) {
    return {.station = "ENT.0", .epsg = epsg, .easting = easting, .northing = northing};
}

TEST_F(Georeference, ALatitudeLongitudeFixLiesInItsUtmZoneWherePROJPutsIt) {
    struct Case {
        double latitude, longitude;
        int zone;
    };
    const Case cases[] = {
        {47.5622, 13.6493, 32633}, {-33.8688, 151.2093, 32756}, {20.211, -87.465, 32616}};
    for (const Case& c : cases) {
        const cave::Georeference place(latLonFix(c.latitude, c.longitude), {});
        EXPECT_EQ(place.epsg(), c.zone);
        const auto [e, n] = cs2cs(4326, c.zone, c.latitude, c.longitude);
        EXPECT_NEAR(place.fixedGridPoint().easting, e, 0.001) << c.latitude;
        EXPECT_NEAR(place.fixedGridPoint().northing, n, 0.001) << c.latitude;
    }
}

TEST_F(Georeference, AnEpsgFixHasThePlaceThatPROJGivesIt) {
    const cave::Georeference place(gridFix(32633, 412345.0, 5268000.0), {3.0, -4.0, 10.0});
    EXPECT_EQ(place.epsg(), 32633);
    const auto [lat, lon] = cs2cs(32633, 4326, 412345.0, 5268000.0);
    EXPECT_NEAR(place.fixedPlace().latitude, lat, 1e-9);
    EXPECT_NEAR(place.fixedPlace().longitude, lon, 1e-9);
    // Given in a neighbouring zone, as a piece of a cave fixed first in that zone is.
    const cave::Georeference next(gridFix(32633, 412345.0, 5268000.0), {}, 32634);
    EXPECT_EQ(next.epsg(), 32634);
    const auto [e, n] = cs2cs(32633, 32634, 412345.0, 5268000.0);
    EXPECT_NEAR(next.fixedGridPoint().easting, e, 0.001);
    EXPECT_NEAR(next.fixedGridPoint().northing, n, 0.001);
    // The fixed station itself, wherever it lies in the cave's own frame, is at the fix.
    const GeoPoint at = place.geographic({3.0, -4.0, 10.0});
    EXPECT_NEAR(at.latitude, lat, 1e-9);
    EXPECT_NEAR(at.longitude, lon, 1e-9);
}

TEST_F(Georeference, TheGridConvergenceIsTheUtmMeridianConvergence) {
    const std::pair<double, double> places[] = {
        {47.5622, 13.6493}, {47.5622, 17.9}, {-33.8688, 151.2093}, {64.1, -21.9}, {0.5, 9.1}};
    for (const auto& [latitude, longitude] : places) {
        const cave::Georeference place(latLonFix(latitude, longitude), {});
        int zone = 0;
        bool northp = false;
        double x = 0, y = 0, gamma = 0, k = 0;
        GeographicLib::UTMUPS::Forward(latitude, longitude, zone, northp, x, y, gamma, k);
        EXPECT_NEAR(place.convergence(), gamma, 1e-6) << latitude << " " << longitude;
    }
}

// A leg laid along a true bearing from the fix ends where the geodesic of that azimuth and
// the leg's grid length (no scale factor applied, as cavern does) ends.
TEST_F(Georeference, TheCaveFrameIsTrueNorthLaidInTheGrid) {
    const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
    const Fix fixes[] = {latLonFix(47.5622, 17.9), gridFix(32756, 334000.0, 6251000.0)};
    for (const Fix& fix : fixes) {
        const Position at{120.0, -40.0, 5.0};
        const cave::Georeference place(fix, at);
        int zone = 0;
        bool northp = false;
        double x = 0, y = 0, gamma = 0, k = 0;
        GeographicLib::UTMUPS::Forward(place.fixedPlace().latitude, place.fixedPlace().longitude,
                                       zone, northp, x, y, gamma, k);
        for (const double bearing : {0.0, 90.0, 225.0, 301.0}) {
            const double r = bearing * std::numbers::pi / 180.0;
            const double length = 500.0;
            const GeoPoint end = place.geographic(
                {at.east + length * std::sin(r), at.north + length * std::cos(r), 7.0});
            double distance = 0, azimuth = 0, back = 0;
            wgs84.Inverse(place.fixedPlace().latitude, place.fixedPlace().longitude, end.latitude,
                          end.longitude, distance, azimuth, back);
            EXPECT_NEAR(distance, length / k, 0.01) << bearing;
            EXPECT_NEAR(std::remainder(azimuth - bearing, 360.0), 0.0, 0.0005) << bearing;
        }
    }
}

TEST_F(Georeference, AStationsAltitudeIsTheSurfaceLessItsDepth) {
    const cave::Georeference place(latLonFix(47.5, 13.6, 512.5), {0.0, 0.0, 2.0});
    EXPECT_DOUBLE_EQ(place.altitude({0.0, 0.0, 2.0}), 510.5);
    EXPECT_DOUBLE_EQ(place.altitude({10.0, 0.0, 40.25}), 472.25);
}

TEST_F(Georeference, UtmZonesWithTheirNorwegianAndPolarExceptions) {
    struct Case {
        double latitude, longitude;
        int epsg;
    };
    const Case cases[] = {{48.2, 16.37, 32633}, {-33.9, 151.2, 32756}, {60.5, 5.5, 32632},
                          {60.5, 2.5, 32631},   {78.0, 15.0, 32633},   {78.0, 8.0, 32631},
                          {0.0, -180.0, 32601}, {0.0, 179.9, 32660},   {85.0, 0.0, 32661},
                          {-85.0, 10.0, 32761}};
    for (const Case& c : cases)
        EXPECT_EQ(utmZoneEpsg(c.latitude, c.longitude), c.epsg) << c.latitude << " " << c.longitude;
}

TEST_F(Georeference, RefusesPlacesItCannotUse) {
    struct Case {
        Fix fix;
        const char* says;
    };
    const Case cases[] = {
        {latLonFix(90.5, 10.0), "latitude 90.5"},
        {latLonFix(-91.0, 10.0), "latitude -91"},
        {latLonFix(45.0, 180.5), "longitude 180.5"},
        {latLonFix(45.0, -181.0), "longitude -181"},
        {latLonFix(NAN, 0.0), "latitude"},
        {gridFix(99999, 0.0, 0.0), "EPSG:99999 is not a coordinate system PROJ knows"},
        {gridFix(-5, 0.0, 0.0), "EPSG:-5 is not a coordinate system PROJ knows"},
        {gridFix(4326, 13.0, 47.0), "not a projected coordinate system"},
        {gridFix(32633, INFINITY, 0.0), "easting"},
    };
    for (const Case& c : cases) {
        try {
            checkFix(c.fix);
            ADD_FAILURE() << c.says << ": accepted";
        } catch (const PlaceError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
        EXPECT_THROW(cave::Georeference(c.fix, {}), PlaceError) << c.says;
    }
    EXPECT_NO_THROW(checkFix(latLonFix(-90.0, 180.0)));
    EXPECT_NO_THROW(checkFix(gridFix(27700, 530000.0, 180000.0)));
}

TEST_F(Georeference, NamesAndDescriptions) {
    EXPECT_EQ(systemName(32633), "WGS 84 / UTM zone 33N");
    EXPECT_THROW(systemName(99999), PlaceError);
    EXPECT_EQ(describeFix(latLonFix(-33.8688, 151.2093, 12.0)),
              "33.8688000 S, 151.2093000 E, surface 12.00 m");
    EXPECT_EQ(describeFix(gridFix(32633, 412345.0, 5268000.25)),
              "EPSG:32633 412345.000 E, 5268000.250 N, surface 0.00 m");
}

} // namespace
} // namespace vexo::cave
