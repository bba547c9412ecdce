// The section view: opened from a card by double click or Enter, left by Esc or the back
// button at the same scroll position; its plan at MapSurvey's positions, its profile's deepest
// point and its table's copy text.

#include "windowrig.h"

#include "cardlist.h"
#include "datapage.h"
#include "planview.h"
#include "profileview.h"
#include "sectioncard.h"
#include "sectionview.h"
#include "shottablemodel.h"

#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace vexo::test {
namespace {

Shot shot(double length, std::int16_t heading, double depthIn, double depthOut) {
    Shot s;
    s.length = length;
    s.headingOut = heading;
    s.headingIn = static_cast<std::int16_t>(heading - 3);
    s.depthIn = depthIn;
    s.depthOut = depthOut;
    s.temperature = 125;
    s.hr = 9;
    s.min = 7;
    s.sec = 16;
    return s;
}

Section threeShots() {
    Section s;
    s.name = "SMP";
    s.direction = SurveyDirection::SURVEY_OUT;
    s.dateSurvey = LocalDateTime::fromComponents(2024, 11, 23, 9, 5);
    s.shots = {shot(5.0, 900, 1.0, 4.0), shot(10.0, 0, 4.0, 6.5), shot(2.5, 1800, 6.5, 6.5)};
    return s;
}

TEST(SectionView, OpensFromACardAndReturnsToTheSameScrollPosition) {
    WindowRig rig(instantOptions());
    ASSERT_TRUE(rig.start());
    rig.page->resize(800, 500);
    DataPage* data = rig.page->dataPage();
    QTest::mouseClick(data->readButton(), Qt::LeftButton);
    ASSERT_TRUE(rig.idle());
    ASSERT_GE(cardCount(*data), 4u);
    QScrollBar* scroll = data->list()->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0);
    // Card 2 at the top, whole: a click on a card cut by the edge would scroll it into view.
    const int row = 2;
    scroll->setValue(data->list()->visualRect(data->sectionModel()->index(row)).top());
    const int position = scroll->value();
    ASSERT_GT(position, 0);
    // A double click comes as a click and then the second press.
    const QPoint onCard = cardRect(*data, row).center();
    QTest::mouseClick(data->list()->viewport(), Qt::LeftButton, {}, onCard);
    QTest::mouseDClick(data->list()->viewport(), Qt::LeftButton, {}, onCard);
    ASSERT_NE(data->sectionView(), nullptr);
    EXPECT_TRUE(data->sectionView()->isVisible());
    EXPECT_EQ(data->sectionView()->section().name, rig.state().sectionList.sections[row].name);
    QTest::keyClick(data->sectionView()->backButton(), Qt::Key_Escape);
    EXPECT_EQ(data->sectionView(), nullptr);
    EXPECT_EQ(scroll->value(), position);
    EXPECT_TRUE(data->list()->hasFocus());
    EXPECT_EQ(data->list()->currentIndex().row(), row);

    // Enter on the focused card opens it; the back button returns.
    QTest::keyClick(data->list(), Qt::Key_Return);
    ASSERT_NE(data->sectionView(), nullptr);
    QTest::mouseClick(data->sectionView()->backButton(), Qt::LeftButton);
    EXPECT_EQ(data->sectionView(), nullptr);
    EXPECT_EQ(scroll->value(), position);
}

TEST(SectionView, HeaderSaysWhatTheSectionIs) {
    const SectionView view(threeShots());
    EXPECT_EQ(view.headerText(), "SMP · SURVEY_OUT · 2024-11-23 09:05 · 3 shots · 17.50 m total · "
                                 "deepest 6.5 m");
}

// Every station is drawn where MapSurvey puts it, to one scale; fit shows them all, and
// zooming keeps the plan position under the pointer in place.
TEST(SectionView, PlanIsMapSurveyToScaleAndZoomsAboutThePointer) {
    SectionView view(threeShots());
    view.resize(900, 700);
    view.show();
    PlanView* plan = view.planView();
    plan->fit();
    MapSurvey map;
    map.buildMap(view.section());
    const QPointF origin = plan->toScreen(map.points[0]);
    for (const Point& p : map.points) {
        const QPointF at = plan->toScreen(p);
        EXPECT_NEAR(at.x() - origin.x(), p.x * plan->pixelsPerMetre(), 1e-9);
        EXPECT_NEAR(at.y() - origin.y(), p.y * plan->pixelsPerMetre(), 1e-9);
        EXPECT_TRUE(QRectF(plan->rect()).contains(at));
    }

    const QPointF pointer = plan->toScreen(map.points[1]);
    const double before = plan->pixelsPerMetre();
    QWheelEvent wheel(pointer, plan->mapToGlobal(pointer), {}, QPoint(0, 240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(plan, &wheel);
    EXPECT_GT(plan->pixelsPerMetre(), before);
    EXPECT_NEAR(plan->toScreen(map.points[1]).x(), pointer.x(), 1e-6);
    EXPECT_NEAR(plan->toScreen(map.points[1]).y(), pointer.y(), 1e-6);

    // Dragging pans by the mouse's travel.
    QTest::mousePress(plan, Qt::LeftButton, {}, QPoint(100, 100));
    QMouseEvent move(QEvent::MouseMove, QPointF(130, 90), plan->mapToGlobal(QPointF(130, 90)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(plan, &move);
    EXPECT_NEAR(plan->toScreen(map.points[1]).x(), pointer.x() + 30, 1e-6);
    EXPECT_NEAR(plan->toScreen(map.points[1]).y(), pointer.y() - 10, 1e-6);
    EXPECT_GT(plan->scaleBarLength(), 0.0);
}

TEST(SectionView, ProfileLabelsTheDeepestPointLowestOnScreen) {
    SectionView view(threeShots());
    view.resize(900, 700);
    view.show();
    const ProfileView* profile = view.profileView();
    EXPECT_EQ(profile->deepestLabel(), "deepest 6.5 m, station 2");
    const SectionGeometry g = sectionGeometry(view.section());
    const double deepestY = profile->toScreen(g.profile[g.deepest]).y();
    for (const ProfilePoint& p : g.profile)
        EXPECT_LE(profile->toScreen(p).y(), deepestY + 1e-9);
    EXPECT_LT(profile->toScreen(g.profile[0]).y(), deepestY);
}

TEST(SectionView, CtrlCCopiesTheSelectedRowsWithAHeader) {
    SectionView view(threeShots());
    view.show();
    QTableView* table = view.shotTable();
    EXPECT_EQ(table->model()->rowCount(), 3);
    table->selectionModel()->select(table->model()->index(2, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table->selectionModel()->select(table->model()->index(0, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QString expected =
        "TypeShot\tLength\tDepth IN\tDepth OUT\tHeading IN\tHeading OUT\tPitch IN\tPitch OUT\t"
        "Temperature\tTime\tMarker\n"
        "STD\t5.0\t1.0\t4.0\t89.7\t90.0\t0.0\t0.0\t12.5\t2024-11-23T09:07:16.000\t0\n"
        "STD\t2.5\t6.5\t6.5\t179.7\t180.0\t0.0\t0.0\t12.5\t2024-11-23T09:07:16.000\t0\n";
    EXPECT_EQ(view.selectedRowsText(), expected);
    table->setFocus();
    QApplication::clipboard()->clear();
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), expected);
}

} // namespace
} // namespace vexo::test
