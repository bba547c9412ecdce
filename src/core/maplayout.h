#pragma once

#include <string>
#include <vector>

namespace vexo {

// The scale bar for a view `viewMetres` wide: 1, 2 or 5 times a power of ten metres, between a
// fifth and a half of the width (0 when the width is not positive).
double scaleBar(double viewMetres);

// A length in metres as the scale bar and the axes write it: "0.5 m", "20 m", "1000 m".
std::string metresText(double metres);

// An axis label `metres` on ticks `step` apart: as many decimals as the step needs, the same
// for every label of the axis ("3.5 m", "4.0 m"; "10 m", "20 m").
std::string tickText(double metres, double step);

// How far a plan view may zoom, in pixels per metre: out to half the scale that fits the whole
// section, in to 1 mm on the screen per centimetre (or the fit itself for a tiny section).
struct ZoomLimits {
    double min;
    double max;
};
ZoomLimits zoomLimits(double fitPixelsPerMetre, double pixelsPerMillimetre);
double clampZoom(double pixelsPerMetre, const ZoomLimits& limits);

// Tick positions for an axis from `lo` to `hi`: multiples of a 1, 2 or 5 step, at most
// `maxTicks` of them (at least two when the span is not empty).
std::vector<double> axisTicks(double lo, double hi, int maxTicks);

// The profile's scales: `pixelsPerMetre` along the distance, depth stretched by `exaggeration`
// (1 unless the section is so flat that its depth span would be drawn thinner than
// `flatBelow`; then the smallest of 2, 5, 10, 20, 50, 100 that reaches it, as stated beside the
// drawing). The drawing fits into `width` by `height`.
struct ProfileScale {
    double pixelsPerMetre;
    double exaggeration;
};
ProfileScale profileScale(double distanceSpan, double depthSpan, double width, double height,
                          double flatBelow);

} // namespace vexo
