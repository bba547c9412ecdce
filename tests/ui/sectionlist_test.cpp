// The Data tab's list of section cards: rows that follow the page state's sections without
// copying them, cards made only for the rows painted, and the keys of the list.

#include "windowrig.h"

#include "sectionlistmodel.h"
#include "sectionlistview.h"
#include "sectionview.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace vexo::test {
namespace {

Section sectionNamed(std::string name, int shots = 3) {
    Section s;
    s.name = std::move(name);
    s.dateSurvey = LocalDateTime::fromComponents(2024, 3, 5);
    for (int i = 0; i < shots; ++i) {
        Shot shot;
        shot.length = 1.0 + i;
        shot.headingIn = shot.headingOut = static_cast<std::int16_t>(i * 300);
        s.shots.push_back(shot);
    }
    return s;
}

SectionList listOf(std::initializer_list<const char*> names) {
    SectionList list;
    for (const char* name : names)
        list.sections.push_back(sectionNamed(name));
    return list;
}

QStringList titles(const SectionListModel& model) {
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown << model.index(row).data().toString();
    return shown;
}

TEST(SectionListModel, RowsFollowTheSectionsOfThePageState) {
    using Change = std::function<void(SectionList&, std::vector<bool>&)>;
    const struct {
        const char* what;
        Change change;
        std::size_t kept;
        QStringList shown;
        QStringList signalled; // what the view hears of it
    } cases[] = {
        {"nothing changed", [](SectionList&, std::vector<bool>&) {}, 3, {"A", "B", "C"}, {}},
        {"a section decoded after the others",
         [](SectionList& l, std::vector<bool>&) { l.sections.push_back(sectionNamed("D")); },
         3,
         {"A", "B", "C", "D"},
         {"inserted"}},
        {"another list",
         [](SectionList& l, std::vector<bool>&) {
             l = listOf({"X", "Y"});
         },
         0,
         {"X", "Y"},
         {"reset"}},
        {"the list emptied for a download",
         [](SectionList& l, std::vector<bool>&) { l.sections.clear(); },
         0,
         {},
         {"reset"}},
        {"a section renamed",
         [](SectionList& l, std::vector<bool>&) { l.sections[1].name = "Q"; },
         1,
         {"A", "Q", "C"},
         {"inserted", "removed"}},
        {"a section dated otherwise",
         [](SectionList& l, std::vector<bool>&) { l.sections[1].dateSurvey.minute += 1; },
         1,
         {"A", "B", "C"},
         {"inserted", "removed"}},
        {"a section surveyed the other way",
         [](SectionList& l, std::vector<bool>&) {
             l.sections[2].direction = SurveyDirection::SURVEY_OUT;
         },
         2,
         {"A", "B", "C"},
         {"inserted", "removed"}},
        {"the last section with another shot",
         [](SectionList& l, std::vector<bool>&) { l.sections[2].shots.emplace_back(); },
         2,
         {"A", "B", "C"},
         {"inserted", "removed"}},
        {"a section marked new",
         [](SectionList&, std::vector<bool>& isNew) {
             isNew = {false, true};
         },
         3,
         {"A", "B", "C"},
         {"changed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SectionList list = listOf({"A", "B", "C"});
        std::vector<bool> isNew;
        SectionListModel model(list, isNew);
        ASSERT_EQ(model.rowCount(), 3);
        QStringList signalled;
        const auto note = [&](const char* what) {
            return [&signalled, what] { signalled << what; };
        };
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, note("inserted"));
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, note("removed"));
        QObject::connect(&model, &QAbstractItemModel::modelReset, note("reset"));
        QObject::connect(&model, &QAbstractItemModel::dataChanged, note("changed"));
        c.change(list, isNew);
        EXPECT_EQ(model.sync(), c.kept);
        EXPECT_EQ(titles(model), c.shown);
        signalled.sort();
        EXPECT_EQ(signalled, c.signalled);
        // A second look finds nothing more to tell.
        EXPECT_EQ(model.sync(), static_cast<std::size_t>(model.rowCount()));
        EXPECT_EQ(signalled.size(), c.signalled.size());
    }
}

TEST(SectionListModel, ANewSectionSaysSoInItsName) {
    SectionList list = listOf({"A", "B"});
    std::vector<bool> isNew{false, true};
    SectionListModel model(list, isNew);
    EXPECT_EQ(model.index(0).data(Qt::AccessibleTextRole).toString(), "A, 2 shots, 2024-03-05");
    EXPECT_EQ(model.index(1).data(Qt::AccessibleTextRole).toString(),
              "B, 2 shots, 2024-03-05, new");
    EXPECT_FALSE(model.index(0).data(SectionListModel::IsNewRole).toBool());
    EXPECT_TRUE(model.index(1).data(SectionListModel::IsNewRole).toBool());
    // Flags shorter than the list leave the rest as not new.
    list.sections.push_back(sectionNamed("C"));
    model.sync();
    EXPECT_FALSE(model.index(2).data(SectionListModel::IsNewRole).toBool());
}

TEST(SectionListModel, KeepsTheCardsOfTheRowsPaintedLast) {
    SectionList list;
    for (int i = 0; i < static_cast<int>(SectionListModel::keptCards) + 20; ++i)
        list.sections.push_back(sectionNamed("S" + std::to_string(i), 2 + i % 5));
    const std::vector<bool> isNew;
    SectionListModel model(list, isNew);
    EXPECT_EQ(model.cardsMade(), 0u); // nothing before it is painted

    const SectionCard* first = &model.card(0);
    EXPECT_EQ(model.cardsMade(), 1u);
    EXPECT_EQ(&model.card(0), first);
    EXPECT_EQ(model.cardsMade(), 1u);
    EXPECT_TRUE(first->shows(list.sections[0]));

    // Painting every row keeps only the last ones: the first is made again when it returns.
    for (int row = 0; row < model.rowCount(); ++row)
        EXPECT_TRUE(model.card(row).shows(list.sections[row]));
    EXPECT_EQ(model.cardsKept(), SectionListModel::keptCards);
    const std::size_t made = model.cardsMade();
    model.card(model.rowCount() - 1);
    EXPECT_EQ(model.cardsMade(), made);
    model.card(0);
    EXPECT_EQ(model.cardsMade(), made + 1);

    // A shot changed where it lies: the card is made anew from it.
    list.sections[0].shots[1].length = 42.0;
    EXPECT_TRUE(model.card(0).shows(list.sections[0]));
    EXPECT_EQ(model.cardsMade(), made + 2);
}

// A window whose Data tab lists `count` sections, the list holding the keyboard.
struct ListRig {
    explicit ListRig(int count) {
        rig.start();
        page->resize(800, 1000); // room for a few cards
        for (int i = 0; i < count; ++i)
            rig.state().sectionList.sections.push_back(sectionNamed("S" + std::to_string(i)));
        rig.page->updateFromState();
        page->activateWindow();
        QApplication::setActiveWindow(page.get());
        list()->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        // A long list is laid out in batches, from the event loop.
        const QModelIndex last = list()->model()->index(count - 1, 0);
        processUntil([&] { return !list()->visualRect(last).isEmpty(); });
    }
    SectionListView* list() const { return page->dataPage()->list(); }
    int current() const { return list()->currentIndex().row(); }
    bool currentInView() const {
        const QRect rect = list()->visualRect(list()->currentIndex());
        return list()->viewport()->rect().contains(rect);
    }

    WindowRig rig;
    std::unique_ptr<MyHomePage>& page = rig.page;
};

// A short list, and one longer than a batch of the list's layout.
TEST(SectionListView, KeysMoveTheCurrentCardAndKeepItInView) {
    for (const int count : {40, 12000}) {
        SCOPED_TRACE(count);
        ListRig r(count);
        ASSERT_TRUE(r.list()->hasFocus());
        EXPECT_EQ(r.current(), 0); // the first card takes the focus with the list
        // A page is the whole cards the view shows, at least one.
        const int perPage =
            std::max(1, r.list()->viewport()->height() / (SectionCard::height() + 2));
        ASSERT_GE(perPage, 2);
        const struct {
            Qt::Key key;
            std::function<int(int)> expected; // from the row before
        } steps[] = {
            {Qt::Key_Down, [](int row) { return row + 1; }},
            {Qt::Key_Down, [](int row) { return row + 1; }},
            {Qt::Key_Up, [](int row) { return row - 1; }},
            {Qt::Key_End, [&](int) { return count - 1; }},
            {Qt::Key_Down, [](int row) { return row; }}, // stays on the last
            {Qt::Key_PageUp, [&](int row) { return row - perPage; }},
            {Qt::Key_Home, [](int) { return 0; }},
            {Qt::Key_Up, [](int) { return 0; }},
            {Qt::Key_PageDown, [&](int row) { return row + perPage; }},
        };
        for (const auto& step : steps) {
            const int before = r.current();
            QTest::keyClick(r.list(), step.key);
            SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
            EXPECT_EQ(r.current(), step.expected(before));
            EXPECT_TRUE(r.currentInView());
            EXPECT_TRUE(r.list()->hasFocus());
        }
    }
}

TEST(SectionListView, TheListIsOneTabStopAndEnterOpensTheCurrentCard) {
    ListRig r(40);
    QTest::keyClick(r.list(), Qt::Key_Down);
    QTest::keyClick(r.list(), Qt::Key_Down);
    QTest::keyClick(r.list(), Qt::Key_Tab);
    EXPECT_FALSE(r.list()->isAncestorOf(QApplication::focusWidget()));
    EXPECT_NE(QApplication::focusWidget(), r.list());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), r.list());
    EXPECT_EQ(r.current(), 2); // back where it was

    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(r.list(), key);
        SectionView* view = r.page->dataPage()->sectionView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->section().name, "S2");
        r.page->dataPage()->showList();
        EXPECT_TRUE(r.list()->hasFocus());
        EXPECT_EQ(r.current(), 2);
    }
}

// The list tells a screen reader of the current card when it moves (Qt sends the focus event
// while one listens); what the reader then reads is the focused child's name.
TEST(SectionListView, TheCurrentCardIsReadByItsName) {
    ListRig r(10);
    r.rig.state().sectionIsNew = {false, false, true};
    r.page->updateFromState();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(r.list());
    ASSERT_EQ(list->role(), QAccessible::List);
    const struct {
        Qt::Key key;
        QString heard;
    } steps[] = {
        {Qt::Key_Down, "S1, 2 shots, 2024-03-05"},
        {Qt::Key_Down, "S2, 2 shots, 2024-03-05, new"},
        {Qt::Key_End, "S9, 2 shots, 2024-03-05"},
    };
    for (const auto& step : steps) {
        QTest::keyClick(r.list(), step.key);
        QAccessibleInterface* focused = list->focusChild();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->text(QAccessible::Name), step.heard);
        EXPECT_TRUE(focused->state().focused);
        EXPECT_EQ(focused->role(), QAccessible::ListItem);
    }
}

} // namespace
} // namespace vexo::test
