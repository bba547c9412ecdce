// The section view: opened from a card by double click or Enter, left by Esc or the back
// button at the same scroll position; its plan at MapSurvey's positions, its profile's deepest
// point and its table's copy text.

#include "windowrig.h"

#include "process.h"

#include "cardlist.h"
#include "datapage.h"
#include "drawingview.h"
#include "planview.h"
#include "profileview.h"
#include "sectioncard.h"
#include "sectionview.h"
#include "shottablemodel.h"
#include "snackbar.h"
#include "theme.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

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
    scroll->setValue(data->list()->visualRect(data->list()->indexOfSection(row)).top());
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

// The header counts shots as the card and the table do, says which length is horizontal,
// shows control bytes as the card does, and a screen reader hears what is shown.
TEST(SectionView, HeaderSaysWhatTheSectionIsAsShown) {
    const struct {
        std::string name;
        bool closed;
        QString expected;
    } cases[] = {
        {"SMP", false,
         "SMP · out · 2024-11-23 09:05 · 3\u00a0shots · 17.50\u00a0m long, 16.18\u00a0m "
         "horizontal · deepest 6.5\u00a0m"},
        {std::string("B\x07\0", 3), true,
         "B\\x07 · out · 2024-11-23 09:05 · 3\u00a0shots\u00a0+\u00a0closing\u00a0record · "
         "17.50\u00a0m long, 16.18\u00a0m horizontal · deepest 6.5\u00a0m"},
        {"%4%", false,
         "%4% · out · 2024-11-23 09:05 · 3\u00a0shots · 17.50\u00a0m long, 16.18\u00a0m "
         "horizontal · deepest 6.5\u00a0m"},
    };
    for (const auto& c : cases) {
        Section section = threeShots();
        section.name = c.name;
        if (c.closed) {
            section.shots.push_back(Shot());
            section.shots.back().typeShot = TypeShot::EOC;
        }
        SectionView view(section);
        view.show();
        EXPECT_EQ(view.headerText(), c.expected);
        EXPECT_EQ(view.header()->text(), c.expected);
        QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(view.header());
        ASSERT_NE(heard, nullptr);
        EXPECT_EQ(heard->text(QAccessible::Name), c.expected);
        // The table has a row for the closing record, without stations.
        const int rows = view.shotModel()->rowCount();
        EXPECT_EQ(rows, static_cast<int>(section.shots.size()));
        EXPECT_EQ(view.shotModel()->cellText(rows - 1, 1), c.closed ? "" : "3");
    }
}

// Every station is drawn where MapSurvey puts it, as a map (north up, east right) to one
// scale; fit shows them all, and zooming keeps the plan position under the pointer in place.
TEST(SectionView, PlanIsMapSurveyNorthUpToScaleAndZoomsAboutThePointer) {
    SectionView view(threeShots());
    view.resize(900, 700);
    view.show();
    PlanView* plan = view.planView();
    plan->fit();
    MapSurvey card;
    card.buildMap(view.section());
    const QPointF origin = plan->toScreen({0.0, 0.0});
    std::vector<Point> map;
    for (const Point& p : card.points) {
        // MapSurvey's x grows to the west, its y to the north.
        const QPointF at = plan->toScreen({-p.x, p.y});
        EXPECT_NEAR(at.x() - origin.x(), -p.x * plan->pixelsPerMetre(), 1e-9);
        EXPECT_NEAR(at.y() - origin.y(), -p.y * plan->pixelsPerMetre(), 1e-9);
        EXPECT_TRUE(QRectF(plan->rect()).contains(at));
        map.push_back({-p.x, p.y});
    }
    // Shot 0 goes east (heading 90°): right on the screen; shot 1 north: up.
    EXPECT_GT(plan->toScreen(map[1]).x(), plan->toScreen(map[0]).x() + 10);
    EXPECT_LT(plan->toScreen(map[2]).y(), plan->toScreen(map[1]).y() - 10);

    const QPointF pointer = plan->toScreen(map[1]);
    const double before = plan->pixelsPerMetre();
    QWheelEvent wheel(pointer, plan->mapToGlobal(pointer), {}, QPoint(0, 240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(plan, &wheel);
    EXPECT_GT(plan->pixelsPerMetre(), before);
    EXPECT_NEAR(plan->toScreen(map[1]).x(), pointer.x(), 1e-6);
    EXPECT_NEAR(plan->toScreen(map[1]).y(), pointer.y(), 1e-6);

    // Dragging pans by the mouse's travel.
    QTest::mousePress(plan, Qt::LeftButton, {}, QPoint(100, 100));
    QMouseEvent move(QEvent::MouseMove, QPointF(130, 90), plan->mapToGlobal(QPointF(130, 90)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(plan, &move);
    EXPECT_NEAR(plan->toScreen(map[1]).x(), pointer.x() + 30, 1e-6);
    EXPECT_NEAR(plan->toScreen(map[1]).y(), pointer.y() - 10, 1e-6);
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

// True to scale unless the section would be a line; a stretch is stated beside the drawing.
TEST(SectionView, ProfileStatesItsVerticalExaggeration) {
    Section flat = threeShots();
    for (Shot& s : flat.shots) {
        s.length = 40.0;
        s.depthIn = 3.0;
        s.depthOut = 3.08; // gauge noise
    }
    const struct {
        Section section;
        bool stretched;
    } cases[] = {{threeShots(), false}, {flat, true}};
    for (const auto& c : cases) {
        SectionView view(c.section);
        view.resize(900, 700);
        view.show();
        const ProfileView* profile = view.profileView();
        EXPECT_EQ(profile->exaggeration() > 1.0, c.stretched);
        const QString depthCaption = profile->captions().at(1);
        EXPECT_TRUE(depthCaption.contains(
            c.stretched ? QStringLiteral("vertical ×%1").arg(profile->exaggeration())
                        : QStringLiteral("true to scale")))
            << depthCaption.toStdString();
    }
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
        "From\tTo\tKind\tLength (m)\tDepth in (m)\tDepth out (m)\tHeading in (°)\tHeading out "
        "(°)\tPitch in (°)\tPitch out (°)\tTemperature (°C)\tTime\tMarker\n"
        "0\t1\tSTD\t5.0\t1.0\t4.0\t89.7\t90.0\t0.0\t0.0\t12.5\t09:07:16\t0\n"
        "2\t3\tSTD\t2.5\t6.5\t6.5\t179.7\t180.0\t0.0\t0.0\t12.5\t09:07:16\t0\n";
    EXPECT_EQ(view.selectedRowsText(), expected);
    table->setFocus();
    QApplication::clipboard()->clear();
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), expected);
}

// The keys of the section view, focus by focus: Tab and Shift+Tab leave the table, arrows move
// in it; plan and profile take the focus and zoom, pan and fit from the keyboard; Esc returns
// from anywhere inside.
TEST(SectionView, KeysOfTheTableTheDrawingsAndEsc) {
    SectionView view(threeShots());
    view.resize(900, 700);
    view.show();
    QApplication::setActiveWindow(&view);
    QTableView* table = view.shotTable();

    table->setFocus();
    table->setCurrentIndex(table->model()->index(0, 3));
    QTest::keyClick(table, Qt::Key_Down);
    EXPECT_EQ(table->currentIndex().row(), 1);
    EXPECT_EQ(table->currentIndex().column(), 3);
    QTest::keyClick(table, Qt::Key_Right);
    EXPECT_EQ(table->currentIndex().column(), 4);
    for (const auto modifier : {Qt::NoModifier, Qt::ShiftModifier}) {
        table->setFocus();
        QTest::keyClick(table, modifier == Qt::NoModifier ? Qt::Key_Tab : Qt::Key_Backtab,
                        modifier);
        EXPECT_FALSE(table->hasFocus()) << "modifier " << modifier;
    }

    PlanView* plan = view.planView();
    ProfileView* profile = view.profileView();
    // Each drawing: its scale and where its origin is drawn.
    struct Drawing {
        QWidget* widget;
        std::function<double()> scale;
        std::function<QPointF()> origin;
    };
    const Drawing drawings[] = {
        {plan, [plan] { return plan->pixelsPerMetre(); },
         [plan] {
             return plan->toScreen({0.0, 0.0});
         }},
        {profile, [profile] { return profile->pixelsPerMetre(); },
         [profile] {
             return profile->toScreen({0.0, 0.0});
         }},
    };
    for (const Drawing& d : drawings) {
        EXPECT_EQ(d.widget->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
        const auto edge = [&d] {
            return d.widget->grab().toImage().pixelColor(1, d.widget->height() / 2);
        };
        table->setFocus();
        EXPECT_NE(edge(), Theme::primaryDark);
        d.widget->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(d.widget->hasFocus());
        EXPECT_EQ(edge(), Theme::primaryDark) << "the focus ring";
        const double fitted = d.scale();
        const QPointF at = d.origin();
        // Each key from the fitted view: how the scale and the origin change.
        const struct {
            Qt::Key key;
            int scaleChange; // -1 smaller, 0 same, 1 larger
            QPoint move;     // sign of the origin's move
        } keys[] = {{Qt::Key_Plus, 1, {}},     {Qt::Key_Minus, -1, {}},
                    {Qt::Key_Left, 0, {1, 0}}, {Qt::Key_Right, 0, {-1, 0}},
                    {Qt::Key_Up, 0, {0, 1}},   {Qt::Key_Down, 0, {0, -1}}};
        for (const auto& k : keys) {
            QTest::keyClick(d.widget, Qt::Key_0);
            QTest::keyClick(d.widget, k.key);
            const std::string name = QKeySequence(k.key).toString().toStdString();
            const double after = d.scale();
            EXPECT_EQ(after > fitted * 1.01   ? 1
                      : after < fitted * 0.99 ? -1
                                              : 0,
                      k.scaleChange)
                << name;
            if (k.scaleChange == 0) {
                const QPointF moved = d.origin() - at;
                EXPECT_EQ((moved.x() > 1) - (moved.x() < -1), k.move.x()) << name;
                EXPECT_EQ((moved.y() > 1) - (moved.y() < -1), k.move.y()) << name;
            }
        }
        QTest::keyClick(d.widget, Qt::Key_Plus);
        QTest::keyClick(d.widget, Qt::Key_0);
        EXPECT_DOUBLE_EQ(d.scale(), fitted);
    }

    QSignalSpy back(&view, &SectionView::backRequested);
    for (QWidget* focus : std::initializer_list<QWidget*>{table, plan, profile, view.backButton(),
                                                          view.fitButton()}) {
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Escape);
    }
    EXPECT_EQ(back.count(), 5);
}

// Zoom stops at half the fit and at 1 mm per cm; the scale bar is a round length a fifth to a
// half of the view wide at every zoom; the station numbers never overlap.
TEST(SectionView, PlanZoomHasLimitsAndTheScaleBarStaysReadable) {
    Section section = threeShots();
    for (int i = 0; i < 400; ++i)
        section.shots.push_back(shot(0.8, static_cast<std::int16_t>(i * 37 % 3600), 6.5, 6.5));
    SectionView view(section);
    view.resize(900, 700);
    view.show();
    PlanView* plan = view.planView();
    plan->fit();
    const double fitted = plan->pixelsPerMetre();
    const QPointF centre(plan->width() / 2.0, plan->height() / 2.0);
    plan->zoomAbout(centre, 1e-6);
    EXPECT_DOUBLE_EQ(plan->pixelsPerMetre(), fitted / 2.0);
    for (int step = 0; step < 60; ++step) {
        const double bar = plan->scaleBarLength() * plan->pixelsPerMetre();
        EXPECT_GE(bar, plan->width() / 5.0 - 1e-6);
        EXPECT_LE(bar, plan->width() / 2.0 + 1e-6);
        const auto labels = plan->stationLabels();
        for (std::size_t a = 0; a < labels.size(); ++a)
            for (std::size_t b = a + 1; b < labels.size(); ++b)
                ASSERT_FALSE(labels[a].box.overlaps(labels[b].box))
                    << labels[a].station << " " << labels[b].station;
        plan->zoomAbout(centre, 1.3);
    }
    EXPECT_DOUBLE_EQ(plan->pixelsPerMetre(), plan->logicalDpiX() / 25.4 * 100.0);
    EXPECT_GT(plan->pixelsPerMetre(), fitted);
}

TEST(SectionView, DrawingsDescribeWhatTheyShow) {
    SectionView view(threeShots());
    const QString plan = view.planView()->accessibleDescription();
    const QString profile = view.profileView()->accessibleDescription();
    // 4 m east, 9.68 m north (the second shot's horizontal); depth 1 to 6.5 m.
    for (const char* expected : {"north up", "4.0 m east to west", "9.7 m north to south",
                                 "deepest point 6.5 m at station 2"})
        EXPECT_TRUE(plan.contains(QLatin1String(expected))) << plan.toStdString();
    for (const char* expected :
         {"16.2 m of horizontal distance", "depth from 1.0 to 6.5 m", "deepest 6.5 m, station 2"})
        EXPECT_TRUE(profile.contains(QLatin1String(expected))) << profile.toStdString();
}

// Esc returns to the list from wherever the focus is on the Data page: the page's toolbar, the
// section view's own, the drawings and the table. While a download runs, Esc is its cancel.
TEST(SectionView, EscReturnsFromAnywhereOnTheDataPage) {
    WindowRig rig;
    ASSERT_TRUE(startActive(rig));
    DataPage* data = rig.page->dataPage();
    QTest::mouseClick(data->readButton(), Qt::LeftButton);
    ASSERT_TRUE(rig.idle());
    const struct {
        const char* where;
        std::function<QWidget*(SectionView&)> focus;
    } places[] = {
        {"the Data toolbar's open button", [data](SectionView&) { return data->openButton(); }},
        {"the Data toolbar's save button", [data](SectionView&) { return data->saveButton(); }},
        {"the back button", [](SectionView& v) { return v.backButton(); }},
        {"the fit button", [](SectionView& v) { return v.fitButton(); }},
        {"the plan", [](SectionView& v) { return v.planView(); }},
        {"the profile", [](SectionView& v) { return v.profileView(); }},
        {"the table", [](SectionView& v) { return v.shotTable(); }},
    };
    for (const auto& place : places) {
        data->showSection(1);
        ASSERT_NE(data->sectionView(), nullptr);
        QWidget* target = place.focus(*data->sectionView());
        target->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(target->hasFocus()) << place.where;
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_EQ(data->sectionView(), nullptr) << place.where;
        EXPECT_TRUE(data->list()->hasFocus()) << place.where;
    }
}

// Where the user left the splitters is where the next section opens them.
TEST(SectionView, SplitterPositionsAreKeptFromSectionToSection) {
    WindowRig rig;
    rig.page->resize(1024, 768);
    ASSERT_TRUE(rig.start());
    DataPage* data = rig.page->dataPage();
    QTest::mouseClick(data->readButton(), Qt::LeftButton);
    ASSERT_TRUE(rig.idle());
    data->showSection(0);
    QApplication::processEvents();
    SectionView* view = data->sectionView();
    const QList<int> drawings{300, 700};
    view->drawingsSplitter()->setSizes(drawings);
    const QList<int> body = view->bodySplitter()->sizes();
    const QList<int> moved{body[0] + 60, body[1] - 60};
    view->bodySplitter()->setSizes(moved);
    const QList<int> across = view->drawingsSplitter()->sizes();
    const QList<int> down = view->bodySplitter()->sizes();
    ASSERT_NE(across[0], across[1]);
    for (const bool viaList : {false, true}) {
        if (viaList)
            data->showList();
        data->showSection(viaList ? 2 : 1);
        QApplication::processEvents();
        EXPECT_EQ(data->sectionView()->drawingsSplitter()->sizes(), across) << viaList;
        EXPECT_EQ(data->sectionView()->bodySplitter()->sizes(), down) << viaList;
    }
}

// A screen reader meets plan and profile as graphics, with their names and descriptions.
TEST(SectionView, DrawingsAreGraphicsForAssistiveTechnology) {
    SectionView view(threeShots());
    view.show();
    for (QWidget* drawing : std::initializer_list<QWidget*>{view.planView(), view.profileView()}) {
        QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(drawing);
        ASSERT_NE(heard, nullptr);
        EXPECT_EQ(heard->role(), QAccessible::Graphic) << drawing->accessibleName().toStdString();
        EXPECT_EQ(heard->text(QAccessible::Name), drawing->accessibleName());
        EXPECT_EQ(heard->text(QAccessible::Description), drawing->accessibleDescription());
        EXPECT_FALSE(heard->text(QAccessible::Description).isEmpty());
    }
}

// However low the window, the drawings keep at least their share of the view, also when the
// splitter is dragged towards them.
TEST(SectionView, TheDrawingsKeepTheirShareAtAnyHeight) {
    for (const int height : {300, 400, 480, 720, 1080}) {
        SectionView view(threeShots());
        view.resize(640, height);
        view.show();
        QApplication::processEvents();
        QSplitter* body = view.bodySplitter();
        body->setSizes({1, 10000});
        QApplication::processEvents();
        EXPECT_GE(view.drawingsSplitter()->height(),
                  SectionView::minimumDrawingsShare * view.height())
            << height;
        EXPECT_EQ(view.planView()->height(), view.drawingsSplitter()->height()) << height;
    }
}

// In the smallest window nothing of the header or the buttons is cut.
TEST(SectionView, NothingClippedAt640By400) {
    Section section = threeShots();
    section.name = std::string("W\x07Z", 3);
    SectionView view(section);
    view.resize(640, 400);
    view.show();
    QApplication::processEvents();
    QLabel* header = view.header();
    EXPECT_GE(header->height(), header->heightForWidth(header->width()));
    EXPECT_GE(header->width(),
              header->fontMetrics().horizontalAdvance(QStringLiteral("W\\x07Z ·")));
    for (QToolButton* button : {view.backButton(), view.fitButton(), view.exportButton()}) {
        const QRect inView(button->mapTo(&view, QPoint(0, 0)), button->size());
        EXPECT_TRUE(view.rect().contains(inView)) << button->toolTip().toStdString();
    }
    // The profile's captions shorten rather than run past the plot.
    const QFontMetricsF metrics(screenStyle(view.profileView()->font()).font);
    for (const QString& caption : view.profileView()->captions())
        EXPECT_LE(metrics.horizontalAdvance(caption), view.profileView()->plotWidth())
            << caption.toStdString();
    for (QWidget* part :
         std::initializer_list<QWidget*>{view.planView(), view.profileView(), view.shotTable()})
        EXPECT_GE(part->height(), part->minimumSizeHint().height());
}

// "Export plan and profile (PDF)" from the section view (Ctrl+P opens its menu) and for every
// section from the Data toolbar's export menu: through the save dialog, pages poppler reads.
TEST(SectionView, ExportsPlanAndProfileAsPdf) {
    WindowRig rig(instantOptions());
    ASSERT_TRUE(rig.start());
    DataPage* data = rig.page->dataPage();
    QTest::mouseClick(data->readButton(), Qt::LeftButton);
    ASSERT_TRUE(rig.idle());
    const auto sections = rig.state().sectionList.sections.size();
    ASSERT_GE(sections, 2u);
    QTemporaryDir dir;

    data->list()->setFocus(Qt::TabFocusReason);
    data->list()->setCurrentIndex(data->list()->indexOfSection(0));
    QTest::keyClick(data->list(), Qt::Key_Return);
    SectionView* view = data->sectionView();
    ASSERT_NE(view, nullptr);
    bool menuShown = false;
    QTimer::singleShot(0, [&menuShown] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            menuShown = true;
            popup->close();
        }
    });
    QTest::keyClick(view->backButton(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(menuShown);

    const auto entry = [](QMenu* menu, const QString& text) -> QAction* {
        for (QAction* action : menu->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    };
    const auto pages = [&](const QString& pdf) {
        const Outcome r = runProcess("pdfinfo", {pdf.toStdString()}, dir.path().toStdString());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const auto at = r.out.find("Pages:");
        return at == std::string::npos ? -1 : std::stoi(r.out.substr(at + 6));
    };
    // Fitted, a plan and a profile page; at 1:100 the plan may need more pages, never fewer.
    const struct {
        const char* scale;
        const char* file;
    } choices[] = {{"Fit to page", "one"}, {"1:100", "large.pdf"}};
    for (const auto& c : choices) {
        rig.dialog->answers.push_back(dir.filePath(QString::fromLatin1(c.file)));
        QAction* scale = entry(view->exportButton()->menu(), QString::fromLatin1(c.scale));
        ASSERT_NE(scale, nullptr);
        scale->trigger();
        ASSERT_TRUE(rig.idle());
        EXPECT_EQ(rig.dialog->titles.back(), "Export plan and profile (PDF)");
        EXPECT_EQ(rig.dialog->suffixes.back(), "pdf");
    }
    EXPECT_EQ(pages(dir.filePath(QStringLiteral("one.pdf"))), 2);
    EXPECT_GE(pages(dir.filePath(QStringLiteral("large.pdf"))), 2);
    const Outcome text =
        runProcess("pdftotext", {dir.filePath(QStringLiteral("large.pdf")).toStdString(), "-"},
                   dir.path().toStdString());
    EXPECT_NE(text.out.find("Scale 1:100"), std::string::npos) << text.out;

    // A file that cannot be written is said where the user acted, and nothing is left.
    rig.dialog->answers.push_back(QStringLiteral("/proc/vexo-none/plan.pdf"));
    entry(view->exportButton()->menu(), QStringLiteral("Fit to page"))->trigger();
    ASSERT_TRUE(rig.idle());
    EXPECT_TRUE(rig.page->snackbar()->text().startsWith("Error saving /proc/vexo-none/plan.pdf"))
        << rig.page->snackbar()->text().toStdString();
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/vexo-none/plan.pdf")));

    QTest::keyClick(view->backButton(), Qt::Key_Escape);
    // The Data toolbar's entry is a submenu of its export menu.
    QMenu* all = nullptr;
    for (QMenu* menu : data->findChildren<QMenu*>())
        if (menu->title() == QStringLiteral("Export plan and profile (PDF)") &&
            qobject_cast<QMenu*>(menu->parentWidget()))
            all = menu;
    ASSERT_NE(all, nullptr);
    rig.dialog->answers.push_back(dir.filePath(QStringLiteral("all.pdf")));
    entry(all, QStringLiteral("Fit to page"))->trigger();
    ASSERT_TRUE(rig.idle());
    EXPECT_EQ(pages(dir.filePath(QStringLiteral("all.pdf"))), static_cast<int>(2 * sections));
}

} // namespace
} // namespace vexo::test
