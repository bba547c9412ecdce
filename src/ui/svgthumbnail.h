#pragma once

#include <QPicture>
#include <QSizeF>

#include <string>
#include <string_view>

namespace vexo {

// The SVG text as the renderer should see it: a circle with a coordinate that is not a finite
// number is dropped, and a polyline keeps its points up to the first such pair (as SVG
// renderers do with a malformed points list), rather than read as 0 and drawn in the corner.
std::string renderableSvg(std::string_view svg);

enum class SvgTurn { none, half };

// Records the drawing of `svg` into a box of `box` logical pixels: the view box scaled
// uniformly to fit, centred, and nothing drawn outside it; `SvgTurn::half` turns it by 180°
// about the view box's centre. Only what the card writes is drawn: the `svg` element's
// `viewBox` (or its width and height), `rect`, `polyline` and `circle` with the fill and
// stroke properties of their `style`. A document without a readable `svg` tag gives an empty
// picture of the same size.
QPicture renderSvgPicture(std::string_view svg, const QSizeF& box, SvgTurn turn = SvgTurn::none);

} // namespace vexo
