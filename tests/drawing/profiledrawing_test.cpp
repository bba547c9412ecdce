// The profile's axis labels: decimals as their step needs (whole metres repeated "4 m, 4 m"),
// every label inside the drawing's rectangle (the last one was cut: "100 r"), nothing painted
// outside it.

#include "profiledrawing.h"
#include "style.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace vexo;

namespace {

Shot shot(double length, std::int16_t heading, double depthIn, double depthOut) {
    Shot s;
    s.length = length;
    s.headingOut = heading;
    s.depthIn = depthIn;
    s.depthOut = depthOut;
    return s;
}

} // namespace

TEST(ProfileDrawing, AxisLabelsAreDistinctAndInside) {
    const struct {
        const char* name;
        std::vector<Shot> shots;
        QSize size;
    } cases[] = {
        {"3 to 5 m deep", {shot(20.0, 0, 3.0, 4.0), shot(20.0, 0, 4.0, 5.0)}, {640, 300}},
        {"0.8 m of depth", {shot(10.0, 0, 9.6, 10.4), shot(10.0, 0, 10.4, 10.0)}, {640, 300}},
        {"100 m long", {shot(50.0, 0, 0.0, 10.0), shot(50.0, 0, 10.0, 20.0)}, {300, 160}},
        {"100 m, wide", {shot(50.0, 0, 0.0, 1.0), shot(50.0, 0, 1.0, 2.0)}, {1200, 200}},
        {"short", {shot(1.5, 0, 2.0, 2.4)}, {400, 200}},
    };
    for (const auto& c : cases) {
        Section section;
        section.shots = c.shots;
        const SectionGeometry g = sectionGeometry(section);
        const ProfileDrawing profile(g);
        // The rectangle inside a larger image: nothing may be painted around it.
        test::Canvas canvas(c.size + QSize(200, 200));
        const QRectF rect(QPointF(100, 100), QSizeF(c.size));
        const ProfileTransform t = profile.fit(rect, canvas.style);
        const std::vector<AxisLabel> labels = profile.axisLabels(t, rect, canvas.style);
        std::map<bool, std::set<QString>> seen;
        std::map<bool, int> counts;
        for (const AxisLabel& l : labels) {
            EXPECT_TRUE(seen[l.depth].insert(l.text).second)
                << c.name << ": " << l.text.toStdString();
            ++counts[l.depth];
            EXPECT_TRUE(rect.contains(l.box)) << c.name << ": " << l.text.toStdString();
            EXPECT_GE(l.box.width(), canvas.style.metrics().horizontalAdvance(l.text))
                << c.name << ": " << l.text.toStdString();
        }
        EXPECT_GE(counts[true], 2) << c.name;
        EXPECT_GE(counts[false], 2) << c.name;
        {
            QPainter painter(&canvas.image);
            profile.paint(painter, t, rect, canvas.style);
        }
        const QRect inside = rect.toAlignedRect();
        EXPECT_EQ(canvas.inkIn(QRect(0, 0, canvas.image.width(), inside.top() - 1)), 0) << c.name;
        EXPECT_EQ(canvas.inkIn(QRect(0, inside.bottom() + 2, canvas.image.width(), 200)), 0)
            << c.name;
        EXPECT_EQ(canvas.inkIn(QRect(0, 0, inside.left() - 1, canvas.image.height())), 0) << c.name;
        EXPECT_EQ(canvas.inkIn(QRect(inside.right() + 2, 0, 200, canvas.image.height())), 0)
            << c.name;
    }
}

// The deepest point's label is written where no part of the line runs (it was written over the
// rising leg of a narrow view), inside the drawing.
TEST(ProfileDrawing, TheDeepestLabelIsClearOfTheLine) {
    const struct {
        const char* name;
        std::vector<Shot> shots;
        QSize size;
    } cases[] = {
        {"a V, narrow", {shot(40.0, 0, 0.0, 12.0), shot(40.0, 0, 12.0, 1.0)}, {250, 130}},
        {"a V, wide", {shot(40.0, 0, 0.0, 12.0), shot(40.0, 0, 12.0, 1.0)}, {640, 200}},
        {"deepest at the end", {shot(30.0, 0, 0.0, 5.0), shot(30.0, 0, 5.0, 9.0)}, {250, 130}},
        {"deepest at the start", {shot(30.0, 0, 9.0, 5.0), shot(30.0, 0, 5.0, 0.0)}, {300, 160}},
        {"a flat passage", {shot(50.0, 0, 3.0, 3.1), shot(50.0, 0, 3.1, 3.0)}, {400, 160}},
    };
    for (const auto& c : cases) {
        Section section;
        section.shots = c.shots;
        const SectionGeometry g = sectionGeometry(section);
        const ProfileDrawing profile(g);
        test::Canvas canvas(c.size);
        const QRectF rect(QPointF(0, 0), QSizeF(c.size));
        const ProfileTransform t = profile.fit(rect, canvas.style);
        const auto box = profile.deepestLabelBox(t, rect, canvas.style);
        ASSERT_TRUE(box) << c.name;
        EXPECT_TRUE(rect.contains(*box)) << c.name;
        const auto points = profile.points();
        for (std::size_t i = 1; i < points.size(); ++i) {
            const QPointF from = t.toDevice(points[i - 1]);
            const QPointF to = t.toDevice(points[i]);
            for (int step = 0; step <= 200; ++step) {
                const QPointF at = from + (to - from) * (step / 200.0);
                EXPECT_FALSE(box->contains(at)) << c.name << ": the line runs through the label at "
                                                << at.x() << ", " << at.y();
            }
        }
    }
}
