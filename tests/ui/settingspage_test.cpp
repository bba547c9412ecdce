#include "../device/rig.h"

#include "colorpicker.h"
#include "settingcard.h"
#include "settingspage.h"

#include <QAccessible>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>

namespace vexo::test {
namespace {

// Titles have to match SettingCard::title() to the letter: card() compares them directly, and
// padlock() appends " lock" to get the accessible name of the toggle.
const std::vector<QString> lockableCards = {"Stabilization", "Slider Button",
                                            "Basic Mode",    "Switch ON Safety",
                                            "Double Tap",    "Compass HW parameter"};

// The instrument answers after a noticeable delay, so that what the page shows while a
// command runs can be looked at.
SimInstrument::Options slowOptions() {
    SimInstrument::Options options = instantOptions();
    // This latency is also a time budget. A test that looks at the busy state has to make its
    // checks before the answer arrives, so shortening it makes those tests fragile and lengthening
    // it slows each command.
    options.timing.latency = std::chrono::milliseconds(150);
    return options;
}

// An ASSERT leaves just the function it stands in, so a missing or hidden button ends this helper
// and the calling test runs on with the failure recorded.
void click(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// Returns a list rather than one label so that a test can tell no selection from one, and would
// notice two radios checked together. The label is taken from the accessible name of the radio.
std::vector<QString> checkedLabels(const SettingActionRadioList* list) {
    std::vector<QString> labels;
    for (QRadioButton* radio : list->radios()) {
        if (radio->isChecked()) {
            labels.push_back(radio->accessibleName());
        }
    }
    return labels;
}

// The page on a page state wired to the simulated instrument. Repaints are queued, as the
// window coalesces them, so nothing is redrawn from inside a click.
struct SettingsPageTest : ::testing::Test {
    void SetUp() override {
        // GoogleTest skips the test body after a fatal failure in SetUp, so a rig that does not
        // start never leads to a test using a null page.
        ASSERT_TRUE(rig.start());
        page = std::make_unique<SettingsPage>(*rig.state);
        QObject::connect(rig.state.get(), &MyHomePageState::refreshRequested, page.get(),
                         &SettingsPage::refreshFromState, Qt::QueuedConnection);
        page->resize(1600, 1000);
        page->show();
        repaint();
    }

    // Delivers the queued repaints and lets the layouts settle.
    void repaint() {
        QCoreApplication::processEvents();
        // The second pass picks up events posted while the first one ran, such as the layout
        // requests that follow a refresh.
        QCoreApplication::processEvents();
    }
    // The order matters: the last answer leaves a refresh in the queue, so repainting before the
    // rig is idle would let a test read widgets that still show the earlier state.
    void settle() {
        ASSERT_TRUE(rig.idle());
        repaint();
    }

    SettingCard* card(const QString& title) const {
        for (SettingCard* c : page->findChildren<SettingCard*>()) {
            if (c->title() == title) {
                return c;
            }
        }
        // The fatal ASSERT macros need a void function. ADD_FAILURE records the missing title here
        // and still allows a return value.
        ADD_FAILURE() << "no card " << title.toStdString();
        return nullptr;
    }
    // The search stays within one card because labels repeat: "GET CURRENT" exists on the WIFI,
    // Slider Button and Color Scheme cards, among others.
    SettingActionButton* button(const QString& cardTitle, const QString& label) const {
        for (SettingActionButton* b : card(cardTitle)->findChildren<SettingActionButton*>()) {
            if (b->text() == label) {
                return b;
            }
        }
        ADD_FAILURE() << "no button " << label.toStdString();
        return nullptr;
    }
    // The card's radio lists in the order they appear in its row.
    std::vector<SettingActionRadioList*> radioLists(const QString& cardTitle) const {
        SettingCard* owner = card(cardTitle);
        auto lists = owner->findChildren<SettingActionRadioList*>();
        // Positions are mapped to the card because each list may have a different parent. Just x
        // is compared, so the order holds for lists standing side by side in one row.
        std::sort(lists.begin(), lists.end(), [owner](QWidget* a, QWidget* b) {
            return a->mapTo(owner, QPoint()).x() < b->mapTo(owner, QPoint()).x();
        });
        return {lists.begin(), lists.end()};
    }
    // Unlike card() and button(), this records no failure when nothing matches. The start-up test
    // relies on the null result to show that a card has no padlock.
    QToolButton* padlock(const QString& cardTitle) const {
        for (QToolButton* b : page->findChildren<QToolButton*>()) {
            if (b->accessibleName() == cardTitle + " lock") {
                return b;
            }
        }
        return nullptr;
    }
    // Each click toggles, so this unlocks only cards that are still locked, as they are after
    // SetUp. A second call would lock them again.
    void unlockAll() {
        for (const QString& title : lockableCards) {
            click(padlock(title));
        }
        repaint();
    }
    // Copies the tail of the log. With 4 commands noted before an action and 6 logged now,
    // commandsSince(4) holds entries 4 and 5. The argument must be a length taken earlier from the
    // same log.
    std::vector<std::string> commandsSince(std::size_t from) const {
        const auto& all = rig.sim->commandsReceived();
        return {all.begin() + static_cast<std::ptrdiff_t>(from), all.end()};
    }
    ColorPicker* picker() const { return page->findChild<ColorPicker*>(); }
    // Hidden chips are passed over, so a shade is found only while its primary is open. That is
    // why tests click "Indigo" before asking for "Indigo A200".
    ColourChip* chip(const QString& name) const {
        for (ColourChip* c : picker()->findChildren<ColourChip*>()) {
            if (c->isVisible() && c->accessibleName() == name) {
                return c;
            }
        }
        ADD_FAILURE() << "no colour " << name.toStdString();
        return nullptr;
    }
    // The swatches of the five survey steps, without the one of the picked colour.
    std::vector<ColourSwatch*> stepSwatches() const {
        std::vector<ColourSwatch*> swatches;
        for (ColourSwatch* swatch : page->findChildren<ColourSwatch*>()) {
            if (!swatch->accessibleName().startsWith("Picked")) {
                swatches.push_back(swatch);
            }
        }
        EXPECT_EQ(swatches.size(), 5u);
        return swatches;
    }
    SettingWifiList* wifiList() const { return page->findChild<SettingWifiList*>(); }
    SettingWifiActionButton* wifiAdd() const { return page->findChild<SettingWifiActionButton*>(); }

    // Declared before the page so that it is destroyed after it: the page holds on to the state
    // inside the rig.
    Rig rig{slowOptions()};
    std::unique_ptr<SettingsPage> page;
};

TEST_F(SettingsPageTest, StartUpShowsOnlyTheDefaultsThatAreChoices) {
    for (const QString& title : lockableCards) {
        EXPECT_TRUE(card(title)->isLocked()) << title.toStdString();
        EXPECT_FALSE(card(title)->content()->isVisible()) << title.toStdString();
    }
    for (const QString title : {"Date & Time", "WIFI", "Color Scheme"}) {
        EXPECT_TRUE(card(title)->content()->isVisible());
        EXPECT_EQ(padlock(title), nullptr);
    }
    unlockAll();
    // Checked labels are gathered from each card, lockable or not, so an unexpected selection
    // anywhere adds an entry and breaks the comparison with the two expected ones.
    std::map<QString, std::vector<QString>> checked;
    for (SettingCard* c : page->findChildren<SettingCard*>()) {
        for (SettingActionRadioList* list : radioLists(c->title())) {
            for (const QString& label : checkedLabels(list)) {
                checked[c->title()].push_back(label);
            }
        }
    }
    const std::map<QString, std::vector<QString>> expected = {{"Slider Button", {"HIGH"}},
                                                              {"Basic Mode", {"NORMAL"}}};
    EXPECT_EQ(checked, expected);
    for (ColourSwatch* swatch : stepSwatches()) {
        // Zero is the colour of a step that has not been read or set yet; real colours carry 0xFF
        // in the top byte.
        EXPECT_EQ(swatch->colour(), 0u);
    }
    EXPECT_TRUE(wifiList()->deleteButtons().empty());
}

TEST_F(SettingsPageTest, PadlocksToggleTheCardsContent) {
    const std::size_t sent = rig.sim->commandsReceived().size();
    for (const QString& title : lockableCards) {
        SCOPED_TRACE(title.toStdString());
        // QIcon has no equality operator, so the padlock is compared as rendered pixels.
        const QImage closed = padlock(title)->icon().pixmap(20, 20).toImage();
        EXPECT_EQ(padlock(title)->toolTip(), "Unlock");
        click(padlock(title));
        repaint();
        EXPECT_FALSE(card(title)->isLocked());
        EXPECT_TRUE(card(title)->content()->isVisible());
        EXPECT_EQ(padlock(title)->toolTip(), "Lock");
        EXPECT_NE(padlock(title)->icon().pixmap(20, 20).toImage(), closed);
        click(padlock(title));
        repaint();
        EXPECT_TRUE(card(title)->isLocked());
        EXPECT_FALSE(card(title)->content()->isVisible());
        EXPECT_EQ(padlock(title)->icon().pixmap(20, 20).toImage(), closed);
    }
    // Locking is a matter of the page alone; nothing about it is sent to the instrument.
    EXPECT_EQ(rig.sim->commandsReceived().size(), sent);
}

// A screen reader hears a padlock as a toggle that is on while the card is locked, whether it
// changes by a click, by the keyboard or by the page state.
TEST_F(SettingsPageTest, PadlocksAreTogglesCheckedWhileLocked) {
    for (const QString& title : lockableCards) {
        SCOPED_TRACE(title.toStdString());
        QToolButton* lock = padlock(title);
        QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(lock);
        ASSERT_NE(heard, nullptr);
        EXPECT_TRUE(lock->isCheckable());
        EXPECT_TRUE(heard->state().checkable);
        const auto checked = [&] { return heard->state().checked; };
        EXPECT_TRUE(card(title)->isLocked());
        EXPECT_TRUE(lock->isChecked());
        EXPECT_TRUE(checked());
        click(lock);
        repaint();
        EXPECT_FALSE(card(title)->isLocked());
        EXPECT_FALSE(lock->isChecked());
        EXPECT_FALSE(checked());
        lock->setFocus();
        QTest::keyClick(lock, Qt::Key_Space);
        repaint();
        EXPECT_TRUE(card(title)->isLocked());
        EXPECT_TRUE(checked());
    }
    // Locked again by the state, not by the button: the button follows.
    rig.state->clickThresholdLocked = false;
    repaint();
    rig.state->clickThresholdLocked = true;
    repaint();
    for (const QString& title : lockableCards)
        EXPECT_EQ(padlock(title)->isChecked(), card(title)->isLocked()) << title.toStdString();
}

TEST_F(SettingsPageTest, WhileBusyOnlyPadlocksPickerAndWifiFieldsWork) {
    unlockAll();
    // The networks are read first so that delete buttons exist. With an empty list the loop over
    // them further down would check nothing.
    click(button("WIFI", "GET CURRENT"));
    settle();
    ASSERT_FALSE(wifiList()->deleteButtons().empty());

    click(button("Slider Button", "GET CURRENT"));
    repaint();
    ASSERT_TRUE(rig.state->busy);
    const std::size_t sent = rig.sim->commandsReceived().size();

    const auto buttons = page->findChildren<SettingActionButton*>();
    // 3 date & time, GET CURRENT and ADD NEW, 7 colour scheme, 5 GET CURRENT, 4 compass.
    ASSERT_EQ(buttons.size(), 3 + 2 + 7 + 5 + 4);
    for (SettingActionButton* b : buttons) {
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    }
    const auto radios = page->findChildren<QRadioButton*>();
    // The exact total, 27, keeps the loop below from passing on a lookup that found too few
    // radios. The last term stands for the compass card with its four lists of two.
    ASSERT_EQ(radios.size(), 2 + 2 + 3 + 4 + 4 + 2 + 2 + 4 * 2);
    for (QRadioButton* r : radios) {
        EXPECT_FALSE(r->isEnabled()) << r->accessibleName().toStdString();
    }
    for (QToolButton* remove : wifiList()->deleteButtons()) {
        EXPECT_FALSE(remove->isEnabled());
    }

    click(padlock("Double Tap"));
    repaint();
    EXPECT_TRUE(rig.state->doubleTapLocked);
    EXPECT_TRUE(card("Double Tap")->isLocked());

    click(chip("Teal"));
    click(chip("Teal 300"));
    repaint();
    // Colours are held as ARGB, so the shade #4DB6AC appears with an opaque alpha byte in front.
    EXPECT_EQ(rig.state->pickerColor, 0xFF4DB6ACu);

    QTest::keyClicks(wifiAdd()->nameField(), "Cave");
    QTest::keyClicks(wifiAdd()->passwordField(), "pw");
    EXPECT_EQ(wifiAdd()->nameField()->text(), "Cave");
    EXPECT_EQ(wifiAdd()->passwordField()->text(), "pw");

    // If the answer had already come, the checks above might have looked at an idle page. The
    // count on the next line then shows that the padlock, the picker and the typing sent nothing.
    ASSERT_TRUE(rig.state->busy) << "the command ended before everything was looked at";
    EXPECT_EQ(rig.sim->commandsReceived().size(), sent);

    settle();
    // The pointers collected while busy are used again, so this also depends on a refresh updating
    // these buttons and radios in place instead of rebuilding them.
    for (SettingActionButton* b : buttons) {
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
    }
    for (QRadioButton* r : radios) {
        EXPECT_TRUE(r->isEnabled()) << r->accessibleName().toStdString();
    }
}

TEST_F(SettingsPageTest, RadioSelectionMovesOnlyAfterTheReadBack) {
    unlockAll();
    SettingActionRadioList* slider = radioLists("Slider Button").at(0);
    const std::size_t from = rig.sim->commandsReceived().size();

    click(slider->radio("ULTRA HIGH"));
    // The selection follows the threshold in the state, not the click. It is 30 at this point,
    // shown as HIGH, and stays so until 25 has been read back.
    EXPECT_EQ(checkedLabels(slider), std::vector<QString>{"HIGH"});

    // The write has been answered and the read-back sent, but not yet answered.
    ASSERT_TRUE(processUntil([&] { return commandsSince(from).size() == 2; }));
    repaint();
    ASSERT_EQ(rig.state->clickThreshold, 30);
    EXPECT_EQ(checkedLabels(slider), std::vector<QString>{"HIGH"});

    settle();
    EXPECT_EQ(commandsSince(from),
              (std::vector<std::string>{"setclickthreshold 25", "getclickthreshold"}));
    EXPECT_EQ(checkedLabels(slider), std::vector<QString>{"ULTRA HIGH"});
}

TEST_F(SettingsPageTest, EveryRadioListReadsAndWritesItsSetting) {
    SimSettings& sim = rig.sim->settings();
    // The simulator is preset directly, which leaves no trace in the command log. Each value is
    // one the first read must show, and differs from the choice clicked afterwards.
    sim.eeprom[35] = 0;
    sim.eeprom[36] = 0;
    sim.stabilizationFactor = 10;
    sim.clickThreshold = 30;
    sim.bmClickFactor = 100;
    sim.eeprom[57] = 1;
    sim.eeprom[56] = 0;
    sim.eeprom[33] = 1;
    sim.eeprom[34] = 1;
    sim.eeprom[37] = 1;
    // The list index counts from the left, as radioLists() sorts. First row: cell 35 holds 0, so
    // the read shows "24H"; clicking "12AM/12PM" writes 1 and reads cell 35 again. The X axis of
    // the compass is left to its own test.
    const struct {
        QString card, getButton;
        std::size_t list;
        QString shownAfterGet, clicked;
        std::string readCommand, writeCommand;
    } cases[] = {
        {"Date & Time", "GET TIME FORMAT", 0, "24H", "12AM/12PM", "eepromread 35",
         "eepromwrite 35 1"},
        {"Date & Time", "GET DATE FORMAT", 1, "DD/MM", "MM/DD", "eepromread 36",
         "eepromwrite 36 1"},
        {"Stabilization", "GET CURRENT", 0, "MID", "HIGH", "getstabilizationfactor",
         "setstabilizationfactor 20"},
        {"Slider Button", "GET CURRENT", 0, "HIGH", "LOW", "getclickthreshold",
         "setclickthreshold 50"},
        {"Basic Mode", "GET CURRENT", 0, "NORMAL", "EXTRA FAST", "getBMclickfactor",
         "setBMclickfactor 25"},
        {"Switch ON Safety", "GET CURRENT", 0, "ENABLED", "DISABLED", "eepromread 57",
         "eepromwrite 57 0"},
        {"Double Tap", "GET CURRENT", 0, "DISABLED", "ENABLED", "eepromread 56",
         "eepromwrite 56 1"},
        {"Compass HW parameter", "GET Y", 1, "1", "-1", "eepromread 33", "eepromwrite 33 255"},
        {"Compass HW parameter", "GET Z", 2, "1", "-1", "eepromread 34", "eepromwrite 34 255"},
        {"Compass HW parameter", "GET CAL. MODE", 3, "FAST", "SLOW", "eepromread 37",
         "eepromwrite 37 0"},
    };
    unlockAll();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card.toStdString() + " / " + c.getButton.toStdString());
        SettingActionRadioList* list = radioLists(c.card).at(c.list);
        std::size_t from = rig.sim->commandsReceived().size();
        click(button(c.card, c.getButton));
        settle();
        EXPECT_EQ(commandsSince(from), std::vector<std::string>{c.readCommand});
        EXPECT_EQ(checkedLabels(list), std::vector<QString>{c.shownAfterGet});

        from = rig.sim->commandsReceived().size();
        click(list->radio(c.clicked));
        settle();
        EXPECT_EQ(commandsSince(from), (std::vector<std::string>{c.writeCommand, c.readCommand}));
        EXPECT_EQ(checkedLabels(list), std::vector<QString>{c.clicked});
    }
}

TEST_F(SettingsPageTest, SyncNowSendsTheClock) {
    const std::size_t from = rig.sim->commandsReceived().size();
    click(button("Date & Time", "SYNC NOW"));
    settle();
    // Unlike the radio settings, the clock is sent without a read-back, so exactly one command is
    // expected.
    EXPECT_EQ(commandsSince(from), std::vector<std::string>{"syncdatetime"});
    EXPECT_TRUE(rig.sim->clockBytes().has_value());
}

TEST_F(SettingsPageTest, CompassMinusOneMeansTheByte255) {
    unlockAll();
    const auto lists = radioLists("Compass HW parameter");
    ASSERT_EQ(lists.size(), 4u);
    SettingActionRadioList* x = lists[0];
    EXPECT_TRUE(checkedLabels(x).empty());

    click(button("Compass HW parameter", "GET X"));
    settle();
    EXPECT_EQ(checkedLabels(x), std::vector<QString>{"1"});

    const std::size_t from = rig.sim->commandsReceived().size();
    click(x->radio("-1"));
    settle();
    // A cell holds one byte, so -1 is stored as 256 - 1 = 255, and a 255 read back has to select
    // "-1" again.
    EXPECT_EQ(commandsSince(from),
              (std::vector<std::string>{"eepromwrite 32 255", "eepromread 32"}));
    EXPECT_EQ(rig.sim->settings().eeprom[32], 255);
    EXPECT_EQ(checkedLabels(x), std::vector<QString>{"-1"});
    EXPECT_TRUE(checkedLabels(lists[1]).empty()); // Y was never read
}

TEST_F(SettingsPageTest, PickedColourGoesToTheInstrumentAndThenToTheSwatch) {
    const Colour indigoA200 = 0xFF536DFE;
    const std::size_t from = rig.sim->commandsReceived().size();
    click(chip("Indigo"));
    click(chip("Indigo A200"));
    repaint();
    EXPECT_EQ(rig.state->pickerColor, indigoA200);
    EXPECT_TRUE(chip("Indigo A200")->isMarked());
    SettingActionButton* setReady = button("Color Scheme", "SET READY");
    auto* swatch = setReady->parentWidget()->findChild<ColourSwatch*>();
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(swatch->colour(), 0u);
    EXPECT_TRUE(commandsSince(from).empty());

    click(setReady);
    repaint();
    ASSERT_TRUE(rig.state->busy);
    EXPECT_EQ(swatch->colour(), 0u) << "not before the instrument took it";

    settle();
    EXPECT_EQ(commandsSince(from),
              std::vector<std::string>{"setcolor ready " + std::to_string(0xFF536DFEu)});
    EXPECT_EQ(rig.sim->settings().colours["ready"], 0x536DFEu);
    EXPECT_EQ(swatch->colour(), indigoA200);
    for (ColourSwatch* other : stepSwatches()) {
        if (other != swatch) {
            EXPECT_EQ(other->colour(), 0u);
        }
    }
}

TEST_F(SettingsPageTest, ColourCardReadsAndResetsTheScheme) {
    rig.sim->settings().colours["standby"] = 0x123456;
    click(button("Color Scheme", "GET CURRENT"));
    settle();
    auto* standby =
        button("Color Scheme", "SET STANDBY")->parentWidget()->findChild<ColourSwatch*>();
    EXPECT_EQ(standby->colour(), 0xFF123456u);

    click(button("Color Scheme", "RESET TO DEFAULT"));
    settle();
    // Resetting the simulator directly fixes the expected value. Without this, a reset that did
    // nothing would leave 0x123456 on both sides and the comparison would still pass.
    rig.sim->restoreDefaultColours();
    EXPECT_EQ(standby->colour(), 0xFF000000u | rig.sim->settings().colours["standby"]);
}

TEST_F(SettingsPageTest, DeleteRemovesThatNetwork) {
    rig.sim->settings().wifi = {{"Alpha", "a1"}, {"Bravo", "b2"}, {"Charlie", "c3"}};
    click(button("WIFI", "GET CURRENT"));
    settle();
    ASSERT_EQ(wifiList()->networks(), (QStringList{"Alpha", "Bravo", "Charlie"}));

    const std::size_t from = rig.sim->commandsReceived().size();
    click(wifiList()->deleteButtons().at(1));
    settle();
    // The list is read again after the removal, so the names shown next come from the instrument's
    // answer.
    EXPECT_EQ(commandsSince(from),
              (std::vector<std::string>{"removewifinet Bravo", "listwifinet"}));
    EXPECT_EQ(wifiList()->networks(), (QStringList{"Alpha", "Charlie"}));
    EXPECT_EQ(wifiList()->deleteButtons().size(), 2u);
}

TEST_F(SettingsPageTest, WifiFieldsSurviveRepaintsAndEmptyOnAdd) {
    QLineEdit* name = wifiAdd()->nameField();
    QLineEdit* password = wifiAdd()->passwordField();
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    QTest::keyClicks(name, "Sump2");
    QTest::keyClicks(password, "s3cret");

    // Unlocking cards and reading the networks both refresh the page, and neither may clear text
    // that is half typed.
    unlockAll();
    click(button("WIFI", "GET CURRENT"));
    settle();
    EXPECT_EQ(name->text(), "Sump2");
    EXPECT_EQ(password->text(), "s3cret");

    const std::size_t from = rig.sim->commandsReceived().size();
    click(wifiAdd()->button());
    // The fields are empty as soon as the click returns, before the instrument has answered.
    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_TRUE(password->text().isEmpty());
    settle();
    EXPECT_EQ(commandsSince(from),
              (std::vector<std::string>{"addwifinet Sump2 s3cret", "listwifinet"}));
    EXPECT_EQ(wifiList()->networks().back(), "Sump2");
    // The password goes out in the command itself, so the console lines are searched to see that
    // it is not echoed there.
    for (const QString& line : rig.state->consoleLines) {
        EXPECT_FALSE(line.contains("s3cret")) << line.toStdString();
    }
}

} // namespace
} // namespace vexo::test
