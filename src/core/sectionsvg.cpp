/*
 * Writes the thumbnail as one SVG string: the fixed header and frame, then the polyline through
 * the points, then the circles on top of it. Coordinates are used as given, so the points must
 * already be scaled to the view box.
 */
#include "sectionsvg.h"

#include "text.h"

namespace vexo {

std::string buildSVG(const MapSurvey& displayMap) {
    std::string svg = "<svg version=\"1.1\" height=\"800\" viewBox=\"-4.0 -4.0 260.0 260.0\" "
                      "xmlns=\"http://www.w3.org/2000/svg\">\n"
                      "<rect x=\"-2.0\" y=\"-2.0\" width=\"258.0\" height=\"258.0\" "
                      "style=\"fill:black;stroke:blue;stroke-width:0.5;fill-opacity:0.1;"
                      "stroke-opacity:1\" />\n"
                      "<polyline points=\"";
    // Each coordinate is formatted once and used twice, so line and circles agree exactly. An
    // empty map leaves the polyline without points and draws no circles.
    std::vector<std::string> xs, ys;
    xs.reserve(displayMap.points.size());
    ys.reserve(displayMap.points.size());
    for (const Point& p : displayMap.points) {
        xs.push_back(formatNumber(p.x));
        ys.push_back(formatNumber(p.y));
    }
    for (std::size_t i = 0; i < xs.size(); ++i) {
        if (i > 0)
            svg += ' ';
        svg += xs[i] + ',' + ys[i];
    }
    svg += "\" style = \"fill:none;stroke:black;stroke-width:2\" />";
    for (std::size_t i = 0; i < xs.size(); ++i) {
        svg += "<circle cx=\"" + xs[i] + "\" cy=\"" + ys[i] +
               "\" r=\"3\" style = \"fill:none;stroke:" + (i == 0 ? "yellow" : "red") +
               ";stroke-width:0.5\" />";
    }
    svg += "</svg>";
    return svg;
}

} // namespace vexo
