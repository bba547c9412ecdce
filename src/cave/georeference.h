#pragma once

#include "network.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace vexo::cave {

// A place that cannot be used: a latitude or longitude out of range, an EPSG code PROJ does
// not know or that is no projected system, a transformation that fails.
class PlaceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct GeoPoint {
    double latitude = 0.0;  // degrees, WGS 84
    double longitude = 0.0; // degrees, WGS 84
};

struct GridPoint {
    double easting = 0.0;
    double northing = 0.0;
};

// A fixed station's place, as the surveyor gave it.
struct Fix {
    std::string station;
    int epsg = 0; // 0: `latitude`/`longitude` in WGS 84; else a projected system's EPSG code
    double latitude = 0.0;
    double longitude = 0.0;
    double easting = 0.0;
    double northing = 0.0;
    double surface = 0.0; // altitude (m) of the water surface or ground the gauge reads from
};

// Raises PlaceError naming what is wrong with `fix`; returns quietly when it can be used.
void checkFix(const Fix& fix);

// The fix as one line of text: "48.2083330 N, 16.3725000 E" or "EPSG:32633 412345.000 E,
// 5312345.000 N", each with "surface 512.0 m".
std::string describeFix(const Fix& fix);

// The EPSG code of the UTM zone a WGS 84 point lies in (326zz north, 327zz south, Norway's and
// Svalbard's exceptions included), or of the polar stereographic system beyond (32661, 32761).
int utmZoneEpsg(double latitude, double longitude);

// PROJ's name of a coordinate system: "WGS 84 / UTM zone 33N". Raises PlaceError if unknown.
std::string systemName(int epsg);

// A piece of the cave placed on the Earth by one fixed station. The cave's own frame (east and
// north from true north, depth down) is turned by the grid convergence at the fix and laid
// from the fix's grid point without scale factor, as cavern lays legs in its output system;
// latitude and longitude are PROJ's inverse of those grid points.
class Georeference {
public:
    // `at`: the fixed station's position in the cave's own frame; `epsg`: the projected system
    // to work in, 0 for the fix's own (the UTM zone of a latitude/longitude fix), so that
    // pieces fixed in different systems can share one. Raises PlaceError.
    Georeference(const Fix& fix, const Position& at, int epsg = 0);
    Georeference(Georeference&&) noexcept;
    Georeference& operator=(Georeference&&) noexcept;
    ~Georeference();

    const Fix& fix() const { return m_fix; }
    // The projected system positions are given in.
    int epsg() const { return m_epsg; }
    // Degrees, positive where grid north lies east of true north: grid bearing = true
    // bearing − convergence.
    double convergence() const { return m_convergence; }
    GeoPoint fixedPlace() const { return m_fixPlace; }
    GridPoint fixedGridPoint() const { return m_fixGrid; }

    GridPoint grid(const Position& p) const;
    GeoPoint geographic(const Position& p) const;
    double altitude(const Position& p) const { return m_fix.surface - p.depth; }

private:
    struct Proj;
    std::unique_ptr<Proj> m_proj;
    Fix m_fix;
    Position m_at;
    int m_epsg = 0;
    double m_convergence = 0.0;
    GeoPoint m_fixPlace;
    GridPoint m_fixGrid;
};

} // namespace vexo::cave
