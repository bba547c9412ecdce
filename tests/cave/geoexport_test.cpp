#include "geoexport.h"

#include "process.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <regex>
#include <sstream>

namespace vexo::cave {
namespace {

struct Sample {
    PlacedCave cave;
    std::vector<GridPoint> grid; // per station, for PROJ's own transformation
    int epsg = 0;
};

// Two surveys, the second's name needing escapes in XML, hung on the first's last station.
Sample sample(const Fix& fix) {
    struct Station {
        const char* name;
        const char* survey;
        Position at;
    };
    const Station stations[] = {
        {"ENT.0", "ENT", {0.0, 0.0, 1.5}},           {"ENT.1", "ENT", {10.0, 0.0, 3.0}},
        {"ENT.2", "ENT", {10.0, 15.0, 8.0}},         {"ENT.3", "ENT", {-20.0, 40.0, 12.0}},
        {"A&B<2>.0", "A&B<2>", {-20.0, 40.0, 12.4}}, {"A&B<2>.1", "A&B<2>", {-60.0, 45.0, 20.0}},
    };
    const Georeference place(fix, stations[0].at);
    Sample s;
    s.epsg = place.epsg();
    s.cave.name = "Blue \"Spring\" & Co";
    s.cave.surveys = {"ENT", "A&B<2>"};
    for (const Station& st : stations) {
        s.cave.stations.push_back({st.name, st.survey, place.geographic(st.at), st.at.depth,
                                   place.altitude(st.at), st.name == std::string("ENT.0")});
        s.grid.push_back(place.grid(st.at));
    }
    for (std::size_t i = 0; i + 1 < std::size(stations); ++i) {
        if (std::string(stations[i].survey) != stations[i + 1].survey)
            continue;
        s.cave.legs.push_back({stations[i].survey, stations[i].name, stations[i + 1].name,
                               stations[i].at.depth, stations[i + 1].at.depth});
    }
    return s;
}

struct Coordinate {
    double longitude, latitude, altitude; // altitude NaN in a 2D geometry
};

// Every coordinate in ogrinfo's geometry lines (WKT, 2D or Z).
std::vector<Coordinate> coordinatesIn(const std::string& ogrinfo) {
    std::vector<Coordinate> found;
    const std::regex geometry(R"((POINT|LINESTRING|MULTILINESTRING)( Z)? \(+([^)]*)\))");
    for (auto it = std::sregex_iterator(ogrinfo.begin(), ogrinfo.end(), geometry);
         it != std::sregex_iterator(); ++it) {
        const bool z = (*it)[2].matched;
        std::string list = (*it)[3];
        std::replace(list.begin(), list.end(), ',', ' ');
        std::istringstream fields(list);
        for (Coordinate c{0, 0, NAN}; fields >> c.longitude >> c.latitude;) {
            if (z)
                fields >> c.altitude;
            found.push_back(c);
        }
    }
    return found;
}

double metresApart(const Coordinate& c, const GeoPoint& g) {
    const double north = (c.latitude - g.latitude) * 111320.0;
    const double east =
        (c.longitude - g.longitude) * 111320.0 * std::cos(g.latitude * std::numbers::pi / 180.0);
    return std::hypot(north, east);
}

class GeoExport : public vexo::test::ProcessTest {
protected:
    std::string ogrinfo(const std::string& name, const std::string& text) {
        std::ofstream(path(name), std::ios::binary) << text;
        const auto run = this->run("ogrinfo", {"-ro", "-al", name});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out.find("ERROR"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("Warning"), std::string::npos) << run.out;
        return run.out;
    }

    // PROJ's cs2cs: the grid points back to latitude and longitude.
    std::vector<GeoPoint> cs2csLatLon(int epsg, const std::vector<GridPoint>& points) {
        {
            std::ofstream out(path("grid.txt"));
            out.precision(17);
            for (const GridPoint& p : points)
                out << p.easting << " " << p.northing << "\n";
        }
        const auto run = this->run(
            "cs2cs", {"-f", "%.12f", "EPSG:" + std::to_string(epsg), "EPSG:4326", "grid.txt"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::istringstream lines(run.out);
        std::vector<GeoPoint> result;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            GeoPoint g;
            fields >> g.latitude >> g.longitude;
            result.push_back(g);
        }
        return result;
    }

    // Each coordinate ogrinfo reports lies within 1 cm of PROJ's place of a station, at that
    // station's altitude where the geometry has one, and every station is reported.
    void expectPlaces(const std::string& output, const Sample& s, const std::vector<GeoPoint>& proj,
                      std::size_t expectedCount) {
        const auto found = coordinatesIn(output);
        EXPECT_EQ(found.size(), expectedCount);
        std::vector<bool> seen(proj.size(), false);
        for (const Coordinate& c : found) {
            bool matched = false;
            for (std::size_t i = 0; i < proj.size(); ++i) {
                if (metresApart(c, proj[i]) < 0.01 &&
                    (std::isnan(c.altitude) ||
                     std::abs(c.altitude - s.cave.stations[i].altitude) < 0.001))
                    matched = seen[i] = true;
            }
            EXPECT_TRUE(matched) << c.longitude << " " << c.latitude << " " << c.altitude;
        }
        for (std::size_t i = 0; i < seen.size(); ++i)
            EXPECT_TRUE(seen[i]) << s.cave.stations[i].name;
    }
};

Fix fixes(int i) {
    Fix f;
    f.station = "ENT.0";
    f.surface = 512.5;
    if (i == 0) {
        f.latitude = 47.5622;
        f.longitude = 17.9;
    } else {
        f.epsg = 32756;
        f.easting = 334000.0;
        f.northing = 6251000.0;
    }
    return f;
}

TEST_F(GeoExport, GeoJsonIsReadWithItsPropertiesAndPROJsPlaces) {
    for (int i = 0; i < 2; ++i) {
        const Sample s = sample(fixes(i));
        const auto proj = cs2csLatLon(s.epsg, s.grid);
        const std::string out = ogrinfo("cave.geojson", toGeoJson(s.cave));
        // 4 legs of 2 ends and 6 stations.
        expectPlaces(out, s, proj, 14);
        EXPECT_NE(out.find("Feature Count: 10"), std::string::npos) << out;
        for (const char* field :
             {"survey (String) = A&B<2>", "from (String) = ENT.2", "to (String) = ENT.3",
              "fromDepth (Real) = 8", "toDepth (Real) = 12", "name (String) = A&B<2>.1",
              "depth (Real) = 20", "altitude (Real) = 492.5"})
            EXPECT_NE(out.find(field), std::string::npos) << field << "\n" << out;
    }
}

TEST_F(GeoExport, KmlHasAFolderPerSurveyAndTheEntranceMarked) {
    const Sample s = sample(fixes(0));
    const auto proj = cs2csLatLon(s.epsg, s.grid);
    const std::string kml = toKml(s.cave);
    const std::string out = ogrinfo("cave.kml", kml);
    expectPlaces(out, s, proj, 14);
    EXPECT_NE(out.find("Layer name: ENT"), std::string::npos) << out;
    EXPECT_NE(out.find("Layer name: A&B<2>"), std::string::npos) << out;
    EXPECT_NE(out.find("Name (String) = ENT.0"), std::string::npos) << out;
    EXPECT_NE(out.find("entrance, depth 1.500 m"), std::string::npos) << out;
    EXPECT_NE(kml.find("<styleUrl>#entrance</styleUrl><Point>"), std::string::npos);
    EXPECT_EQ(kml.find("#entrance</styleUrl>"), kml.rfind("#entrance</styleUrl>"))
        << "one entrance";
}

TEST_F(GeoExport, GpxHasTheStationsAsWaypointsAndASurveyAsATrack) {
    const Sample s = sample(fixes(1));
    const auto proj = cs2csLatLon(s.epsg, s.grid);
    const std::string out = ogrinfo("cave.gpx", toGpx(s.cave));
    // Waypoints, the tracks' lines and their points; elevations as fields.
    expectPlaces(out, s, proj, 6 + 6 + 6);
    for (const PlacedStation& st : s.cave.stations) {
        std::ostringstream ele;
        ele << "ele (Real) = " << st.altitude;
        EXPECT_NE(out.find(ele.str()), std::string::npos) << ele.str();
    }
    EXPECT_NE(out.find("Layer name: waypoints"), std::string::npos);
    EXPECT_NE(out.find("Layer name: tracks"), std::string::npos);
    EXPECT_NE(out.find("name (String) = A&B<2>"), std::string::npos) << out;
    EXPECT_NE(out.find("type (String) = entrance"), std::string::npos) << out;
}

} // namespace
} // namespace vexo::cave
