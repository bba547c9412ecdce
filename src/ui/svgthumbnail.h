#pragma once

#include <QPicture>
#include <QSizeF>

#include <string>
#include <string_view>

namespace vexo {

// The SVG text as the renderer should see it: a circle with a coordinate that is not a finite
// number is dropped, and a polyline keeps its points up to the first such pair (as SVG
// renderers do with a malformed points list). Left alone, QtSvg reads NaN as 0 and would draw
// those stations in the corner.
std::string renderableSvg(std::string_view svg);

// Records the drawing of `svg` into a box of `box` logical pixels: the view box scaled
// uniformly to fit, centred, and nothing drawn outside it. An unreadable document gives an
// empty picture of the same size.
QPicture renderSvgPicture(std::string_view svg, const QSizeF& box);

} // namespace vexo
