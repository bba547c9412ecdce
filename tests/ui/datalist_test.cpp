// The Data tab's cards in columns, the filter above them and its count, the keys in two
// dimensions, and what the "#" counts.

#include "windowrig.h"

#include "sectioncarddelegate.h"
#include "sectionfiltermodel.h"
#include "sectionlistview.h"

#include <QHelpEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace vexo::test {
namespace {

Section surveyed(std::string name, int year, int month, int day, SurveyDirection direction,
                 int shots = 4) {
    Section s;
    s.name = std::move(name);
    s.dateSurvey = LocalDateTime::fromComponents(year, month, day, 10, 30);
    s.direction = direction;
    for (int i = 0; i < shots; ++i) {
        Shot shot;
        shot.length = 2.0 + i;
        shot.headingIn = shot.headingOut = static_cast<std::int16_t>(i * 450);
        s.shots.push_back(shot);
    }
    return s;
}

// A window showing `sections` without the instrument, `width` wide, the list with the keys.
struct DataRig {
    DataRig(std::vector<Section> sections, int width) {
        EXPECT_TRUE(rig.start());
        rig.page->resize(width, 900);
        rig.state().sectionList.sections = std::move(sections);
        rig.page->updateFromState();
        rig.page->activateWindow();
        QApplication::setActiveWindow(rig.page.get());
        QApplication::processEvents();
        data().list()->setFocus(Qt::TabFocusReason);
    }
    DataPage& data() const { return *rig.page->dataPage(); }
    SectionListView& list() const { return *data().list(); }
    std::vector<std::string> shownNames() const {
        std::vector<std::string> names;
        const QAbstractItemModel& model = *list().model();
        for (int row = 0; row < model.rowCount(); ++row)
            names.push_back(
                rig.state().sectionList.sections[list().sectionRow(model.index(row, 0))].name);
        return names;
    }
    Themed themed;
    WindowRig rig{withoutInstrument()};
};

std::vector<Section> cave() {
    return {surveyed("Entrance", 2026, 12, 7, SurveyDirection::SURVEY_IN),
            surveyed("Main Hall", 2026, 12, 7, SurveyDirection::SURVEY_OUT),
            surveyed("Sump", 2026, 11, 30, SurveyDirection::SURVEY_IN),
            surveyed("INLET", 2025, 12, 7, SurveyDirection::SURVEY_OUT),
            surveyed("Hall of Bats", 2026, 1, 12, SurveyDirection::SURVEY_IN)};
}

TEST(DataFilter, ShowsTheSectionsThatMatchEveryWordAndCountsThem) {
    const struct {
        const char* filter;
        std::vector<std::string> shown;
    } cases[] = {
        {"", {"Entrance", "Main Hall", "Sump", "INLET", "Hall of Bats"}},
        {"hall", {"Main Hall", "Hall of Bats"}},   // a part of the name, any case
        {"2026-12-07", {"Entrance", "Main Hall"}}, // the date as the card shows it
        {"2026-12", {"Entrance", "Main Hall"}},    // a part of the date
        {"12-07", {"Entrance", "Main Hall", "INLET"}},
        {"in", {"Entrance", "Sump", "Hall of Bats"}}, // the direction, not "INLET" or "Main"
        {"OUT", {"Main Hall", "INLET"}},
        {"hall out", {"Main Hall"}}, // every word must match
        {"  hall   2026-01  ", {"Hall of Bats"}},
        {"cave", {}},
    };
    DataRig r(cave(), 1024);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        r.data().filterField()->setText(QString::fromLatin1(c.filter));
        EXPECT_EQ(r.shownNames(), c.shown);
        const QString count = QString(c.filter).trimmed().isEmpty()
                                  ? QStringLiteral("5 sections")
                                  : QStringLiteral("%1 of 5 sections").arg(c.shown.size());
        EXPECT_EQ(r.data().countLabel()->text(), count);
    }
}

// The filter stays as typed while the sections change, and a card opened from the filtered
// list is the section it shows; back in the list, that card is current again.
TEST(DataFilter, OpensTheSectionOfAFilteredCard) {
    DataRig r(cave(), 1024);
    r.data().filterField()->setText("hall");
    r.list().setFocus();
    QTest::keyClick(&r.list(), Qt::Key_Right);
    QTest::keyClick(&r.list(), Qt::Key_Return);
    ASSERT_NE(r.data().sectionView(), nullptr);
    EXPECT_EQ(r.data().sectionView()->section().name, "Hall of Bats");
    r.data().showList();
    EXPECT_EQ(r.list().sectionRow(r.list().currentIndex()), 4);

    r.rig.state().sectionList.sections.push_back(
        surveyed("Upper Hall", 2027, 1, 1, SurveyDirection::SURVEY_IN));
    r.rig.page->updateFromState();
    EXPECT_EQ(r.shownNames(),
              (std::vector<std::string>{"Main Hall", "Hall of Bats", "Upper Hall"}));
    EXPECT_EQ(r.data().countLabel()->text(), "3 of 6 sections");
}

// From the filter field, Down or Enter goes on to the first card it shows.
TEST(DataFilter, DownOrEnterGoesOnToTheCards) {
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Return}) {
        DataRig r(cave(), 1024);
        QLineEdit* field = r.data().filterField();
        ASSERT_TRUE(field->isVisible());
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(field, "out");
        QTest::keyClick(field, key);
        EXPECT_TRUE(r.list().hasFocus());
        EXPECT_EQ(r.list().sectionRow(r.list().currentIndex()), 1) << "Main Hall";
        EXPECT_EQ(field->text(), "out");
    }
}

// Counts are written as the locale writes them.
TEST(DataFilter, CountsHaveThousandsSeparators) {
    std::vector<Section> many(12345, surveyed("A", 2026, 1, 1, SurveyDirection::SURVEY_IN, 2));
    many[7].name = "B";
    DataRig r(std::move(many), 1024);
    EXPECT_EQ(r.data().countLabel()->text(), "12,345 sections");
    r.data().filterField()->setText("a");
    EXPECT_EQ(r.data().countLabel()->text(), "12,344 of 12,345 sections");
    Section big = surveyed("C", 2026, 1, 1, SurveyDirection::SURVEY_IN, 1235);
    EXPECT_EQ(SectionCard::subtitle(big), "#1,234");
    EXPECT_EQ(SectionCard::countText(big), "1,234 shots");
}

// Left and Right step along a row of cards and on to the next; Up and Down keep the column;
// a page is as many rows as the view shows.
TEST(DataList, ArrowsMoveInTwoDimensions) {
    std::vector<Section> sections;
    for (int i = 0; i < 40; ++i)
        sections.push_back(
            surveyed("S" + std::to_string(i), 2026, 1, 1 + i % 28, SurveyDirection::SURVEY_IN));
    DataRig r(std::move(sections), 1600);
    SectionListView& list = r.list();
    const int columns = list.columns();
    ASSERT_EQ(columns, 3);
    const int rowsPerPage = std::max(1, list.viewport()->height() / (SectionCard::height() + 2));
    const auto current = [&] { return list.sectionRow(list.currentIndex()); };
    const struct {
        Qt::Key key;
        int expected;
    } steps[] = {
        {Qt::Key_Right, 1},
        {Qt::Key_Right, 2},
        {Qt::Key_Down, 2 + columns},
        {Qt::Key_Left, 1 + columns},
        {Qt::Key_Up, 1},
        {Qt::Key_Up, 1},
        {Qt::Key_PageDown, 1 + rowsPerPage * columns},
        {Qt::Key_PageUp, 1},
        {Qt::Key_End, 39},
        {Qt::Key_Home, 0},
    };
    ASSERT_EQ(current(), 0);
    for (const auto& step : steps) {
        QTest::keyClick(&list, step.key);
        EXPECT_EQ(current(), step.expected) << QKeySequence(step.key).toString().toStdString();
        EXPECT_TRUE(list.viewport()->rect().contains(list.visualRect(list.currentIndex())));
    }
}

// The "#" of a card says what it counts when the pointer rests on it; elsewhere the card has
// no tooltip.
TEST(DataList, TheCountsTooltipSaysWhatItCounts) {
    DataRig r({surveyed("Sump", 2026, 1, 1, SurveyDirection::SURVEY_IN, 10)}, 1024);
    SectionListView& list = r.list();
    const QModelIndex index = list.indexOfSection(0);
    const QRect item = list.visualRect(index);
    const QRect count = SectionCard::countRect(SectionCardDelegate::cardRect(item), list.font(),
                                               r.rig.state().sectionList.sections[0]);
    ASSERT_TRUE(item.contains(count));
    ASSERT_GT(count.width(), 0);
    // A tooltip fades out over a moment once hidden: the case without one comes first.
    const auto tipAt = [&](QPoint at) {
        QHelpEvent event(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
        QApplication::sendEvent(list.viewport(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipAt(item.topLeft() + QPoint(40, 40)), "") << "over the thumbnail";
    EXPECT_EQ(tipAt(count.center()), "9 shots");
    QToolTip::hideText();
}

} // namespace
} // namespace vexo::test
