// The first minutes with the window: what the Data page offers before any survey is shown,
// what a download came to, and what the window's title names.
#include "windowrig.h"

#include "cardlist.h"
#include "datapage.h"
#include "emptystate.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace vexo::test {
namespace {

const QString kHeadline = "No survey shown yet";
const QString kDropHint = "A saved .dmp file can also be dropped on the window";
const QString kConnectRequest = "Connect the Vexo to your computer and restart the application";

// Only the number of sections in the simulated memory is changed; the rest stays as in
// instantOptions.
SimInstrument::Options withSections(int sections) {
    auto options = instantOptions();
    options.memory.sections = sections;
    return options;
}

// The controls the Tab key reaches after `start`, once round.
std::vector<QWidget*> tabOrderAfter(QWidget* start) {
    std::vector<QWidget*> chain;
    start->setFocus(Qt::TabFocusReason);
    // The limit of 50 presses ends the loop even if the focus never comes round.
    for (int presses = 0; presses < 50; ++presses) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* reached = QApplication::focusWidget();
        // A widget met before ends the walk too, in case the focus settles into a circle that
        // leaves out `start`. `start` itself is never part of the result.
        if (!reached || reached == start || std::ranges::find(chain, reached) != chain.end())
            break;
        chain.push_back(reached);
    }
    return chain;
}

// Checks what a screen reader is told: the role of a button, and a name equal to the text on it.
void expectAnnouncedAsButton(QPushButton* button) {
    const QAccessibleInterface* access = QAccessible::queryAccessibleInterface(button);
    EXPECT_EQ(access->role(), QAccessible::Button);
    EXPECT_EQ(access->text(QAccessible::Name), button->text());
}

struct FirstMinutes : WithDumpFiles {};

TEST_F(FirstMinutes, WithTheInstrumentTheEmptyPageOffersTheDownloadUntilCardsAreShown) {
    WindowRig rig;
    // The window has to be active here, since the test follows the keyboard focus and presses keys
    // on focused buttons.
    ASSERT_TRUE(startActive(rig));
    DataPage* data = rig.page->dataPage();
    EmptyState* empty = data->emptyState();
    ASSERT_TRUE(empty->isVisible());
    // The empty page and the list of cards take turns: one is hidden whenever the other is shown,
    // here and after the download.
    EXPECT_FALSE(data->list()->isVisible());
    EXPECT_EQ(visibleTexts(empty), (QStringList{kHeadline, kDropHint}));
    EXPECT_EQ(empty->downloadButton()->text(), "Download from the Vexo");
    EXPECT_EQ(empty->openButton()->text(), "Open a saved dump");
    for (QPushButton* button : {empty->downloadButton(), empty->openButton()}) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_TRUE(button->isVisible());
        EXPECT_TRUE(button->isEnabled());
        expectAnnouncedAsButton(button);
    }

    // Tab goes on from the toolbar to the two buttons.
    const std::vector<QWidget*> chain = tabOrderAfter(data->surveyExportButton());
    // Stops the test before chain[0] and chain[1] are read from a chain that is too short.
    ASSERT_GE(chain.size(), 2u);
    EXPECT_EQ(chain[0], empty->downloadButton());
    EXPECT_EQ(chain[1], empty->openButton());

    // "Open a saved dump" asks for the file as "Open DMP" does; cancelled, nothing changes.
    QTest::mouseClick(empty->openButton(), Qt::LeftButton);
    ASSERT_TRUE(rig.idle());
    ASSERT_EQ(rig.dialog->titles.size(), 1u);
    EXPECT_EQ(rig.dialog->titles.back(), "Open DMP");
    EXPECT_TRUE(empty->isVisible());

    // Space on the focused download button downloads; the cards take the empty page's place.
    empty->downloadButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(empty->downloadButton(), Qt::Key_Space);
    ASSERT_TRUE(rig.idle());
    // "getname" was sent at the start; a single "getdata" after it shows that the Space key
    // started one download and that the cancelled dialog sent nothing.
    EXPECT_EQ(rig.sim->commandsReceived(), (std::vector<std::string>{"getname", "getdata"}));
    // Without this check, the comparison below would also pass with no cards and no sections.
    ASSERT_FALSE(data->cards().empty());
    EXPECT_EQ(cardTitles(*data), sectionNames(rig.state()));
    EXPECT_FALSE(empty->isVisible());
    EXPECT_TRUE(data->list()->isVisible());
}

TEST_F(FirstMinutes, WithoutTheInstrumentTheEmptyPageAsksForItAndOpensADump) {
    WindowRig rig(withoutInstrument());
    ASSERT_TRUE(startActive(rig));
    MyHomePage& page = *rig.page;
    // Looked up by type in the whole window, because this empty page belongs to the layout without
    // the instrument and not to the Data page.
    auto* empty = page.findChild<EmptyState*>();
    ASSERT_NE(empty, nullptr);
    ASSERT_TRUE(empty->isVisible());
    EXPECT_EQ(visibleTexts(empty), (QStringList{kHeadline, kConnectRequest, kDropHint}));
    // isVisibleTo asks whether the button would be shown along with the page, so the answer is
    // about the button being hidden and not about the window around it.
    EXPECT_FALSE(empty->downloadButton()->isVisibleTo(&page));
    EXPECT_EQ(empty->openButton(), page.openSavedButton());
    expectAnnouncedAsButton(empty->openButton());

    // The first Tab reaches "Open a saved dump", and Space opens the file chosen.
    QTest::keyClick(&page, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), empty->openButton());
    // The answer has to be queued before the key press, because the press is what opens the
    // dialog.
    rig.dialog->answers.push_back(writeDmp("cave.dmp", sampleDump(3)));
    QTest::keyClick(empty->openButton(), Qt::Key_Space);
    ASSERT_TRUE(rig.idle());
    const DataPage* data = page.dataPage();
    ASSERT_NE(data, nullptr);
    // The Data page takes its place through the event loop, so being idle is not enough to find it
    // visible.
    ASSERT_TRUE(processUntil([&] { return data->isVisible(); }));
    EXPECT_EQ(data->cards().size(), 3u);
    EXPECT_FALSE(empty->isVisible());
    // There are two empty pages, the window's and the Data page's own, and neither may remain once
    // the cards are shown.
    EXPECT_FALSE(data->emptyState()->isVisible());
}

TEST_F(FirstMinutes, TheDownloadButtonWaitsWhileACommandRuns) {
    // An instrument whose memory is empty: the page stays empty after the download.
    auto options = withSections(0);
    // A latency of 150 ms keeps the download running while the checks between the click and idle()
    // are made. With instant replies it could be over before them.
    options.timing.latency = std::chrono::milliseconds(150);
    WindowRig rig(options);
    ASSERT_TRUE(rig.start());
    EmptyState* empty = rig.page->dataPage()->emptyState();
    QTest::mouseClick(empty->downloadButton(), Qt::LeftButton);
    // The state is busy as soon as the click returns, before the buttons have had a chance to
    // change.
    ASSERT_TRUE(rig.state().busy);
    // The buttons follow the state with the next update of the window, so their enabled state is
    // read only after it.
    ASSERT_TRUE(rig.repainted());
    EXPECT_FALSE(empty->downloadButton()->isEnabled());
    EXPECT_FALSE(empty->openButton()->isEnabled());
    QTest::mouseClick(empty->downloadButton(), Qt::LeftButton); // no second download

    ASSERT_TRUE(rig.idle());
    // One "getdata" for two clicks: the second click met a disabled button and had no effect.
    EXPECT_EQ(rig.sim->commandsReceived(), (std::vector<std::string>{"getname", "getdata"}));
    EXPECT_TRUE(empty->isVisible());
    EXPECT_TRUE(empty->downloadButton()->isEnabled());
    EXPECT_TRUE(empty->openButton()->isEnabled());
}

// Each row gives a way for a download to end, the notice it must leave and whether the empty page
// stays. A failure that still brought whole sections shows cards; one that brought none leaves the
// empty page.
TEST_F(FirstMinutes, TheNoticeSaysWhatADownloadBrought) {
    std::vector<std::uint8_t> cutDump = sampleDump(3);
    // Ten bytes off the end damage only the last of the three sections, so the notice must speak
    // of 2 sections.
    cutDump.resize(cutDump.size() - 10);
    const struct {
        const char* what;
        SimInstrument::Options options;
        // May be empty, for cases that need no change to the simulator after the start.
        std::function<void(SimInstrument&)> prepare;
        QString notice;
        bool whole; // else how the notice begins, followed by the details of the failure
        bool emptyPage;
    } cases[] = {
        {"three sections", withSections(3), {}, "Downloaded 3 sections", true, false},
        {"one section", withSections(1), {}, "Downloaded 1 section", true, false},
        {"empty memory", withSections(0), {}, "The Vexo's memory holds no section", true, true},
        {"dump cut short", instantOptions(), [&](SimInstrument& sim) { sim.setDump(cutDump); },
         "Downloaded 2 sections; the dump stopped early: ", false, false},
        {"link failed mid-download", withSections(3),
         [](SimInstrument& sim) { sim.faults().readErrorAfter = 200; },
         "Download incomplete: ", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new window for each case, so that no notice or card from the case before can be taken
        // for this one's.
        WindowRig rig(c.options);
        ASSERT_TRUE(rig.start());
        // Runs after the start, so the fault or the changed dump affects the download and not the
        // first connection. The test for an empty function is needed because calling one throws.
        if (c.prepare)
            c.prepare(*rig.sim);
        DataPage* data = rig.page->dataPage();
        EXPECT_FALSE(data->noticeLabel()->isVisible());
        QTest::mouseClick(data->readButton(), Qt::LeftButton);
        ASSERT_TRUE(rig.idle());
        const QString notice = data->noticeLabel()->text();
        EXPECT_TRUE(data->noticeLabel()->isVisible());
        // Failure notices end with details that are not fixed here, so only their beginning is
        // compared.
        if (c.whole)
            EXPECT_EQ(notice, c.notice);
        else
            EXPECT_TRUE(notice.startsWith(c.notice)) << notice.toStdString();
        EXPECT_EQ(data->emptyState()->isVisible(), c.emptyPage);
    }
}

TEST_F(FirstMinutes, TheWindowTitleNamesWhatIsShown) {
    WindowRig rig;
    ASSERT_TRUE(rig.start());
    MyHomePage& page = *rig.page;
    EXPECT_EQ(page.windowTitle(), "Vexo Link");

    QToolButton* read = page.dataPage()->readButton();
    QTest::mouseClick(read, Qt::LeftButton);
    ASSERT_TRUE(rig.idle());
    // The time is that of the rig's clock, which reads 10:45 until a test sets it.
    EXPECT_EQ(page.windowTitle(), "Download 10:45 \u2014 Vexo Link");

    page.openFile(writeDmp("cave.dmp", sampleDump(2)));
    ASSERT_TRUE(rig.idle());
    EXPECT_EQ(page.windowTitle(), "cave.dmp \u2014 Vexo Link");

    // The later download replaces the file, and is named by its own time.
    rig.clock->set(LocalDateTime::fromComponents(2024, 5, 21, 9, 5, 0));
    QTest::mouseClick(read, Qt::LeftButton);
    ASSERT_TRUE(rig.idle());
    EXPECT_EQ(page.windowTitle(), "Download 09:05 \u2014 Vexo Link");

    // A download that brings no section shows nothing.
    rig.sim->setDump(std::vector<std::uint8_t>{});
    QTest::mouseClick(read, Qt::LeftButton);
    ASSERT_TRUE(rig.idle());
    EXPECT_EQ(page.windowTitle(), "Vexo Link");

    // A second window, without the instrument, shows that the title follows the opened file in
    // that layout too.
    WindowRig without(withoutInstrument());
    ASSERT_TRUE(without.start());
    EXPECT_EQ(without.page->windowTitle(), "Vexo Link");
    without.page->openFile(writeDmp("survey.dmp", sampleDump(1)));
    ASSERT_TRUE(without.idle());
    EXPECT_EQ(without.page->windowTitle(), "survey.dmp \u2014 Vexo Link");
}

} // namespace
} // namespace vexo::test
