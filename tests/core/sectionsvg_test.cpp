/*
 * Compares the SVG drawing with exact text. Most cases feed display points straight to buildSVG;
 * the last runs a section through buildMap and buildDisplayMap first, the order the real data
 * takes. The output is a fixed head, one polyline through the points and one circle for each
 * point.
 */
#include "mapsurvey.h"
#include "sectionsvg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace vexo;

namespace {

// Shared start of each expected drawing, two lines with their newlines. It does not depend on the
// points.
const std::string kHead =
    "<svg version=\"1.1\" height=\"800\" viewBox=\"-4.0 -4.0 260.0 260.0\" "
    "xmlns=\"http://www.w3.org/2000/svg\">\n"
    "<rect x=\"-2.0\" y=\"-2.0\" width=\"258.0\" height=\"258.0\" "
    "style=\"fill:black;stroke:blue;stroke-width:0.5;fill-opacity:0.1;stroke-opacity:1\" />\n";

// Sets the points directly, so a test can use values such as NaN or an empty list without finding
// legs that produce them.
MapSurvey displayOf(std::vector<Point> points) {
    MapSurvey m;
    m.points = std::move(points);
    return m;
}

} // namespace

TEST(SectionSvg, WorkedExample) {
    // The last two points coincide, yet each gets its circle. Only the first circle, the start, is
    // yellow.
    const std::string svg =
        buildSVG(displayOf({{211.0, 3.0}, {211.0, 259.0}, {51.0, 259.0}, {51.0, 259.0}}));
    EXPECT_EQ(svg, kHead +
                       "<polyline points=\"211.0,3.0 211.0,259.0 51.0,259.0 51.0,259.0\" style = "
                       "\"fill:none;stroke:black;stroke-width:2\" />"
                       "<circle cx=\"211.0\" cy=\"3.0\" r=\"3\" style = "
                       "\"fill:none;stroke:yellow;stroke-width:0.5\" />"
                       "<circle cx=\"211.0\" cy=\"259.0\" r=\"3\" style = "
                       "\"fill:none;stroke:red;stroke-width:0.5\" />"
                       "<circle cx=\"51.0\" cy=\"259.0\" r=\"3\" style = "
                       "\"fill:none;stroke:red;stroke-width:0.5\" />"
                       "<circle cx=\"51.0\" cy=\"259.0\" r=\"3\" style = "
                       "\"fill:none;stroke:red;stroke-width:0.5\" /></svg>");
    // Both newlines belong to the head; polyline, circles and closing tag share the third line,
    // which has no newline at its end.
    EXPECT_EQ(std::count(svg.begin(), svg.end(), '\n'), 2);
}

TEST(SectionSvg, EdgeCases) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN is spelled NaN, whole numbers keep one decimal, and 50.999999999999986 keeps all the
    // digits needed to read back the same double. Without points the polyline stays, with an empty
    // list, and no circle follows.
    const struct {
        std::vector<Point> points;
        std::string line3;
    } cases[] = {
        {{{nan, nan}},
         "<polyline points=\"NaN,NaN\" style = \"fill:none;stroke:black;stroke-width:2\" />"
         "<circle cx=\"NaN\" cy=\"NaN\" r=\"3\" style = \"fill:none;stroke:yellow;"
         "stroke-width:0.5\" /></svg>"},
        {{{131.0, 3.0}, {50.999999999999986, 259.0}},
         "<polyline points=\"131.0,3.0 50.999999999999986,259.0\" style = "
         "\"fill:none;stroke:black;stroke-width:2\" />"
         "<circle cx=\"131.0\" cy=\"3.0\" r=\"3\" style = \"fill:none;stroke:yellow;"
         "stroke-width:0.5\" />"
         "<circle cx=\"50.999999999999986\" cy=\"259.0\" r=\"3\" style = \"fill:none;"
         "stroke:red;stroke-width:0.5\" /></svg>"},
        {{}, "<polyline points=\"\" style = \"fill:none;stroke:black;stroke-width:2\" /></svg>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(buildSVG(displayOf(c.points)), kHead + c.line3);
}

TEST(SectionSvg, FromASectionThroughTheDisplayMap) {
    Section s;
    Shot leg;
    // A 10 m leg dropping 6 m covers 8 m in plan. The heading stays at its default of zero, so the
    // move is along y alone.
    leg.length = 10.0;
    leg.depthIn = 0.0;
    leg.depthOut = 6.0;
    s.shots = {leg};
    MapSurvey plan;
    plan.buildMap(s);
    // One vertical extent of 8 m: x centred, y spanning the frame.
    EXPECT_EQ(buildSVG(plan.buildDisplayMap()),
              kHead + "<polyline points=\"131.0,3.0 131.0,259.0\" style = "
                      "\"fill:none;stroke:black;stroke-width:2\" />"
                      "<circle cx=\"131.0\" cy=\"3.0\" r=\"3\" style = "
                      "\"fill:none;stroke:yellow;stroke-width:0.5\" />"
                      "<circle cx=\"131.0\" cy=\"259.0\" r=\"3\" style = "
                      "\"fill:none;stroke:red;stroke-width:0.5\" /></svg>");
}
