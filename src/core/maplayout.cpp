#include "maplayout.h"

#include "sectiongeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vexo {

double scaleBar(double viewMetres) {
    // The 1-2-5 steps are at most 2.5 apart, so the largest one up to half the width is more
    // than a fifth of it.
    return scaleBarMetres(viewMetres / 2.0);
}

std::string metresText(double metres) {
    char buf[32];
    // Enough decimals for the 1-2-5 steps down to a millimetre, none for whole metres.
    const int decimals = std::fabs(metres) >= 1.0 ? 0 : 3;
    std::snprintf(buf, sizeof buf, "%.*f", decimals, metres);
    std::string text = buf;
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    return text + " m";
}

std::string tickText(double metres, double step) {
    int decimals = 0;
    if (step > 0.0 && step < 1.0)
        decimals = std::min(6, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f m", decimals, metres == 0.0 ? 0.0 : metres);
    // A tick a hair below zero is still zero.
    std::string text = buf;
    if (text.starts_with('-') && text.find_first_not_of("-0. m") == std::string::npos)
        text.erase(0, 1);
    return text;
}

ZoomLimits zoomLimits(double fitPixelsPerMetre, double pixelsPerMillimetre) {
    // One centimetre of cave to one millimetre of screen: a metre is 100 mm.
    const double closest = 100.0 * pixelsPerMillimetre;
    return {fitPixelsPerMetre / 2.0, std::max(closest, fitPixelsPerMetre)};
}

double clampZoom(double pixelsPerMetre, const ZoomLimits& limits) {
    return std::clamp(pixelsPerMetre, limits.min, limits.max);
}

std::vector<double> axisTicks(double lo, double hi, int maxTicks) {
    std::vector<double> ticks;
    if (!(hi > lo) || maxTicks < 2 || !std::isfinite(hi - lo))
        return ticks;
    const double span = hi - lo;
    // The smallest 1-2-5 step that gives no more than maxTicks ticks.
    double step = std::pow(10.0, std::floor(std::log10(span / (maxTicks - 1))));
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        const double candidate = m * step;
        if (std::floor(hi / candidate) - std::ceil(lo / candidate) + 1 <= maxTicks) {
            step = candidate;
            break;
        }
    }
    // A span that falls between two round values still gets two ticks: the next finer step.
    const auto count = [&](double s) { return std::floor(hi / s + 1e-9) - std::ceil(lo / s) + 1; };
    while (count(step) < 2) {
        const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
        step *= mantissa < 3.0 ? 0.5 : 0.4;
    }
    for (double k = std::ceil(lo / step); k * step <= hi + step * 1e-9; k += 1.0)
        ticks.push_back(k * step == 0.0 ? 0.0 : k * step);
    return ticks;
}

ProfileScale profileScale(double distanceSpan, double depthSpan, double width, double height,
                          double flatBelow) {
    const double distance = std::max(distanceSpan, 0.0);
    const double depth = std::max(depthSpan, 0.0);
    if (distance <= 0.0 && depth <= 0.0)
        return {1.0, 1.0};
    const auto fitting = [&](double exaggeration) {
        const double across = distance > 0.0 ? width / distance : HUGE_VAL;
        const double down = depth > 0.0 ? height / (depth * exaggeration) : HUGE_VAL;
        return std::min(across, down);
    };
    double exaggeration = 1.0;
    if (depth > 0.0 && depth * fitting(1.0) < flatBelow) {
        for (const double candidate : {2.0, 5.0, 10.0, 20.0, 50.0, 100.0}) {
            exaggeration = candidate;
            if (depth * candidate * fitting(candidate) >= flatBelow)
                break;
        }
    }
    return {fitting(exaggeration), exaggeration};
}

} // namespace vexo
