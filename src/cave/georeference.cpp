#include "georeference.h"

#include "trigonometry.h"

#include <GeographicLib/UTMUPS.hpp>
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>

#ifdef _WIN32
#include <windows.h>
#endif

namespace vexo::cave {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

struct ContextDeleter {
    void operator()(PJ_CONTEXT* c) const { proj_context_destroy(c); }
};
struct PjDeleter {
    void operator()(PJ* p) const { proj_destroy(p); }
};
using Context = std::unique_ptr<PJ_CONTEXT, ContextDeleter>;
using Pj = std::unique_ptr<PJ, PjDeleter>;

#ifdef _WIN32
// The installer puts PROJ's database in "proj" beside the program; PROJ itself would look in
// "..\share\proj". Elsewhere (the build tree) PROJ's own search stands.
void useInstalledProjData(PJ_CONTEXT* context) {
    wchar_t program[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
    if (length == 0 || length == MAX_PATH)
        return;
    const std::filesystem::path data = std::filesystem::path(program).parent_path() / "proj";
    std::error_code error;
    if (!std::filesystem::exists(data / "proj.db", error))
        return;
    const std::u8string utf8 = data.u8string();
    const std::string path(utf8.begin(), utf8.end());
    const char* paths[] = {path.c_str()};
    proj_context_set_search_paths(context, 1, paths);
}
#endif

Context quietContext() {
    Context context(proj_context_create());
    if (!context)
        throw PlaceError("PROJ could not start");
    proj_log_level(context.get(), PJ_LOG_NONE);
#ifdef _WIN32
    useInstalledProjData(context.get());
#endif
    return context;
}

std::string code(int epsg) {
    return "EPSG:" + std::to_string(epsg);
}

// The projected system `epsg`, refused with a clear reason when it is none.
Pj projectedSystem(PJ_CONTEXT* context, int epsg) {
    Pj crs(epsg > 0 ? proj_create(context, code(epsg).c_str()) : nullptr);
    if (!crs)
        throw PlaceError(code(epsg) + " is not a coordinate system PROJ knows");
    if (proj_get_type(crs.get()) != PJ_TYPE_PROJECTED_CRS)
        throw PlaceError(code(epsg) + " (" + proj_get_name(crs.get()) +
                         ") is not a projected coordinate system: give latitude and longitude");
    return crs;
}

// WGS 84 longitude/latitude (degrees) to `epsg`'s easting/northing, whatever its axis order.
Pj fromWgs84(PJ_CONTEXT* context, int epsg) {
    projectedSystem(context, epsg);
    Pj raw(proj_create_crs_to_crs(context, "EPSG:4326", code(epsg).c_str(), nullptr));
    Pj normalized(raw ? proj_normalize_for_visualization(context, raw.get()) : nullptr);
    if (!normalized)
        throw PlaceError("PROJ has no transformation from WGS 84 to " + code(epsg));
    return normalized;
}

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

} // namespace

void checkFix(const Fix& fix) {
    if (fix.epsg == 0) {
        if (!std::isfinite(fix.latitude) || std::abs(fix.latitude) > 90.0)
            throw PlaceError("latitude " + fixed(fix.latitude, 7) + " is outside -90 … 90 degrees");
        if (!std::isfinite(fix.longitude) || std::abs(fix.longitude) > 180.0)
            throw PlaceError("longitude " + fixed(fix.longitude, 7) +
                             " is outside -180 … 180 degrees");
    } else {
        const Context context = quietContext();
        projectedSystem(context.get(), fix.epsg);
        if (!std::isfinite(fix.easting) || !std::isfinite(fix.northing))
            throw PlaceError("easting and northing must be numbers");
    }
    if (!std::isfinite(fix.surface))
        throw PlaceError("the surface altitude must be a number");
}

std::string describeFix(const Fix& fix) {
    std::string place;
    if (fix.epsg == 0)
        place = fixed(std::abs(fix.latitude), 7) + (fix.latitude < 0 ? " S, " : " N, ") +
                fixed(std::abs(fix.longitude), 7) + (fix.longitude < 0 ? " W" : " E");
    else
        place =
            code(fix.epsg) + " " + fixed(fix.easting, 3) + " E, " + fixed(fix.northing, 3) + " N";
    return place + ", surface " + fixed(fix.surface, 2) + " m";
}

int utmZoneEpsg(double latitude, double longitude) {
    const int zone = GeographicLib::UTMUPS::StandardZone(latitude, longitude);
    if (zone == GeographicLib::UTMUPS::UPS)
        return latitude >= 0 ? 32661 : 32761;
    return (latitude >= 0 ? 32600 : 32700) + zone;
}

std::string systemName(int epsg) {
    const Context context = quietContext();
    Pj crs(epsg > 0 ? proj_create(context.get(), code(epsg).c_str()) : nullptr);
    if (!crs)
        throw PlaceError(code(epsg) + " is not a coordinate system PROJ knows");
    return proj_get_name(crs.get());
}

struct Georeference::Proj {
    Context context;
    Pj toGrid; // WGS 84 longitude/latitude (degrees) → easting/northing
};

Georeference::Georeference(const Fix& fix, const Position& at, int epsg)
    : m_proj(std::make_unique<Proj>())
    , m_fix(fix)
    , m_at(at) {
    checkFix(fix);
    m_proj->context = quietContext();
    PJ_CONTEXT* context = m_proj->context.get();
    if (fix.epsg == 0) {
        m_fixPlace = {fix.latitude, fix.longitude};
    } else {
        const Pj own = fromWgs84(context, fix.epsg);
        const PJ_COORD l =
            proj_trans(own.get(), PJ_INV, proj_coord(fix.easting, fix.northing, 0, 0));
        m_fixPlace = {l.lp.phi, l.lp.lam};
    }
    if (!std::isfinite(m_fixPlace.latitude) || !std::isfinite(m_fixPlace.longitude) ||
        std::abs(m_fixPlace.latitude) > 90.0)
        throw PlaceError("the place lies outside what " + code(fix.epsg) + " can show");
    m_epsg = epsg != 0       ? epsg
             : fix.epsg != 0 ? fix.epsg
                             : utmZoneEpsg(m_fixPlace.latitude, m_fixPlace.longitude);
    m_proj->toGrid = fromWgs84(context, m_epsg);
    if (m_epsg == fix.epsg) {
        m_fixGrid = {fix.easting, fix.northing};
    } else {
        const PJ_COORD g = proj_trans(m_proj->toGrid.get(), PJ_FWD,
                                      proj_coord(m_fixPlace.longitude, m_fixPlace.latitude, 0, 0));
        m_fixGrid = {g.xy.x, g.xy.y};
    }
    if (!std::isfinite(m_fixGrid.easting) || !std::isfinite(m_fixGrid.northing))
        throw PlaceError("the place lies outside what " + code(m_epsg) + " can show");

    // Grid bearing of true north from a short step north and south of the fix.
    constexpr double step = 1e-5;
    const double north = std::min(90.0, m_fixPlace.latitude + step);
    const double south = std::max(-90.0, m_fixPlace.latitude - step);
    const PJ_COORD a =
        proj_trans(m_proj->toGrid.get(), PJ_FWD, proj_coord(m_fixPlace.longitude, south, 0, 0));
    const PJ_COORD b =
        proj_trans(m_proj->toGrid.get(), PJ_FWD, proj_coord(m_fixPlace.longitude, north, 0, 0));
    m_convergence = -vexo::angle(b.xy.x - a.xy.x, b.xy.y - a.xy.y) / kDegree;
    if (!std::isfinite(m_convergence))
        throw PlaceError("the place lies outside what " + code(m_epsg) + " can show");
}

Georeference::Georeference(Georeference&&) noexcept = default;
Georeference& Georeference::operator=(Georeference&&) noexcept = default;
Georeference::~Georeference() = default;

GridPoint Georeference::grid(const Position& p) const {
    const double e = p.east - m_at.east;
    const double n = p.north - m_at.north;
    const double c = vexo::cosine(m_convergence * kDegree);
    const double s = vexo::sine(m_convergence * kDegree);
    return {m_fixGrid.easting + e * c - n * s, m_fixGrid.northing + n * c + e * s};
}

GeoPoint Georeference::geographic(const Position& p) const {
    const GridPoint g = grid(p);
    const PJ_COORD l =
        proj_trans(m_proj->toGrid.get(), PJ_INV, proj_coord(g.easting, g.northing, 0, 0));
    return {l.lp.phi, l.lp.lam};
}

} // namespace vexo::cave
