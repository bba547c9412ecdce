// How the window behaves for a person: keyboard, focus, what assistive technology is told,
// how it fits the screen, and where outcomes are shown.
#include "windowrig.h"

#include "cardlist.h"
#include "clipage.h"
#include "colorpicker.h"
#include "consoletext.h"
#include "datapage.h"
#include "elidedlabel.h"
#include "materialicon.h"
#include "myapp.h"
#include "sectioncard.h"
#include "settingcard.h"
#include "settingspage.h"
#include "snackbar.h"
#include "titlebar.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <set>

namespace vexo::test {
namespace {

// The application's theme, as the real application has it, for the length of a test.
class Themed {
public:
    // Members are initialised in the order they are declared, so the style sheet, palette and font
    // are saved before MyApp is built on the application. Moving m_root up would make the saved
    // values those of the theme.
    Themed()
        : m_styleSheet(qApp->styleSheet())
        , m_palette(QApplication::palette())
        , m_font(QApplication::font())
        , m_root(*qApp) {}
    // Puts the saved look back, so tests that run later in the same process do not inherit the
    // theme. The body runs before the members are destroyed, so MyApp still exists at this point.
    ~Themed() {
        qApp->setStyleSheet(m_styleSheet);
        QApplication::setPalette(m_palette);
        QApplication::setFont(m_font);
    }

private:
    QString m_styleSheet;
    QPalette m_palette;
    QFont m_font;
    MyApp m_root;
};

SimInstrument::Options slowOptions() {
    auto options = instantOptions();
    // Keeps the state busy long enough for a test to look at disabled controls or a moved focus
    // before the answer arrives.
    options.timing.latency = std::chrono::milliseconds(150);
    return options;
}

// Takes the first match among the descendants of the given type, hidden ones included, and returns
// null without recording a failure, so callers check the result where it matters.
template <typename T> T* named(const QWidget* root, const QString& accessibleName) {
    for (T* w : root->findChildren<T*>())
        if (w->accessibleName() == accessibleName)
            return w;
    return nullptr;
}

// Needs both the card title and the label, because labels such as "GET CURRENT" occur on several
// cards. Hidden buttons are found too, which lets a test name a control of a tab that is not
// shown.
SettingActionButton* settingButton(const MyHomePage& page, const QString& cardTitle,
                                   const QString& label) {
    for (SettingCard* card : page.settingsPage()->findChildren<SettingCard*>())
        if (card->title() == cardTitle)
            for (SettingActionButton* b : card->findChildren<SettingActionButton*>())
                if (b->text() == label)
                    return b;
    return nullptr;
}

SettingActionRadioList* firstRadioList(const MyHomePage& page, const QString& cardTitle) {
    for (SettingCard* card : page.settingsPage()->findChildren<SettingCard*>())
        if (card->title() == cardTitle) {
            auto lists = card->findChildren<SettingActionRadioList*>();
            // Pairs compare y first and then x, so a list at (300, 10) comes before one at (0,
            // 40). This keeps the result right when a narrow window wraps the lists onto several
            // rows.
            std::sort(lists.begin(), lists.end(), [card](QWidget* a, QWidget* b) {
                const QPoint pa = a->mapTo(card, QPoint()), pb = b->mapTo(card, QPoint());
                return std::pair(pa.y(), pa.x()) < std::pair(pb.y(), pb.x());
            });
            // value(0) gives null for a card without radio lists, where at(0) would stop the
            // program.
            return lists.value(0);
        }
    return nullptr;
}

QAccessible::Role roleOf(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget)->role();
}

// Asks the accessibility interface instead of reading accessibleName(), so the tests see the text
// a screen reader would get, including names a widget works out itself.
QString nameOf(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

// The weights add up to 1, so the result stays between 0 and 255: white gives 255 and pure blue
// about 18. It works on the stored channel values without linearising them, which is enough to
// tell lighter from darker.
double luminance(QRgb c) {
    return 0.2126 * qRed(c) + 0.7152 * qGreen(c) + 0.0722 * qBlue(c);
}

// Pixels that differ clearly between two renderings of the same widget.
int changedPixels(const QImage& a, const QImage& b) {
    // Images of different size cannot be compared point by point, so the whole first image counts
    // as changed.
    if (a.size() != b.size())
        return a.width() * a.height();
    int changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // The three channel differences are added and must exceed 90: 30 in each channel is
            // not counted, while 31, 30 and 30 is. This leaves out the faint shifts of
            // antialiasing. Alpha is ignored.
            if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                    std::abs(qBlue(p) - qBlue(q)) >
                90)
                ++changed;
        }
    return changed;
}

// --- title bar ---

TEST(TitleBar, EveryTextOnThePrimaryColourIsWhite) {
    // The theme is created before the rig, so the window is built with it and is destroyed before
    // the look is put back.
    Themed theme;
    WindowRig rig;
    ASSERT_TRUE(rig.start());
    const TitleBar* bar = rig.page->titleBar();
    const QImage image = rig.page->grab().toImage();
    // The bar's own colour is sampled near its corner and so must be free of text there. Label
    // positions are mapped to the page in the same way, because the grabbed image covers the page
    // and not just the bar.
    const double background = luminance(image.pixel(bar->mapTo(rig.page.get(), QPoint(2, 2))));
    for (const QLabel* label :
         {bar->titleLabel(), bar->versionLabel(), bar->connectionLabel(), bar->serialLabel()}) {
        SCOPED_TRACE(label->text().toStdString());
        const QRect area(label->mapTo(rig.page.get(), QPoint()), label->size());
        int whitePixels = 0;
        double darkest = 255;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb p = image.pixel(x, y);
                // Antialiased glyph edges mix white with the blue and so never fall below the
                // bar's luminance. Dark text would pull the minimum down, and the check below
                // allows one step for rounding.
                darkest = std::min(darkest, luminance(p));
                if (qRed(p) > 235 && qGreen(p) > 235 && qBlue(p) > 235)
                    ++whitePixels;
            }
        // White text over blue: nothing darker than the bar itself, and the glyphs white.
        EXPECT_GE(darkest, background - 1);
        EXPECT_GT(whitePixels, 10);
    }
}

TEST(TitleBar, AConnectionLineTooLongForTheWindowIsElidedInTheMiddle) {
    // The long name is set through the rig's constructor, so it is in place when start() connects
    // and the window asks for it.
    WindowRig rig(instantOptions(),
                  [](SimInstrument& sim) { sim.setAnswer("getname", std::string(120, 'N')); });
    ASSERT_TRUE(rig.start());
    rig.page->resize(MyHomePage::minimumWindowSize);
    // Depending on the platform a resize may take effect only through later events, so the test
    // waits for the new width before it measures the label.
    ASSERT_TRUE(processUntil([&] { return rig.page->width() == 640; }));
    QCoreApplication::processEvents();
    auto* line = static_cast<ElidedLabel*>(rig.page->titleBar()->connectionLabel());
    const QString full = line->text();
    ASSERT_TRUE(full.endsWith("] Connected on /dev/ttyACM0"));
    // text() keeps the full line and shownText() is what fits. Cutting in the middle keeps the
    // start of the name and the port at the end, and assistive technology still gets the uncut
    // text.
    const QString shown = line->shownText();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_TRUE(shown.startsWith("[NNN"));
    EXPECT_TRUE(shown.endsWith("ttyACM0"));
    EXPECT_LE(line->fontMetrics().horizontalAdvance(shown), line->width());
    EXPECT_LE(line->mapTo(rig.page.get(), QPoint(line->width(), 0)).x(), rig.page->width());
    EXPECT_EQ(nameOf(line), full);
}

// --- keyboard ---

TEST(Keyboard, TabsTakeTheFocusAndTheUsualKeysSwitchThem) {
    WindowRig rig;
    ASSERT_TRUE(startActive(rig));
    QTabBar* tabs = rig.page->tabBar();
    EXPECT_TRUE(tabs->focusPolicy() & Qt::TabFocus);
    tabs->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(tabs->hasFocus());
    QTest::keyClick(tabs, Qt::Key_Right);
    EXPECT_EQ(rig.page->selectedTab(), 1);

    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int expected;
    } steps[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 2},
        {Qt::Key_Tab, Qt::ControlModifier, 3},
        {Qt::Key_Tab, Qt::ControlModifier, 0}, // wraps around
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 3},
        {Qt::Key_PageUp, Qt::ControlModifier, 2},
        {Qt::Key_PageDown, Qt::ControlModifier, 3},
        {Qt::Key_PageDown, Qt::ControlModifier, 0},
    };
    for (const auto& step : steps) {
        // Wherever the focus is: in a page's field as on the tab bar.
        QTest::keyClick(QApplication::focusWidget(), step.key, step.modifiers);
        EXPECT_EQ(rig.page->selectedTab(), step.expected) << step.key;
    }
}

TEST(Keyboard, FocusGoesBackToTheControlThatStartedACommand) {
    const struct {
        const char* what;
        bool moveFocusMeanwhile;
    } cases[] = {{"user waits", false}, {"user moves on meanwhile", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own rig, so focus and state from the first one cannot affect the
        // second.
        WindowRig rig(slowOptions());
        ASSERT_TRUE(startActive(rig));
        rig.page->tabBar()->setCurrentIndex(1);
        SettingActionButton* get = settingButton(*rig.page, "Date & Time", "GET TIME FORMAT");
        ASSERT_NE(get, nullptr);
        get->setFocus(Qt::TabFocusReason);
        QTest::keyClick(get, Qt::Key_Space);
        ASSERT_TRUE(rig.state().busy);
        ASSERT_TRUE(rig.repainted());
        ASSERT_FALSE(get->isEnabled());
        // Qt takes the focus away from a widget that is disabled, so the button loses it as soon
        // as the page shows the busy state. The page has to give it back when the command ends.
        EXPECT_FALSE(get->hasFocus());
        auto* wifiAdd = rig.page->settingsPage()->findChild<SettingWifiActionButton*>();
        QLineEdit* name = wifiAdd->nameField();
        QLineEdit* password = wifiAdd->passwordField();
        // Stands for a user who has gone on to another field during the command. Handing the focus
        // back to the button would then take keystrokes away from that field.
        if (c.moveFocusMeanwhile)
            password->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(rig.idle());
        // Shows that the command really ended with an answer, so the focus checks below do not
        // look at an exchange that failed.
        EXPECT_EQ(rig.state().timeFormat, 0);
        if (c.moveFocusMeanwhile) {
            EXPECT_TRUE(password->hasFocus());
        } else {
            EXPECT_TRUE(get->hasFocus());
            // The next key goes to the button again, not into a text field.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A);
            EXPECT_TRUE(name->text().isEmpty());
        }
    }
}

TEST(Keyboard, APadlockComesBeforeTheControlsItReveals) {
    WindowRig rig;
    ASSERT_TRUE(startActive(rig));
    rig.page->tabBar()->setCurrentIndex(1);
    QToolButton* padlock = named<QToolButton>(rig.page.get(), "Stabilization lock");
    ASSERT_NE(padlock, nullptr);
    padlock->setFocus(Qt::TabFocusReason);
    QTest::keyClick(padlock, Qt::Key_Space);
    // The state changes at once, but the card's controls appear with the next repaint. Without the
    // wait, Tab would skip them because hidden widgets take no focus.
    ASSERT_TRUE(rig.repainted());
    ASSERT_FALSE(rig.state().stabilizationLocked);
    // The padlock keeps the focus after unlocking, and the first control it revealed must come
    // next in the Tab order.
    QTest::keyClick(padlock, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(),
              settingButton(*rig.page, "Stabilization", "GET CURRENT"));
}

TEST(Keyboard, ARadioListIsOneTabStopOfRadioButtonsMovedByArrows) {
    WindowRig rig(slowOptions());
    ASSERT_TRUE(startActive(rig));
    rig.page->tabBar()->setCurrentIndex(1);
    SettingActionButton* getTime = settingButton(*rig.page, "Date & Time", "GET TIME FORMAT");
    SettingActionRadioList* timeFormat = firstRadioList(*rig.page, "Date & Time");
    ASSERT_NE(timeFormat, nullptr);
    for (QRadioButton* radio : timeFormat->radios())
        EXPECT_EQ(roleOf(radio), QAccessible::RadioButton) << radio->accessibleName().toStdString();

    // Nothing selected yet: Tab reaches the first radio, and the next Tab leaves the list.
    getTime->setFocus(Qt::TabFocusReason);
    QTest::keyClick(getTime, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), timeFormat->radio("24H"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(),
              settingButton(*rig.page, "Date & Time", "GET DATE FORMAT"));
    // Shift+Tab reaches a widget as Key_Backtab, so that key is sent here. Coming from behind, the
    // focus must land on the same single stop of the list.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), timeFormat->radio("24H"));

    // An arrow moves the focus only; Space asks for the value, which shows once read back.
    const std::size_t sent = rig.sim->commandsReceived().size();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QRadioButton* twelve = timeFormat->radio("12AM/12PM");
    EXPECT_EQ(QApplication::focusWidget(), twelve);
    EXPECT_FALSE(twelve->isChecked());
    EXPECT_EQ(rig.sim->commandsReceived().size(), sent);
    QTest::keyClick(twelve, Qt::Key_Space);
    EXPECT_FALSE(twelve->isChecked());
    ASSERT_TRUE(rig.state().busy);
    ASSERT_TRUE(rig.repainted());
    // Radios and their labels are separate widgets at matching indexes, and both have to turn
    // grey, otherwise the text would look usable beside a disabled button.
    for (std::size_t i = 0; i < timeFormat->radios().size(); ++i) {
        EXPECT_FALSE(timeFormat->radios()[i]->isEnabled());
        EXPECT_FALSE(timeFormat->labels()[i]->isEnabled());
    }
    ASSERT_TRUE(rig.idle());
    // The length noted earlier is the index of the first command sent after it: with 5 commands
    // logged before, the write is entry 5.
    EXPECT_EQ(rig.sim->commandsReceived()[sent], "eepromwrite 35 1");
    EXPECT_TRUE(twelve->isChecked());
    EXPECT_FALSE(timeFormat->radio("24H")->isChecked());
    EXPECT_TRUE(timeFormat->labels()[0]->isEnabled());
    // The selected radio is now the list's Tab stop.
    getTime->setFocus(Qt::TabFocusReason);
    QTest::keyClick(getTime, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), twelve);
}

TEST(Keyboard, EnterInAWifiFieldAddsTheNetwork) {
    for (const char* field : {"Name", "Password"}) {
        SCOPED_TRACE(field);
        // A fresh rig for each field makes sure that the network added from the name field cannot
        // satisfy the checks for the password field.
        WindowRig rig;
        ASSERT_TRUE(startActive(rig));
        rig.page->tabBar()->setCurrentIndex(1);
        auto* add = rig.page->settingsPage()->findChild<SettingWifiActionButton*>();
        QTest::keyClicks(add->nameField(), "Sump3");
        QTest::keyClicks(add->passwordField(), "dark");
        QLineEdit* target = QString(field) == "Name" ? add->nameField() : add->passwordField();
        QTest::keyClick(target, Qt::Key_Return);
        ASSERT_TRUE(rig.idle());
        const auto& sent = rig.sim->commandsReceived();
        EXPECT_NE(std::find(sent.begin(), sent.end(), "addwifinet Sump3 dark"), sent.end());
        EXPECT_TRUE(rig.state().wifiList.contains("Sump3"));
    }
}

// Ctrl+O asks for a dump from whichever tab is shown and shows it on the Data tab; while a
// command runs it does nothing, as the disabled Open button.
TEST(Keyboard, CtrlOOpensFromEveryTab) {
    for (int tab = 0; tab < 3; ++tab) {
        SCOPED_TRACE(tab);
        WindowRig rig;
        ASSERT_TRUE(startActive(rig));
        rig.page->tabBar()->setCurrentIndex(tab);
        QApplication::processEvents();
        rig.dialog->answers.push_back(std::nullopt); // cancelled
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : rig.page.get();
        QTest::keyClick(focus, Qt::Key_O, Qt::ControlModifier);
        // The toolbar button's shortcut clicks it after its pressed look has shown.
        ASSERT_TRUE(processUntil([&] { return !rig.dialog->filters.empty(); }));
        ASSERT_TRUE(rig.idle());
        EXPECT_EQ(rig.dialog->filters.size(), 1u);
        EXPECT_EQ(rig.page->selectedTab(), 0);

        rig.page->tabBar()->setCurrentIndex(tab);
        rig.state().busy = true;
        rig.page->updateFromState();
        QTest::keyClick(rig.page.get(), Qt::Key_O, Qt::ControlModifier);
        QTest::qWait(200);
        EXPECT_EQ(rig.dialog->filters.size(), 1u);
        rig.state().busy = false;
        rig.page->updateFromState();
    }
}

// Whichever way Tab goes round the Settings page, forwards or back from the tab bar, the
// control it reaches is in view.
TEST(Keyboard, AControlTabReachesIsScrolledIntoView) {
    Themed theme;
    WindowRig rig;
    ASSERT_TRUE(startActive(rig));
    for (bool MyHomePageState::*locked :
         {&MyHomePageState::stabilizationLocked, &MyHomePageState::clickThresholdLocked,
          &MyHomePageState::bmDurationLocked, &MyHomePageState::safetySwitchLocked,
          &MyHomePageState::doubleTapLocked, &MyHomePageState::compassLocked})
        rig.state().*locked = false;
    rig.page->resize(MyHomePage::minimumWindowSize);
    rig.page->tabBar()->setCurrentIndex(1);
    rig.page->updateFromState();
    QApplication::processEvents();
    auto* scroll = rig.page->settingsPage()->findChild<QScrollArea*>();
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0);
    const auto inView = [&](QWidget* control) {
        const QRect area(control->mapTo(scroll->viewport(), QPoint()), control->size());
        return scroll->viewport()->rect().intersects(area);
    };
    // Back from the tab bar: the page's last control, at the bottom of the page.
    rig.page->tabBar()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(rig.page->tabBar(), Qt::Key_Backtab, Qt::ShiftModifier);
    QWidget* last = QApplication::focusWidget();
    ASSERT_TRUE(scroll->isAncestorOf(last));
    EXPECT_TRUE(inView(last));
    // Forwards from the tab bar, round again: the first, at the top.
    rig.page->tabBar()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(rig.page->tabBar(), Qt::Key_Tab);
    QWidget* first = QApplication::focusWidget();
    ASSERT_TRUE(scroll->isAncestorOf(first));
    EXPECT_TRUE(inView(first));
    EXPECT_NE(first, last);
}

// The widgets that Tab reaches on the shown page, in order, starting after the tab bar.
std::vector<QWidget*> tabChain(MyHomePage& page) {
    std::vector<QWidget*> chain;
    page.tabBar()->setFocus(Qt::TabFocusReason);
    // The limit ends the walk even if the focus never comes round to a known widget.
    for (int presses = 0; presses < 200; ++presses) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* reached = QApplication::focusWidget();
        // The walk ends when it is back at the tab bar, when nothing has the focus, or at a widget
        // seen before, which means a loop that leaves the tab bar out. The widget that ends it is
        // not added.
        if (reached == page.tabBar() || !reached ||
            std::find(chain.begin(), chain.end(), reached) != chain.end())
            break;
        chain.push_back(reached);
    }
    return chain;
}

TEST(Keyboard, EveryControlTabReachesShowsAFocusRing) {
    Themed theme;
    WindowRig rig;
    ASSERT_TRUE(startActive(rig));
    MyHomePage& page = *rig.page;
    rig.state().stabilizationLocked = false;
    rig.state().launch(rig.state().getCurrentWifiList());
    ASSERT_TRUE(rig.idle());
    page.dataPage()->readButton()->click();
    ASSERT_TRUE(rig.idle());
    std::set<QString> kinds;
    for (int tab = 0; tab < 3; ++tab) {
        page.tabBar()->setCurrentIndex(tab);
        QApplication::processEvents();
        std::vector<QWidget*> chain = tabChain(page);
        chain.push_back(page.tabBar());
        ASSERT_GT(chain.size(), 2u) << tab;
        for (QWidget* control : chain) {
            const std::string what = std::string(control->metaObject()->className()) + " " +
                                     nameOf(control).toStdString();
            SCOPED_TRACE(what);
            kinds.insert(control->metaObject()->className());
            control->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(control->hasFocus());
            const QImage focused = control->grab().toImage();
            control->clearFocus();
            const QImage plain = control->grab().toImage();
            // A ring: clearly changed pixels, at least a line's worth around the control.
            EXPECT_GT(changedPixels(plain, focused), control->width() + control->height());
        }
    }
    // Every kind of control the pages have was among them.
    for (const char* kind :
         {"QTabBar", "QToolButton", "vexo::SectionListView", "vexo::CardList", "QLineEdit",
          "vexo::SettingActionButton", "QRadioButton", "vexo::ColourChip"})
        EXPECT_TRUE(kinds.contains(kind)) << kind;
}

TEST(Keyboard, TheColourPickerIsTwoTabStopsWalkedWithArrows) {
    WindowRig rig;
    ASSERT_TRUE(startActive(rig));
    rig.page->tabBar()->setCurrentIndex(1);
    QApplication::processEvents();
    std::vector<ColourChip*> chips;
    // Tab walks the whole settings page here and just the colour chips are kept. More than two
    // would mean that the user has to tab through the palette chip by chip.
    for (QWidget* w : tabChain(*rig.page))
        if (auto* chip = qobject_cast<ColourChip*>(w))
            chips.push_back(chip);
    ASSERT_EQ(chips.size(), 2u);
    EXPECT_EQ(chips[0]->accessibleName(), "Red"); // the primary shown
    EXPECT_EQ(chips[1]->accessibleName(), "Red 50");

    // Down a row of primaries, Space shows its shades; nothing is picked.
    chips[0]->setFocus(Qt::TabFocusReason);
    // Down and then Right use both directions of the grid of primaries, which leads from Red to
    // Light Blue.
    QTest::keyClick(chips[0], Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(nameOf(QApplication::focusWidget()), "Light Blue");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    const Colour before = rig.state().pickerColor;
    ASSERT_TRUE(rig.repainted());
    EXPECT_EQ(rig.state().pickerColor, before);

    // Tab to the shades, down to the 700, Space picks it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(nameOf(QApplication::focusWidget()), "Light Blue 50");
    // Seven steps from 50 pass 100, 200, 300, 400, 500 and 600 and end at 700.
    for (int i = 0; i < 7; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    auto* lightBlue700 = qobject_cast<ColourChip*>(QApplication::focusWidget());
    ASSERT_NE(lightBlue700, nullptr);
    EXPECT_EQ(nameOf(lightBlue700), "Light Blue 700");
    // The visible region is empty for a chip scrolled out of its area, so a height above zero
    // shows that moving the focus also scrolled the list.
    EXPECT_TRUE(lightBlue700->visibleRegion().boundingRect().height() > 0); // scrolled into view
    QTest::keyClick(lightBlue700, Qt::Key_Space);
    ASSERT_TRUE(rig.repainted());
    EXPECT_EQ(rig.state().pickerColor, lightBlue700->colour());
    EXPECT_TRUE(lightBlue700->isMarked());
}

// --- what assistive technology is told ---

TEST(Accessibility, ControlsAreNamedAfterWhatTheyShow) {
    WindowRig rig;
    ASSERT_TRUE(rig.start());
    MyHomePage& page = *rig.page;
    rig.state().launch(rig.state().getCurrentWifiList());
    ASSERT_TRUE(rig.idle());
    rig.state().launch(rig.state().getCurrentColorScheme());
    ASSERT_TRUE(rig.idle());
    page.dataPage()->readButton()->click();
    ASSERT_TRUE(rig.idle());

    SettingsPage* settings = page.settingsPage();
    for (const QString network : {"CaveBase", "Dive Centre"}) {
        QToolButton* remove = named<QToolButton>(settings, "Delete " + network);
        ASSERT_NE(remove, nullptr) << network.toStdString();
        EXPECT_EQ(roleOf(remove), QAccessible::Button);
    }

    const DataPage& data = *page.dataPage();
    ASSERT_GT(cardCount(data), 0u);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(data.list());
    EXPECT_EQ(list->role(), QAccessible::List);
    ASSERT_EQ(list->childCount(), static_cast<int>(cardCount(data)));
    // The first download of the instrument: every section is new, and the name says so.
    for (int row = 0; row < list->childCount(); ++row) {
        const Section& section = rig.state().sectionList.sections[row];
        EXPECT_EQ(list->child(row)->text(QAccessible::Name),
                  SectionCard::title(section) + ", " + SectionCard::countText(section) + ", " +
                      SectionCard::trailing(section) + ", new");
    }

    std::map<QString, Colour> swatches;
    for (ColourSwatch* swatch : settings->findChildren<ColourSwatch*>())
        swatches[nameOf(swatch)] = swatch->colour();
    const auto hex = [](Colour c) { return QColor::fromRgba(c).name().toUpper(); };
    EXPECT_EQ(swatches.size(), 6u);
    EXPECT_TRUE(swatches.contains("READY " + hex(rig.state().colorReady)));
    EXPECT_TRUE(swatches.contains("READINGA " + hex(rig.state().colorReadingA)));
    EXPECT_TRUE(swatches.contains("Picked #443A49"));

    ColorPicker* picker = settings->findChild<ColorPicker*>();
    picker->showPrimary(0);
    QStringList chips;
    for (ColourChip* chip : picker->findChildren<ColourChip*>())
        if (chip->isVisibleTo(picker))
            chips << nameOf(chip);
    EXPECT_TRUE(chips.contains("Red")); // a primary
    EXPECT_TRUE(chips.contains("Red 500"));
    EXPECT_TRUE(chips.contains("Red A700"));
}

// The lines that say what came of an opening are read as they read, and read out when they
// change; so is the snackbar.
TEST(Accessibility, NoticesAreReadAsTheirText) {
    QTemporaryDir dir;
    auto options = instantOptions();
    options.pluggedIn = false;
    WindowRig rig(options);
    ASSERT_TRUE(rig.start());
    rig.dialog->answers.push_back(dir.filePath("missing.dmp"));
    rig.page->openSavedButton()->click();
    ASSERT_TRUE(rig.idle());
    QLabel* notConnected = rig.page->notConnectedNotice();
    ASSERT_TRUE(notConnected->text().startsWith("missing.dmp"));
    EXPECT_EQ(nameOf(notConnected), notConnected->text());

    WindowRig connected;
    ASSERT_TRUE(connected.start());
    connected.dialog->answers.push_back(dir.filePath("missing.dmp"));
    connected.page->dataPage()->openButton()->click();
    ASSERT_TRUE(connected.idle());
    QLabel* notice = connected.page->dataPage()->noticeLabel();
    ASSERT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().startsWith("missing.dmp"));
    EXPECT_EQ(nameOf(notice), notice->text());
    EXPECT_EQ(roleOf(notice), QAccessible::StaticText);

    connected.page->snackbar()->showMessage("Saved cave.dmp");
    EXPECT_EQ(nameOf(connected.page->snackbar()), "Saved cave.dmp");
}

// Built without a window: a new swatch holds no colour and must say "none" instead of announcing
// zero as if it were black.
TEST(Accessibility, AnUnreadSwatchSaysSo) {
    ColourSwatch swatch;
    swatch.setAccessiblePrefix("READY");
    EXPECT_EQ(nameOf(&swatch), "READY none");
    swatch.setColour(0xFF00FF00);
    EXPECT_EQ(nameOf(&swatch), "READY #00FF00");
}

TEST(SectionCardName, ControlCharactersAreShownAsEscapes) {
    const struct {
        std::string stored;
        QString shown;
    } cases[] = {
        {std::string("Main\0\0\0", 7), "Main"},
        {std::string("A\0B", 3), "A\\x00B"},
        {"Bell\x07", "Bell\\x07"},
        {"Two\nLines\r", "Two\\x0aLines\\x0d"},
        {"Tab\tDel\x7f", "Tab\\x09Del\\x7f"},
        {"Grotte \xc3\xa9t\xc3\xa9", QString::fromUtf8("Grotte été")},
    };
    for (const auto& c : cases) {
        Section section;
        section.name = c.stored;
        section.shots.resize(3);
        EXPECT_EQ(SectionCard::title(section), c.shown);
        EXPECT_TRUE(SectionCard::accessibleText(section).startsWith(c.shown + ", 2 shots"));
    }
}

// --- console ---

TEST(Console, AnAnswerWithoutSpacesWrapsWithinThePage) {
    WindowRig rig;
    ASSERT_TRUE(startActive(rig));
    // With no space in 3000 characters, wrapping at words cannot help, so the text has to break
    // between any two characters.
    rig.sim->setAnswer("getversion", std::string(3000, '7'));
    rig.page->tabBar()->setCurrentIndex(2);
    CliPage* cli = rig.page->cliPage();
    cli->commandField()->setText("getversion");
    QTest::keyClick(cli->commandField(), Qt::Key_Return);
    ASSERT_TRUE(rig.idle());
    QCoreApplication::processEvents();

    const QWidget* viewport = cli->console()->viewport();
    EXPECT_FALSE(cli->console()->horizontalScrollBar()->isVisible());
    EXPECT_LE(cli->console()->column()->width(), viewport->width());
    const ConsoleText* answer = cli->consoleCards().back();
    // The text itself must come back without line breaks added to it: wrapping is a matter of
    // display.
    ASSERT_EQ(answer->text(), QString(3000, '7'));
    EXPECT_LE(answer->mapTo(cli, QPoint(answer->width(), 0)).x(), viewport->width());
    const int lineHeight = answer->fontMetrics().lineSpacing();
    EXPECT_GT(answer->height(), 10 * lineHeight); // wrapped over many lines, all of them shown
    // heightForWidth() is the height the text needs at this width. A smaller widget would cut off
    // its last lines.
    EXPECT_GE(answer->height(), answer->heightForWidth(answer->width()));
}

TEST(Console, TextCanBeCopiedEntryByEntryOrAll) {
    WindowRig rig;
    ASSERT_TRUE(startActive(rig));
    rig.page->tabBar()->setCurrentIndex(2);
    CliPage* cli = rig.page->cliPage();
    ConsoleText* answer = cli->consoleCards().back();
    ASSERT_FALSE(answer->text().isEmpty());

    // The click goes to the viewport, since that is the child of a scrolling text widget that
    // receives mouse events.
    QTest::mouseClick(answer->viewport(), Qt::LeftButton);
    ASSERT_TRUE(answer->hasFocus());
    QTest::keyClick(answer, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(answer, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), answer->toPlainText());
    // Only the ends are trimmed, so white space there may differ between the shown and the stored
    // text, while a difference inside would fail.
    EXPECT_EQ(answer->toPlainText().trimmed(), answer->text().trimmed());

    // createContextMenu() hands the menu over to its caller, so the unique_ptr deletes it.
    std::unique_ptr<QMenu> menu(answer->createContextMenu(QPoint(1, 1)));
    QAction* copyAll = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == "Copy all")
            copyAll = action;
    ASSERT_NE(copyAll, nullptr);
    copyAll->trigger();
    // The expected text is built from the console lines in the state, so entries are joined by one
    // line break no matter how they are wrapped on screen.
    EXPECT_EQ(QApplication::clipboard()->text(), rig.state().consoleLines.join('\n'));

    // From the keyboard: the console itself takes the focus and has the menu too.
    QApplication::clipboard()->clear();
    EXPECT_TRUE(cli->console()->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(cli->console()->contextMenuPolicy(), Qt::CustomContextMenu);
    std::unique_ptr<QMenu> consoleMenu(cli->consoleMenu());
    ASSERT_EQ(consoleMenu->actions().size(), 1);
    EXPECT_EQ(consoleMenu->actions().front()->text(), "Copy all");
    consoleMenu->actions().front()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), rig.state().consoleLines.join('\n'));
}

// --- fitting the window ---

TEST(WindowSize, OpensWithinTheScreenAndKeepsAUsableMinimum) {
    WindowRig rig;
    const QRect available = rig.page->screen()->availableGeometry();
    // WindowRig resizes; the window as built is what the user first sees. It gets an instrument
    // of its own: a port serves one window at a time.
    auto options = instantOptions();
    options.portName = "/dev/ttyACM1";
    MyHomePage fresh(std::make_unique<SimInstrument>(options), std::make_unique<FixedClock>(kNow),
                     std::make_unique<ScriptedSaveDialog>());
    EXPECT_LE(fresh.width(), available.width());
    EXPECT_LE(fresh.height(), available.height());
    EXPECT_LE(fresh.minimumWidth(), available.width());
    EXPECT_LE(fresh.minimumHeight(), available.height());
    EXPECT_GE(fresh.minimumWidth(), std::min(640, available.width()));
    fresh.resize(fresh.minimumSize());
    fresh.show();
    processUntil([&] { return !fresh.state().busy && !fresh.repaintPending(); });
    QCoreApplication::processEvents();
    // Nothing the user acts on lies outside the window at its smallest.
    for (QWidget* control : std::initializer_list<QWidget*>{
             fresh.dataPage()->readButton(), fresh.dataPage()->saveButton(),
             fresh.dataPage()->exportButton(), fresh.tabBar()}) {
        const QRect inWindow(control->mapTo(&fresh, QPoint()), control->size());
        EXPECT_TRUE(fresh.rect().contains(inWindow)) << control->accessibleName().toStdString();
    }
}

TEST(WindowSize, SettingsNeverScrollSideways) {
    Themed theme;
    for (const int width : {640, 720, 800, 960, 1280}) {
        SCOPED_TRACE(width);
        WindowRig rig;
        ASSERT_TRUE(rig.start());
        // Pointers to members allow one loop to clear the six lock flags. Unlocked cards show
        // their content, which is when they need the most width.
        for (bool MyHomePageState::*locked :
             {&MyHomePageState::stabilizationLocked, &MyHomePageState::clickThresholdLocked,
              &MyHomePageState::bmDurationLocked, &MyHomePageState::safetySwitchLocked,
              &MyHomePageState::doubleTapLocked, &MyHomePageState::compassLocked})
            rig.state().*locked = false;
        // Besides filling the network list with its rows, this command brings the refresh that
        // makes the page show the flags set above.
        rig.state().launch(rig.state().getCurrentWifiList());
        ASSERT_TRUE(rig.idle());
        // A resize is held to the minimum size, so the minimum is lifted first to get exactly the
        // width under test.
        rig.page->setMinimumSize(0, 0);
        rig.page->resize(width, 600);
        rig.page->tabBar()->setCurrentIndex(1);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        auto* scroll = rig.page->settingsPage()->findChild<QScrollArea*>();
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
        EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
        for (SettingCard* card : rig.page->settingsPage()->findChildren<SettingCard*>())
            for (QWidget* child : card->findChildren<QWidget*>()) {
                if (child->isVisibleTo(card)) {
                    // A child reaching past its card would be cut off without widening the scroll
                    // range, so the right edge of each one is compared with the card as well.
                    EXPECT_LE(child->mapTo(card, QPoint(child->width(), 0)).x(), card->width())
                        << card->title().toStdString() << " " << child->metaObject()->className();
                }
            }
    }
}

// A colour button's label fits its box of 150: "RESET TO DEFAULT" is the widest.
TEST(WindowSize, FixedWidthButtonsShowTheirWholeLabel) {
    Themed theme;
    WindowRig rig;
    ASSERT_TRUE(rig.start());
    rig.page->resize(MyHomePage::minimumWindowSize);
    rig.page->tabBar()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    for (const QString label : {"GET CURRENT", "RESET TO DEFAULT", "SET STABILIZE"}) {
        SettingActionButton* button = settingButton(*rig.page, "Color Scheme", label);
        ASSERT_NE(button, nullptr) << label.toStdString();
        EXPECT_EQ(button->width(), 150);
        // Inside the transparent border of the focus ring on either side.
        EXPECT_LE(QFontMetricsF(button->font()).horizontalAdvance(label), 146.0)
            << label.toStdString();
    }
}

// --- outcomes shown where the user acted ---

TEST(Snackbar, ShowsSavesExportsAndErrorsAtTheBottomOfTheWindow) {
    QTemporaryDir dir;
    WindowRig rig;
    ASSERT_TRUE(rig.start());
    MyHomePage& page = *rig.page;
    page.dataPage()->readButton()->click();
    ASSERT_TRUE(rig.idle());
    const auto sections = rig.state().sectionList.sections.size();
    Snackbar* snackbar = page.snackbar();
    ASSERT_FALSE(snackbar->isVisible());

    const struct {
        const char* what;
        std::function<void()> act;
        // The expected text is a function because in the two error cases it is read from the
        // console, and the line does not exist until the action has run.
        std::function<QString()> expected;
    } cases[] = {
        {"save",
         [&] {
             // The name is chosen without a suffix, and the file must be reported as cave.dmp. The
             // failed save further down uses that file, so this case has to run before it.
             rig.dialog->answers.push_back(dir.filePath("cave"));
             page.dataPage()->saveButton()->click();
         },
         [] { return QString("Saved cave.dmp"); }},
        {"export",
         [&] {
             rig.dialog->answers.push_back(dir.filePath("cave.xlsx"));
             page.dataPage()->exportButton()->click();
         },
         [&] { return QString("Exported %1 sections to cave.xlsx").arg(sections); }},
        {"failed save",
         [&] {
             // Under the file saved above, as if it were a folder.
             rig.dialog->answers.push_back(dir.filePath("cave.dmp/inside.dmp"));
             page.dataPage()->saveButton()->click();
         },
         [&] { return rig.state().consoleLines.back(); }},
        {"no answer",
         [&] {
             // The fault is not switched off again, so this case must stay last: a later one that
             // needs an answer would fail.
             rig.sim->faults().noAnswer = true;
             rig.state().launch(rig.state().getCurrentClickThreshold());
         },
         [&] {
             // The setting could not be read: the last error line the console got.
             return rig.state().consoleLines.back();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const qsizetype linesBefore = rig.state().consoleLines.size();
        c.act();
        // Saves finish on a worker after the exchange, so wait for the outcome itself.
        ASSERT_TRUE(processUntil([&] {
            // Visibility is not enough, since the message of the previous case may still be on
            // screen. Waiting for the expected text tells the new one from the old.
            return !rig.state().busy && snackbar->isVisible() && snackbar->text() == c.expected();
        })) << snackbar->text().toStdString();
        const QRect area = snackbar->geometry();
        EXPECT_TRUE(page.rect().contains(area));
        // The message has to begin in the bottom third: in a window 600 high, its top lies below
        // 400.
        EXPECT_GT(area.top(), page.height() * 2 / 3);
        // The message lies over the page, so clicks have to pass through it and it must not take
        // the focus from what the user is working on.
        EXPECT_TRUE(snackbar->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_EQ(snackbar->focusPolicy(), Qt::NoFocus);
        EXPECT_GE(snackbar->shownMs(), Snackbar::minimumShownMs);
        // It goes by itself.
        EXPECT_GT(snackbar->remainingMs(), 0);
        // A coarse Qt timer may be off by 5 percent, hence the factor 21/20: a message shown for
        // 4000 ms may report up to 4200 ms left.
        EXPECT_LE(snackbar->remainingMs(), snackbar->shownMs() * 21 / 20); // a coarse timer
        if (QString(c.what) == "save" || QString(c.what) == "export") {
            EXPECT_EQ(rig.state().consoleLines.size(), linesBefore); // the console as it was
        }
    }
    const auto& lines = rig.state().consoleLines;
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        return line == "No answer to getclickthreshold";
    }));
}

// --- a download under way ---

TEST(Download, TheToolbarShowsTheBytesReceivedAndTheRate) {
    const struct {
        const char* from;
        std::function<void(MyHomePage&)> start;
    } cases[] = {
        {"Data tab", [](MyHomePage& page) { page.dataPage()->readButton()->click(); }},
        {"CLI tab",
         [](MyHomePage& page) {
             page.tabBar()->setCurrentIndex(2);
             page.cliPage()->commandField()->setText("getdata");
             QTest::keyClick(page.cliPage()->commandField(), Qt::Key_Return);
             page.tabBar()->setCurrentIndex(0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        auto options = instantOptions();
        options.memory.sections = 12;
        options.timing.bytesPerSecond = 20000;
        WindowRig rig(options);
        ASSERT_TRUE(rig.start());
        DataPage* data = rig.page->dataPage();
        EXPECT_FALSE(data->progressLabel()->isVisible());
        c.start(*rig.page);
        QStringList seen;
        ASSERT_TRUE(processUntil([&] {
            if (data->progressLabel()->isVisible() && !seen.contains(data->progressLabel()->text()))
                seen << data->progressLabel()->text();
            EXPECT_TRUE(cardCount(*data) == 0 || !rig.state().busy);
            return !rig.state().busy;
        }));
        ASSERT_TRUE(rig.idle());
        // Several readings while the bytes came in, each a size and a rate.
        ASSERT_GE(seen.size(), 3);
        for (const QString& text : seen)
            EXPECT_TRUE(
                QRegularExpression(R"(^Received [\d.,]+ (bytes|kB) \([\d.,]+ (bytes|kB)/s\)$)")
                    .match(text)
                    .hasMatch())
                << text.toStdString();
        EXPECT_FALSE(data->progressLabel()->isVisible());
        EXPECT_GT(cardCount(*data), 0u);
        // Nothing in the list area besides the cards.
        for (const QLabel* label : data->list()->findChildren<QLabel*>())
            EXPECT_FALSE(label->isVisible()) << label->text().toStdString();
    }
    // Other commands show no progress.
    WindowRig rig(slowOptions());
    ASSERT_TRUE(rig.start());
    rig.state().launch(rig.state().getCurrentClickThreshold());
    ASSERT_TRUE(rig.repainted());
    ASSERT_TRUE(rig.state().busy);
    EXPECT_FALSE(rig.page->dataPage()->progressLabel()->isVisible());
    ASSERT_TRUE(rig.idle());
}

// --- the WIFI card ---

TEST(WifiCard, ANameOrPasswordWithWhiteSpaceIsRefusedAndKept) {
    // The command separates its arguments by spaces, so "addwifinet Sump Three pw" could not be
    // told from a name "Sump" with more text after it. A tab counts as white space too.
    const struct {
        const char* name;
        const char* password;
    } cases[] = {{"Sump Three", "pw"}, {"Sump3", "two words"}, {"Tab\there", "pw"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowRig rig;
        ASSERT_TRUE(rig.start());
        rig.page->tabBar()->setCurrentIndex(1);
        auto* add = rig.page->settingsPage()->findChild<SettingWifiActionButton*>();
        add->nameField()->setText(c.name);
        add->passwordField()->setText(c.password);
        const std::size_t sent = rig.sim->commandsReceived().size();
        add->button()->click();
        ASSERT_TRUE(rig.idle());
        // The refusal happens before anything is sent. The reason must then appear in the console,
        // beside the fields and in the snackbar, while the typed text stays for correction.
        EXPECT_EQ(rig.sim->commandsReceived().size(), sent);
        const QString why = "Not sent, a WIFI name or password cannot contain spaces";
        EXPECT_EQ(rig.state().consoleLines.back(), why);
        EXPECT_TRUE(add->message()->isVisibleTo(rig.page.get()));
        EXPECT_EQ(add->message()->text(), why);
        EXPECT_EQ(add->nameField()->text(), c.name);
        EXPECT_EQ(add->passwordField()->text(), c.password);
        EXPECT_EQ(rig.page->snackbar()->text(), why);

        // Corrected, it goes through and the message goes.
        add->nameField()->setText("Sump3");
        add->passwordField()->setText("pw");
        add->button()->click();
        ASSERT_TRUE(rig.idle());
        // Nothing was sent for the refused attempt, so the corrected command sits exactly at the
        // index noted before it.
        EXPECT_EQ(rig.sim->commandsReceived()[sent], "addwifinet Sump3 pw");
        EXPECT_FALSE(add->message()->isVisibleTo(rig.page.get()));
        EXPECT_TRUE(add->nameField()->text().isEmpty());
    }
}

TEST(WifiCard, AddNewLinesUpWithGetCurrent) {
    WindowRig rig;
    ASSERT_TRUE(rig.start());
    rig.page->resize(1200, 700);
    rig.page->tabBar()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    auto* add = rig.page->settingsPage()->findChild<SettingWifiActionButton*>();
    SettingActionButton* get = settingButton(*rig.page, "WIFI", "GET CURRENT");
    const QWidget* page = rig.page->settingsPage();
    // The two buttons have different parents, so their positions can be compared only after both
    // are mapped to the settings page.
    EXPECT_EQ(add->button()->mapTo(page, QPoint()).y(), get->mapTo(page, QPoint()).y());
}

// --- the colour that SET sends ---

TEST(ColourScheme, ThePickedColourIsShownBeforeItIsSent) {
    WindowRig rig;
    ASSERT_TRUE(rig.start());
    rig.page->tabBar()->setCurrentIndex(1);
    SettingsPage* settings = rig.page->settingsPage();
    ColourSwatch* picked = nullptr;
    for (ColourSwatch* swatch : settings->findChildren<ColourSwatch*>())
        if (swatch->accessibleName().startsWith("Picked"))
            picked = swatch;
    ASSERT_NE(picked, nullptr);
    EXPECT_TRUE(picked->isVisibleTo(settings));
    EXPECT_EQ(picked->colour(), rig.state().pickerColor);
    const QImage shown = picked->grab().toImage();
    // Reads the middle of the drawn swatch, so the colour must really be painted there and not
    // just stored. The value is the picker's starting colour with full alpha.
    EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() / 2), 0xFF443A49);
    // Beside the SET buttons: directly under the last of them.
    SettingActionButton* last = settingButton(*rig.page, "Color Scheme", "SET STABILIZE");
    // The bottom left corner of the last SET button. The swatch may start up to 24 pixels above or
    // below it, which leaves room for spacing and rules out a place elsewhere on the card.
    const QPoint below = last->mapTo(settings, QPoint(0, last->height()));
    EXPECT_NEAR(picked->mapTo(settings, QPoint()).y(), below.y(), 24);

    ColorPicker* picker = settings->findChild<ColorPicker*>();
    // Opens the shades of Red, so that the chip looked up next is one of those on offer.
    picker->showPrimary(0);
    ColourChip* red500 = named<ColourChip>(picker, "Red 500");
    ASSERT_NE(red500, nullptr);
    red500->click();
    ASSERT_TRUE(rig.repainted());
    EXPECT_EQ(picked->colour(), red500->colour());
    EXPECT_EQ(nameOf(picked), "Picked " + QColor::fromRgba(red500->colour()).name().toUpper());
}

TEST(ColourScheme, TheCardIconIsTheOutlinedPalette) {
    // Without the embedded font there is no glyph to compare, so the test is skipped rather than
    // failed.
    if (!materialIconFontAvailable())
        GTEST_SKIP() << "icon font not embedded";
    const QImage filled = materialIcon(MaterialIcon::Palette).pixmap(48, 48).toImage();
    const QImage outlined =
        materialIcon(MaterialIcon::Palette, IconStyle::Outlined).pixmap(48, 48).toImage();
    // The same glyph's contour: clearly drawn, within the filled shape, hollow inside.
    const auto inked = [](const QImage& image, int x, int y) {
        // Looks at alpha alone, so the colour of the icon plays no part. Edge pixels covered by
        // about half or less do not count as ink.
        return qAlpha(image.pixel(x, y)) > 128;
    };
    int contour = 0, outside = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            if (inked(outlined, x, y)) {
                ++contour;
                // Counts contour pixels that the filled glyph does not cover. Fewer than a
                // twentieth may do so because of antialiasing: for 400 contour pixels, at most 19.
                // A different glyph would stick out much further.
                outside += !inked(filled, x, y);
            }
    EXPECT_GT(contour, 100);
    EXPECT_LT(outside, contour / 20);
    // The centre is what tells the two styles apart: covered in the filled glyph, empty in the
    // outlined one.
    EXPECT_TRUE(inked(filled, 24, 24));
    EXPECT_FALSE(inked(outlined, 24, 24));
}

} // namespace
} // namespace vexo::test
