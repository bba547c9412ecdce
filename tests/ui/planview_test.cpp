// The plan view's start word and station numbers keep clear of its scale bar and north arrow.

#include "drawingview.h"
#include "maplayout.h"
#include "planview.h"

#include <gtest/gtest.h>

using namespace vexo;

namespace {

Shot shot(double length, std::int16_t heading) {
    Shot s;
    s.length = length;
    s.headingOut = heading;
    return s;
}

} // namespace

// A section leaving north-east starts at the bottom left, where the bar is drawn.
TEST(PlanView, StartWordIsNotCrossedByTheScaleBar) {
    const struct {
        std::vector<Shot> shots;
        QSize size;
    } cases[] = {{{shot(30.0, 450), shot(30.0, 300)}, {420, 360}},
                 {{shot(60.0, 900)}, {640, 200}},
                 {{shot(60.0, 0), shot(5.0, 900)}, {200, 400}}};
    for (const auto& c : cases) {
        Section section;
        section.shots = c.shots;
        const SectionGeometry g = sectionGeometry(section);
        PlanView view(g);
        view.resize(c.size);
        view.fit();
        const DrawingStyle style = screenStyle(view.font());
        const Box bar = scaleBarBox(QPointF(16.0, c.size.height() - 18.0), view.scaleBarLength(),
                                    view.pixelsPerMetre(), style);
        const std::vector<Box> start = view.startMark();
        ASSERT_EQ(start.size(), 2u);
        EXPECT_FALSE(start[1].overlaps(bar)) << c.size.width() << "x" << c.size.height();
        for (const StationLabel& l : view.stationLabels())
            EXPECT_FALSE(l.box.overlaps(bar)) << l.station;
    }
}
