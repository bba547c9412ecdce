// The window at the sizes surveyors use, from the smallest supported to a maximised full-HD
// screen, also at twice the scale (where 1920×1080 device pixels are 960×540 of layout):
// what must be on screen is there whole, and nothing is cut.

#include "windowrig.h"

#include "cardlist.h"
#include "clipage.h"
#include "consoletext.h"
#include "datapage.h"
#include "planview.h"
#include "profileview.h"
#include "sectioncarddelegate.h"
#include "sectionview.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

#include <set>

namespace vexo::test {
namespace {

const QSize windowSizes[] = {{640, 480}, {1024, 768}, {1920, 1080}, {960, 540}};

// Shown, and not cut by the window or by any widget it lies in.
::testing::AssertionResult whole(const QWidget* widget, const QWidget* window) {
    if (!widget)
        return ::testing::AssertionFailure() << "no widget";
    if (!widget->isVisible())
        return ::testing::AssertionFailure() << widget->metaObject()->className() << " hidden";
    for (const QWidget* w = widget; w != window; w = w->parentWidget()) {
        const QRect inParent(w->mapTo(w->parentWidget(), QPoint(0, 0)), w->size());
        if (!w->parentWidget()->rect().contains(inParent))
            return ::testing::AssertionFailure()
                   << widget->metaObject()->className() << " '"
                   << widget->accessibleName().toStdString() << "' cut by "
                   << w->parentWidget()->metaObject()->className();
    }
    return ::testing::AssertionSuccess();
}

// A label shows all its text: wrapped, it is as tall as the text needs; else as wide.
::testing::AssertionResult allText(const QLabel* label) {
    const bool fits = label->wordWrap() ? label->height() >= label->heightForWidth(label->width())
                                        : label->width() >= label->sizeHint().width();
    if (fits)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cut: " << label->text().toStdString();
}

struct SizedWindow {
    explicit SizedWindow(QSize size) {
        rig.page->resize(size);
        EXPECT_TRUE(rig.start());
        rig.page->resize(size);
        click(rig.page->dataPage()->readButton());
        EXPECT_TRUE(rig.idle());
        QApplication::processEvents();
    }
    static void click(QAbstractButton* button) {
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    Themed themed;
    WindowRig rig{[] {
        auto options = instantOptions();
        options.memory.sections = 12;
        return options;
    }()};
};

TEST(WindowSizes, TheDataTabShowsItsToolsAndWholeCardsInColumns) {
    for (const QSize size : windowSizes) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        SizedWindow w(size);
        MyHomePage& page = *w.rig.page;
        ASSERT_EQ(page.size(), size);
        DataPage& data = *page.dataPage();
        const QTabBar* tabs = page.tabBar();
        ASSERT_TRUE(whole(tabs, &page));
        for (int i = 0; i < tabs->count(); ++i)
            EXPECT_GE(tabs->tabRect(i).width(),
                      tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)))
                << tabs->tabText(i).toStdString();
        for (const QToolButton* button :
             {data.openButton(), data.recentButton(), data.readButton(), data.saveButton(),
              data.exportButton(), data.surveyExportButton()})
            EXPECT_TRUE(whole(button, &page));
        EXPECT_TRUE(whole(data.filterField(), &page));
        EXPECT_TRUE(whole(data.countLabel(), &page));
        EXPECT_TRUE(allText(data.countLabel()));
        EXPECT_EQ(data.countLabel()->text(), "12 sections");
        EXPECT_TRUE(whole(data.noticeLabel(), &page));
        EXPECT_TRUE(allText(data.noticeLabel()));

        // The first row of cards whole, as many side by side as the width holds, all alike.
        const SectionListView& list = *data.list();
        ASSERT_TRUE(whole(&list, &page));
        const int itemWidth = SectionCard::width() + 2 * SectionCardDelegate::sideMargin;
        const int fit = std::max(1, list.viewport()->width() / itemWidth);
        std::set<int> lefts;
        for (int row = 0; row < fit; ++row) {
            const QRect card = list.visualRect(list.indexOfSection(row));
            EXPECT_EQ(cardRect(data, row), card) << "card " << row << " cut";
            EXPECT_EQ(card.width(), itemWidth);
            lefts.insert(card.left());
        }
        EXPECT_EQ(static_cast<int>(lefts.size()), fit);
        EXPECT_EQ(list.columns(), fit);
        // The next card starts the second row.
        EXPECT_GT(list.visualRect(list.indexOfSection(fit)).top(),
                  list.visualRect(list.indexOfSection(0)).top());
    }
    // A maximised full-HD window shows four cards a row, not one stretched across it.
    SizedWindow wide(QSize(1920, 1080));
    EXPECT_EQ(wide.rig.page->dataPage()->list()->columns(), 4);
}

TEST(WindowSizes, TheSectionViewShowsItsToolsHeaderAndAPlanThatFits) {
    for (const QSize size : windowSizes) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        SizedWindow w(size);
        MyHomePage& page = *w.rig.page;
        DataPage& data = *page.dataPage();
        data.showSection(1);
        QApplication::processEvents();
        SectionView* view = data.sectionView();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(whole(view, &page));
        for (const QToolButton* button :
             {view->backButton(), view->fitButton(), view->exportButton()})
            EXPECT_TRUE(whole(button, &page));
        EXPECT_TRUE(whole(view->header(), &page));
        EXPECT_TRUE(allText(view->header()));
        PlanView* plan = view->planView();
        EXPECT_TRUE(whole(plan, &page));
        EXPECT_TRUE(whole(view->profileView(), &page));
        EXPECT_GE(plan->height(), SectionView::minimumDrawingsShare * view->height());
        const QTableView* table = view->shotTable();
        EXPECT_TRUE(whole(table, &page));
        EXPECT_GT(table->height(), table->horizontalHeader()->height());

        // Fitted, every station is drawn inside what the plan shows.
        for (const bool afterFit : {false, true}) {
            if (afterFit) {
                plan->zoomAbout(QPointF(10, 10), 3.0);
                QTest::mouseClick(view->fitButton(), Qt::LeftButton);
            }
            const SectionGeometry geometry = sectionGeometry(view->section());
            ASSERT_GT(geometry.stations.size(), 2u);
            for (const Point& station : geometry.stations)
                EXPECT_TRUE(QRectF(plan->rect()).contains(plan->toScreen(station)))
                    << (afterFit ? "after fit" : "as opened");
        }
    }
}

TEST(WindowSizes, TheCliTabShowsTheFieldAndTheNewestEntry) {
    for (const QSize size : windowSizes) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        SizedWindow w(size);
        MyHomePage& page = *w.rig.page;
        page.tabBar()->setCurrentIndex(2);
        CliPage& cli = *page.cliPage();
        cli.commandField()->setText("listcommands");
        QTest::keyClick(cli.commandField(), Qt::Key_Return);
        ASSERT_TRUE(w.rig.idle());
        EXPECT_TRUE(whole(cli.commandField(), &page));
        EXPECT_TRUE(whole(cli.commandLabel(), &page));
        // The answer's card ends within the console's view.
        const QWidget* last = cli.consoleCards().back()->parentWidget();
        const QWidget* viewport = cli.console()->viewport();
        const QRect inView(last->mapTo(viewport, QPoint(0, 0)), last->size());
        EXPECT_LE(inView.bottom(), viewport->rect().bottom());
        EXPECT_GE(inView.bottom(), 0);
    }
}

} // namespace
} // namespace vexo::test
