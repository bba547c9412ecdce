#include "sectiongeometry.h"

#include "centreline.h"

#include <cmath>

namespace vexo {

Point mapPosition(const Point& plan) {
    return {-plan.x, plan.y};
}

SectionGeometry sectionGeometry(const Section& section) {
    SectionGeometry g;
    g.plan.buildMap(section);
    g.profile.reserve(section.shots.size() + 1);
    double distance = 0.0;
    g.profile.push_back({0.0, section.shots.empty() ? 0.0 : section.shots.front().depthIn});
    for (const Shot& shot : section.shots) {
        // The record that closes a section carries no measurement (the instrument sends zeros).
        if (shot.typeShot == TypeShot::EOC) {
            g.closingRecord = true;
            break;
        }
        const double dz = shot.depthOut - shot.depthIn;
        const double squared = shot.length * shot.length - dz * dz;
        distance += squared > 0.0 ? std::sqrt(squared) : 0.0;
        g.profile.push_back({distance, shot.depthOut});
        g.totalLength += std::fabs(shot.length);
        ++g.shots;
    }
    g.horizontalLength = distance;
    // The map places every leg as the exports do: one shorter than its depth change is
    // vertical, the next station straight above or below. The closing record repeats the last
    // station; the map ends with the measured shots.
    constexpr double kRadiansPerTenth = 3.141592653589793 / 1800.0;
    g.stations.reserve(g.shots + 1);
    g.stations.push_back({0.0, 0.0});
    for (std::size_t i = 0; i < g.shots; ++i) {
        const Leg leg = legOf(i, section.shots[i]);
        const double dz = leg.toDepth - leg.fromDepth;
        const double level = leg.vertical ? 0.0 : std::sqrt(leg.tape * leg.tape - dz * dz);
        const double angle = static_cast<double>(leg.compassTenths) * kRadiansPerTenth;
        const Point& from = g.stations.back();
        g.stations.push_back({from.x + level * std::sin(angle), from.y + level * std::cos(angle)});
    }
    bool placed = false;
    for (const Point& p : g.stations) {
        if (std::isnan(p.x) || std::isnan(p.y))
            continue;
        g.min = placed ? Point{std::fmin(g.min.x, p.x), std::fmin(g.min.y, p.y)} : p;
        g.max = placed ? Point{std::fmax(g.max.x, p.x), std::fmax(g.max.y, p.y)} : p;
        placed = true;
    }

    for (std::size_t i = 0; i < g.profile.size(); ++i)
        if (g.profile[i].depth > g.profile[g.deepest].depth)
            g.deepest = i;
    g.maxDepth = g.profile[g.deepest].depth;
    return g;
}

SectionGeometry turnedMap(SectionGeometry g, double degrees) {
    const double angle = degrees * 3.141592653589793 / 180.0;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    for (std::size_t i = 0; i < g.stations.size(); ++i) {
        const Point p = g.stations[i];
        g.stations[i] = {p.x * c + p.y * s, -p.x * s + p.y * c};
        g.min = i == 0 ? g.stations[i]
                       : Point{std::fmin(g.min.x, g.stations[i].x),
                               std::fmin(g.min.y, g.stations[i].y)};
        g.max = i == 0 ? g.stations[i]
                       : Point{std::fmax(g.max.x, g.stations[i].x),
                               std::fmax(g.max.y, g.stations[i].y)};
    }
    return g;
}

double scaleBarMetres(double maxMetres) {
    // Written as a negation so that NaN also returns 0.
    if (!(maxMetres > 0.0))
        return 0.0;
    const double power = std::pow(10.0, std::floor(std::log10(maxMetres)));
    // For 37 m the power is 10: 50 is too long, so 20 is returned.
    for (const double step : {5.0, 2.0, 1.0})
        if (step * power <= maxMetres)
            return step * power;
    return power;
}

} // namespace vexo
