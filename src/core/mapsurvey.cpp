#include "mapsurvey.h"

#include "trigonometry.h"

#include <cmath>

namespace vexo {
namespace {
constexpr double kPi = 3.141592653589793;
}

void MapSurvey::buildMap(const Section& section) {
    points.reserve(points.size() + section.shots.size() + 1);
    points.push_back({0.0, 0.0});
    for (std::size_t i = 0; i < section.shots.size(); ++i) {
        const Shot& shot = section.shots[i];
        const double l2 = shot.length * shot.length;
        const double dz = shot.depthOut - shot.depthIn;
        const double z2 = dz * dz;
        const double h = std::sqrt(l2 - z2);
        const Point previous = points[i];
        // Negating after the conversion gives the same double and cannot overflow.
        const double ax = -static_cast<double>(shot.headingOut) / 3600.0 * 2.0 * kPi;
        const double ay = static_cast<double>(shot.headingOut) / 3600.0 * 2.0 * kPi;
        const double stepX = h * sine(ax);
        const double stepY = h * cosine(ay);
        points.push_back({previous.x + stepX, previous.y + stepY});
    }
}

Point MapSurvey::getMinPoint() const {
    Point min{1000000.0, 1000000.0};
    for (const Point& p : points) {
        if (p.x < min.x)
            min.x = p.x;
        if (p.y < min.y)
            min.y = p.y;
    }
    return min;
}

Point MapSurvey::getMaxPoint() const {
    Point max{-1000000.0, -1000000.0};
    for (const Point& p : points) {
        if (p.x > max.x)
            max.x = p.x;
        if (p.y > max.y)
            max.y = p.y;
    }
    return max;
}

MapSurvey MapSurvey::buildDisplayMap() const {
    const Point min = getMinPoint();
    const Point max = getMaxPoint();
    const double dx = max.x - min.x;
    const double dy = max.y - min.y;
    // The larger span scales both axes, which keeps the proportions: spans of 20 by 10 fill x from
    // 3 to 259 and y from 67 to 195.
    const double scale = dx > dy ? dx : dy;
    const double hx = dx / 2.0;
    const double hy = dy / 2.0;
    MapSurvey display;
    display.points.reserve(points.size());
    for (const Point& p : points) {
        const double x = (p.x - min.x - hx) * 256.0 / scale + 3.0 + 128.0;
        const double y = (p.y - min.y - hy) * 256.0 / scale + 3.0 + 128.0;
        display.points.push_back({x, y});
    }
    return display;
}

} // namespace vexo
