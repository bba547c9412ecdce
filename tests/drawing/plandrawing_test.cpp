// The plan's start mark keeps clear of what the surface puts over the map (the scale bar
// crossed "start"), and the station numbers of what is reserved and of the lines.

#include "maplayout.h"
#include "plandrawing.h"
#include "style.h"

#include <gtest/gtest.h>

using namespace vexo;

namespace {

Shot shot(double length, std::int16_t heading) {
    Shot s;
    s.length = length;
    s.headingOut = heading;
    return s;
}

QRectF rectOf(const Box& b) {
    return {b.left, b.top, b.width, b.height};
}

} // namespace

// A section that leaves its start north-east puts the start at the view's bottom left, where
// the scale bar stands; then the word goes to another side of the ring. The same with the
// arrow at the top right for a section that ends there.
TEST(PlanDrawing, StartWordKeepsClearOfTheFurniture) {
    const struct {
        const char* name;
        std::vector<Shot> shots;
    } cases[] = {{"north-east", {shot(30.0, 450), shot(30.0, 300)}},
                 {"east", {shot(60.0, 900)}},
                 {"north", {shot(60.0, 0)}},
                 {"south-west", {shot(40.0, 2250)}}};
    for (const auto& c : cases) {
        Section section;
        section.shots = c.shots;
        const SectionGeometry g = sectionGeometry(section);
        const PlanDrawing plan(g);
        test::Canvas canvas(QSize(420, 360));
        const QRectF area(0, 0, 420, 360);
        const MapTransform t = plan.fit(area.adjusted(32, 32, -32, -32));
        const DrawingStyle& style = canvas.style;
        const QPointF barAt(16.0, 360 - 18.0);
        const std::vector<Box> furniture{
            northArrowBox(QPointF(420 - 28.0, 12.0), 30.0, style),
            scaleBarBox(barAt, scaleBar(420 / t.scale), t.scale, style)};
        const std::vector<Box> start = plan.startMark(t, area, style, furniture);
        ASSERT_EQ(start.size(), 2u);
        for (const Box& f : furniture)
            EXPECT_FALSE(start[1].overlaps(f)) << c.name;
        EXPECT_TRUE(area.contains(rectOf(start[1]))) << c.name;
        for (const StationLabel& l : plan.labels(t, area, style, furniture)) {
            for (const Box& f : furniture)
                EXPECT_FALSE(l.box.overlaps(f)) << c.name << ": " << l.station;
            EXPECT_FALSE(l.box.overlaps(start[1])) << c.name << ": " << l.station;
        }
    }
}

// Without anything reserved the word stands below left of the ring, as before.
TEST(PlanDrawing, StartWordBelowLeftWhenFree) {
    Section section;
    section.shots = {shot(30.0, 0)};
    const SectionGeometry g = sectionGeometry(section);
    const PlanDrawing plan(g);
    test::Canvas canvas(QSize(420, 360));
    const MapTransform t = plan.fit(QRectF(32, 32, 356, 296));
    const std::vector<Box> start = plan.startMark(t, QRectF(0, 0, 420, 360), canvas.style);
    ASSERT_EQ(start.size(), 2u);
    const QPointF at = t.toDevice(g.stations[0]);
    EXPECT_LT(start[1].left + start[1].width, at.x());
    EXPECT_GT(start[1].top, at.y());
}
