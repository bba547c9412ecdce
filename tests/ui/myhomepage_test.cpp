#include "windowrig.h"

#include "busyindicator.h"
#include "clipage.h"
#include "datapage.h"
#include "myapp.h"
#include "sectioncard.h"
#include "sectioncarddelegate.h"
#include "settingspage.h"
#include "theme.h"
#include "titlebar.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <set>

namespace vexo::test {
namespace {

// The null check is an ASSERT inside a helper, so it ends only this function: the calling test is
// marked failed but runs on. A disabled button is clicked all the same, and Qt drops the event;
// the tests for repeated clicks depend on that.
void click(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// Replaces whatever the field holds, then presses Return, so the text goes through the field's own
// submit path and not straight to the state.
void submit(QLineEdit* field, const QString& text) {
    field->setText(text);
    QTest::keyClick(field, Qt::Key_Return);
}

// A latency of 150 ms keeps a command under way long enough for a test to look at the busy window
// before the reply arrives. With the instant options that moment could already be over.
SimInstrument::Options slowOptions() {
    auto options = instantOptions();
    options.timing.latency = std::chrono::milliseconds(150);
    return options;
}

// Gathers the controls that must be disabled during a command. The Settings page is searched
// recursively by type, so a push button or radio button added there later is covered without a
// change here. The pointers are borrowed from the page and must not outlive it.
std::vector<const QAbstractButton*> commandControls(const MyHomePage& page) {
    std::vector<const QAbstractButton*> controls{page.dataPage()->readButton(),
                                                 page.dataPage()->saveButton(),
                                                 page.dataPage()->exportButton()};
    // Only push buttons and radio buttons are matched; another kind of control on the Settings
    // page would need a loop of its own.
    for (const auto* b : page.settingsPage()->findChildren<QPushButton*>())
        controls.push_back(b);
    for (const auto* b : page.settingsPage()->findChildren<QRadioButton*>())
        controls.push_back(b);
    return controls;
}

TEST(MyApp, NamesTheApplicationWithLocaleAndTheme) {
    const QString styleSheet = qApp->styleSheet();
    const QPalette palette = QApplication::palette();
    const QFont font = QApplication::font();
    {
        MyApp root(*qApp);
        EXPECT_EQ(QApplication::applicationName(), "Vexo Link");
        EXPECT_EQ(QLocale().name(), "en_US");
        EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), QColor(0x15, 0x65, 0xC0));
        WindowRig rig;
        EXPECT_EQ(rig.page->windowTitle(), "Vexo Link");
        EXPECT_EQ(rig.page->title, "Vexo Link");
        EXPECT_EQ(rig.page->titleBar()->titleLabel()->text(), "Vexo Link");
    }
    qApp->setStyleSheet(styleSheet);
    QApplication::setPalette(palette);
    QApplication::setFont(font);
}

TEST(MainWindow, NotConnectedShowsOnlyTheRequestAndTheWaysToASavedDump) {
    const struct {
        const char* what;
        bool pluggedIn;
        bool portBusy;
        QString status;
        QStringList told; // the Data line and the notice
    } cases[] = {
        {"no instrument", false, false, "Vexo Not detected", {}},
        {"port held by another program", true, true,
         "Vexo found on /dev/ttyACM0 but it cannot be opened: device or resource busy",
         QStringList(2, "Vexo found on /dev/ttyACM0 but it cannot be opened: device or resource "
                        "busy. Another program may hold it: close that program, and the Vexo is "
                        "connected at the next look")},
    };
    for (const auto& c : cases) {
        auto options = instantOptions();
        options.pluggedIn = c.pluggedIn;
        WindowRig rig(options, [&](SimInstrument& sim) { sim.faults().portBusy = c.portBusy; });
        ASSERT_TRUE(rig.start()) << c.what;
        const MyHomePage& page = *rig.page;
        EXPECT_FALSE(rig.state().isConnected) << c.what;
        EXPECT_EQ(page.tabBar(), nullptr) << c.what;
        EXPECT_TRUE(page.findChildren<QTabBar*>().isEmpty()) << c.what;
        EXPECT_TRUE(page.findChildren<DataPage*>().isEmpty()) << c.what;
        EXPECT_TRUE(page.findChildren<CliPage*>().isEmpty()) << c.what;
        QStringList texts = visibleTexts(&page);
        texts.removeOne(page.titleBar()->titleLabel()->text());
        texts.removeOne(page.titleBar()->versionLabel()->text());
        EXPECT_EQ(texts,
                  (QStringList{c.status, "No survey shown yet", "Connect the Vexo to your computer",
                               "A saved .dmp file can also be dropped on the window"} +
                   c.told))
            << c.what;
        EXPECT_EQ(page.notConnectedLabel()->alignment(), Qt::AlignCenter);
        EXPECT_FALSE(page.titleBar()->busyIndicator()->isVisibleTo(&page)) << c.what;
    }
}

TEST(MainWindow, FirstDrawingShowsBusyAndEmptyBracketsThenTheName) {
    WindowRig rig(slowOptions());
    // The constructor has drawn the window once, with the name query under way.
    const TitleBar* bar = rig.page->titleBar();
    // The window has not been shown yet, so isVisible() would be false for every child.
    // isVisibleTo() asks instead whether the widget would appear once the page does.
    EXPECT_TRUE(bar->busyIndicator()->isVisibleTo(rig.page.get()));
    EXPECT_EQ(bar->connectionLabel()->text(), "[] Connected on /dev/ttyACM0");
    EXPECT_EQ(bar->serialLabel()->text(), " SN E6614C311B4A7D29");
    EXPECT_FALSE(bar->notDetectedLabel()->isVisibleTo(rig.page.get()));
    ASSERT_NE(rig.page->tabBar(), nullptr);

    rig.page->show();
    EXPECT_TRUE(bar->busyIndicator()->isAnimating());
    // The angle is read after show() and then awaited while events run: a spinner that claims to
    // animate but never turns would fail here.
    const int angle = bar->busyIndicator()->angle();
    EXPECT_TRUE(processUntil([&] { return bar->busyIndicator()->angle() != angle; }));

    ASSERT_TRUE(rig.idle());
    EXPECT_EQ(bar->connectionLabel()->text(), "[Vexo-0042] Connected on /dev/ttyACM0");
    EXPECT_FALSE(bar->busyIndicator()->isVisible());
    EXPECT_FALSE(bar->busyIndicator()->isAnimating());
    // The size is checked once the indicator is hidden, so its dimensions must not collapse when
    // it stops.
    EXPECT_EQ(bar->busyIndicator()->size(), QSize(20, 20));
}

TEST(MainWindow, TabsSpanTheWidthAndOpenOnData) {
    WindowRig rig;
    ASSERT_TRUE(rig.start());
    QTabBar* tabs = rig.page->tabBar();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(0), "Data");
    EXPECT_EQ(tabs->tabText(1), "Settings");
    EXPECT_EQ(tabs->tabText(2), "CLI");
    EXPECT_EQ(tabs->tabText(3), "Cave");
    EXPECT_EQ(rig.page->selectedTab(), 0);
    EXPECT_TRUE(rig.page->dataPage()->isVisible());
    EXPECT_EQ(tabs->width(), rig.page->width());
    int covered = 0;
    for (int i = 0; i < tabs->count(); ++i)
        covered += tabs->tabRect(i).width();
    EXPECT_GE(covered, tabs->width() - 3); // rounding of the three shares
}

TEST(MainWindow, CommandControlsAreDisabledWhileBusyAndTabsAreNot) {
    WindowRig rig(slowOptions());
    ASSERT_TRUE(rig.start());
    MyHomePage& page = *rig.page;
    // Save and export wait for something to save; reading does not.
    EXPECT_TRUE(page.dataPage()->readButton()->isEnabled());

    click(page.dataPage()->readButton());
    ASSERT_TRUE(rig.state().busy);
    ASSERT_TRUE(rig.repainted());
    for (const QAbstractButton* control : commandControls(page))
        EXPECT_FALSE(control->isEnabled())
            << control->text().toStdString() << control->toolTip().toStdString();
    EXPECT_TRUE(page.titleBar()->busyIndicator()->isVisible());

    // Tabs stay usable; the CLI field stays editable but submits nothing.
    QTabBar* tabs = page.tabBar();
    EXPECT_TRUE(tabs->isEnabled());
    for (int i = 0; i < tabs->count(); ++i)
        EXPECT_TRUE(tabs->isTabEnabled(i));
    click(page.dataPage()->readButton()); // disabled: no second command
    tabs->setCurrentIndex(2);
    EXPECT_EQ(page.selectedTab(), 2);
    EXPECT_TRUE(page.cliPage()->isVisible());
    QLineEdit* field = page.cliPage()->commandField();
    EXPECT_TRUE(field->isEnabled());
    EXPECT_FALSE(field->isReadOnly());
    const QStringList before = rig.state().consoleLines;
    submit(field, "listcommands");
    EXPECT_EQ(rig.state().consoleLines, before);
    EXPECT_EQ(field->text(), "listcommands");

    ASSERT_TRUE(rig.idle());
    EXPECT_EQ(rig.sim->commandsReceived(), (std::vector<std::string>{"getname", "getdata"}));
    for (const QAbstractButton* control :
         {page.dataPage()->readButton(), page.dataPage()->saveButton(),
          page.dataPage()->exportButton()})
        EXPECT_TRUE(control->isEnabled());
    EXPECT_FALSE(page.titleBar()->busyIndicator()->isVisible());
}

TEST(MainWindow, ToolbarButtonsCarryTheirTooltipsAndOperations) {
    WindowRig rig;
    ASSERT_TRUE(rig.start());
    const DataPage* data = rig.page->dataPage();
    EXPECT_EQ(data->readButton()->toolTip(), "Read Data from Device");
    EXPECT_FALSE(data->readButton()->icon().isNull());

    // Nothing downloaded yet: the save buttons are off and a click asks for no file.
    QTest::mouseClick(data->saveButton(), Qt::LeftButton);
    QTest::mouseClick(data->exportButton(), Qt::LeftButton);
    ASSERT_TRUE(rig.idle());
    EXPECT_TRUE(rig.dialog->titles.empty());

    click(data->readButton());
    ASSERT_TRUE(rig.idle());
    EXPECT_EQ(rig.sim->commandsReceived().back(), "getdata");
    EXPECT_EQ(data->saveButton()->toolTip(), "Save as DMP");
    EXPECT_EQ(data->exportButton()->toolTip(), "Export as XLS");
    // Both ask for a file (and are cancelled here).
    click(data->saveButton());
    click(data->exportButton());
    ASSERT_TRUE(rig.idle());
    ASSERT_EQ(rig.dialog->titles.size(), 2u);
    EXPECT_EQ(rig.dialog->titles[0], "Save as DMP");
}

TEST(MainWindow, ASecondDownloadReplacesTheCards) {
    auto options = instantOptions();
    options.memory.sections = 3;
    options.memory.seed = 11;
    WindowRig rig(options);
    ASSERT_TRUE(rig.start());
    DataPage& data = *rig.page->dataPage();
    EXPECT_EQ(cardCount(data), 0u);

    click(data.readButton());
    ASSERT_TRUE(rig.idle());
    ASSERT_EQ(rig.state().sectionList.sections.size(), 3u);
    EXPECT_EQ(cardTitles(data), sectionNames(rig.state()));

    // The instrument now holds another survey, with fewer sections.
    SurveyMemoryOptions other;
    other.seed = 99;
    other.sections = 2;
    other.now = kNow;
    rig.sim->memory() = generateSurveyMemory(other);
    click(data.readButton());
    ASSERT_TRUE(rig.idle());
    ASSERT_EQ(rig.state().sectionList.sections.size(), 2u);
    EXPECT_EQ(cardTitles(data), sectionNames(rig.state()));
    rig.page->repaint();
    const SectionListModel& model = *data.sectionModel();
    for (int row = 0; row < 2; ++row) {
        EXPECT_TRUE(model.card(row).shows(rig.state().sectionList.sections[row]));
        EXPECT_FALSE(cardRect(data, row).isEmpty());
    }
    // Nothing made for the earlier download is kept: its third card is gone too.
    EXPECT_LE(model.cardsKept(), 2u) << "a card of the earlier download is left";
    // The cards are painted by the list: no widget per section.
    EXPECT_TRUE(data.list()->viewport()->findChildren<QWidget*>().isEmpty());
}

TEST(MainWindow, CardsAreLaidOutByTheEndOfTheRepaint) {
    WindowRig rig;
    rig.page->resize(520, 420); // room for less than two cards
    ASSERT_TRUE(rig.start());
    click(rig.page->dataPage()->readButton());
    ASSERT_TRUE(rig.idle());
    const DataPage& data = *rig.page->dataPage();
    const std::size_t cards = cardCount(data);
    ASSERT_GE(cards, 2u);
    const QRect first = data.list()->visualRect(data.list()->indexOfSection(0));
    EXPECT_EQ(first.height(), SectionCard::height() + 2);
    // Every card is as wide as the others, whatever the window.
    EXPECT_EQ(first.width(), SectionCard::width() + 2 * SectionCardDelegate::sideMargin);
    const QScrollBar* bar = data.list()->verticalScrollBar();
    EXPECT_GE(bar->maximum() + bar->pageStep(), static_cast<int>(cards) * first.height());
}

TEST(MainWindow, CardsAreBuiltOncePerSection) {
    WindowRig rig;
    ASSERT_TRUE(rig.start());
    DataPage& data = *rig.page->dataPage();
    click(data.readButton());
    ASSERT_TRUE(rig.idle());
    rig.page->repaint();
    const std::size_t made = data.sectionModel()->cardsMade();
    ASSERT_GT(made, 0u);
    // Only what is on screen: the instrument holds more sections than fit.
    EXPECT_LT(made, cardCount(data));

    // Busy on and off again, and a tab change: many repaints, no card made again.
    const int repaints = rig.page->repaintCount();
    rig.state().launch(rig.state().getCurrentClickThreshold());
    ASSERT_TRUE(rig.idle());
    rig.page->tabBar()->setCurrentIndex(2);
    rig.page->tabBar()->setCurrentIndex(0);
    rig.page->updateFromState();
    rig.page->repaint();
    EXPECT_GT(rig.page->repaintCount(), repaints);
    EXPECT_EQ(data.sectionModel()->cardsMade(), made);
}

TEST(MainWindow, UnpluggedInstrumentSwitchesToTheNotConnectedLayout) {
    const struct {
        const char* from;
        std::function<void(MyHomePage&)> start;
    } cases[] = {
        {"Data tab", [](MyHomePage& page) { click(page.dataPage()->readButton()); }},
        {"CLI tab",
         [](MyHomePage& page) {
             page.tabBar()->setCurrentIndex(2);
             submit(page.cliPage()->commandField(), "listcommands");
         }},
    };
    for (const auto& c : cases) {
        WindowRig rig;
        ASSERT_TRUE(rig.start());
        ASSERT_NE(rig.page->tabBar(), nullptr);
        rig.sim->setPluggedIn(false);
        c.start(*rig.page);
        ASSERT_TRUE(rig.idle()) << c.from;
        EXPECT_EQ(rig.state().consoleLines.back(), "Error Opening Port") << c.from;
        EXPECT_EQ(rig.page->tabBar(), nullptr) << c.from;
        for (const QTabBar* bar : rig.page->findChildren<QTabBar*>())
            EXPECT_FALSE(bar->isVisible()) << c.from;
        EXPECT_TRUE(rig.page->notConnectedLabel()->isVisible()) << c.from;
        EXPECT_TRUE(rig.page->titleBar()->notDetectedLabel()->isVisible()) << c.from;
        EXPECT_FALSE(rig.page->titleBar()->connectionLabel()->isVisible()) << c.from;
        EXPECT_FALSE(rig.state().cliScrollController.hasClients()) << c.from;
    }
}

TEST(MainWindow, VersionLineReadsUnknownWithoutVersionInformation) {
    WindowRig rig;
    ASSERT_TRUE(rig.start());
    const QLabel* version = rig.page->titleBar()->versionLabel();
    EXPECT_EQ(version->text(), rig.state().packageInfo.version);
    EXPECT_EQ(version->font().pixelSize(), 12);

    rig.state().packageInfo = PackageInfo{};
    // Assigning the package information draws nothing by itself; the refresh requests the repaint
    // that the next line waits for. The label pointer taken earlier is used again, so the same
    // label has to be updated in place.
    rig.state().refresh();
    ASSERT_TRUE(rig.repainted());
    EXPECT_EQ(version->text(), "Unknown");
}

TEST(MainWindow, ADoubleClickStartsOneExchange) {
    WindowRig rig(slowOptions());
    ASSERT_TRUE(rig.start());
    MyHomePage& page = *rig.page;
    // The second click comes before any repaint could run.
    click(page.dataPage()->readButton());
    // No events are processed between the click and this check, so the button has to be disabled
    // by the click handling itself and not by the later repaint.
    EXPECT_FALSE(page.dataPage()->readButton()->isEnabled()) << "disabled at once";
    EXPECT_FALSE(page.dataPage()->saveButton()->isEnabled());
    click(page.dataPage()->readButton());
    ASSERT_TRUE(rig.idle());
    EXPECT_EQ(rig.sim->commandsReceived(), (std::vector<std::string>{"getname", "getdata"}));
    // The console holds the command once as well, so the second click left no trace there either.
    EXPECT_EQ(rig.state().consoleLines.count("getdata"), 1);
    EXPECT_TRUE(rig.state().isConnected);
    EXPECT_TRUE(page.dataPage()->readButton()->isEnabled());

    // The same on the Settings tab: a second click on a read button while the first runs.
    rig.page->tabBar()->setCurrentIndex(1);
    const auto buttons = page.settingsPage()->findChildren<QPushButton*>();
    const auto read = std::find_if(buttons.begin(), buttons.end(),
                                   [](QPushButton* b) { return b->text() == "GET CURRENT"; });
    ASSERT_NE(read, buttons.end());
    ASSERT_TRUE((*read)->isEnabled());
    // Only the growth is compared, since the download above is already in the list; two clicks may
    // add just one command.
    const auto commands = rig.sim->commandsReceived().size();
    click(*read);
    EXPECT_FALSE((*read)->isEnabled());
    click(*read);
    ASSERT_TRUE(rig.idle());
    EXPECT_EQ(rig.sim->commandsReceived().size(), commands + 1);
}

TEST(MainWindow, RefreshesAreCoalescedIntoOneRepaint) {
    WindowRig rig;
    ASSERT_TRUE(rig.start());
    const int before = rig.page->repaintCount();
    for (int i = 0; i < 50; ++i)
        rig.state().refresh();
    // Read before control returns to the event loop: refresh() may only schedule a repaint. The 50
    // requests then end in exactly one, neither lost nor drawn separately.
    EXPECT_EQ(rig.page->repaintCount(), before); // nothing drawn inside the burst
    ASSERT_TRUE(rig.repainted());
    EXPECT_EQ(rig.page->repaintCount(), before + 1);
}

} // namespace
} // namespace vexo::test
