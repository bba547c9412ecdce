#include "colorpicker.h"
#include "settingcard.h"

#include <QAccessible>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

// GoogleTest finds PrintTo by argument-dependent lookup, so the overload must sit in the same
// namespace as QString. The macros keep that true when Qt itself is built inside a namespace.
QT_BEGIN_NAMESPACE
void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace vexo {
namespace {

// Tests rely on 31 and -1 not being among these values, and use them to mean that no radio
// matches.
const SettingActionRadioList::Choices sliderChoices = {
    {"LOW", 50}, {"MID", 40}, {"HIGH", 30}, {"ULTRA HIGH", 25}};

// Collects every checked radio instead of stopping at the first, so two radios checked at once
// make a comparison fail.
std::vector<QString> checkedLabels(const SettingActionRadioList& list) {
    std::vector<QString> labels;
    for (QRadioButton* radio : list.radios()) {
        if (radio->isChecked()) {
            labels.push_back(radio->accessibleName());
        }
    }
    return labels;
}

// A null button fails the test here, but ASSERT_NE returns only from this helper and the calling
// test carries on. Qt drops mouse events sent to a disabled widget, so tests also use this to show
// that a disabled button does nothing.
void click(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

TEST(SettingActionRadioList, ShowsOnlyTheCurrentValue) {
    struct Case {
        qint64 value;
        std::vector<QString> checked;
    };
    const std::vector<Case> cases = {
        {30, {"HIGH"}}, {25, {"ULTRA HIGH"}}, {50, {"LOW"}}, {-1, {}}, {31, {}}};
    // One list serves all the cases, so each step also checks that the previous selection goes
    // away. Moving from 50 to -1 must clear LOW without checking another radio in its place.
    SettingActionRadioList list(sliderChoices);
    for (const Case& c : cases) {
        list.setCurrentValue(c.value);
        EXPECT_EQ(checkedLabels(list), c.checked) << c.value;
    }
}

TEST(SettingActionRadioList, ClickCallsTheActionButLeavesTheSelection) {
    for (const auto& [label, value] : sliderChoices) {
        SettingActionRadioList list(sliderChoices);
        list.show();
        // Since -1 matches no choice, nothing is checked at the start and the click always lands
        // on an unselected radio.
        list.setCurrentValue(-1);
        std::vector<qint64> calls;
        list.setAction([&](qint64 v) { calls.push_back(v); });
        click(list.radio(label));
        EXPECT_EQ(calls, std::vector<qint64>{value}) << label.toStdString();
        EXPECT_TRUE(checkedLabels(list).empty()) << label.toStdString();
    }
}

TEST(SettingActionRadioList, ClickOnTheSelectedRadioDoesNothing) {
    SettingActionRadioList list(sliderChoices);
    list.show();
    list.setCurrentValue(30);
    int calls = 0;
    list.setAction([&](qint64) { ++calls; });
    click(list.radio("HIGH"));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(checkedLabels(list), std::vector<QString>{"HIGH"});
}

TEST(SettingActionRadioList, SelectionMovesWhenTheOwnerChangesTheValue) {
    SettingActionRadioList list(sliderChoices);
    list.show();
    list.setCurrentValue(30);
    // The action changes the value while the click is still being handled. The new selection must
    // survive whatever the list does after the action returns: ULTRA HIGH stays checked and HIGH
    // does not come back.
    list.setAction([&](qint64 v) { list.setCurrentValue(v); });
    click(list.radio("ULTRA HIGH"));
    EXPECT_EQ(checkedLabels(list), std::vector<QString>{"ULTRA HIGH"});
}

// A screen reader's press or toggle on a radio is a click: the setter is called and the radio
// keeps showing the current value until the owner changes it.
TEST(SettingActionRadioList, AssistiveActionsAreClicks) {
    for (const QString& action :
         {QAccessibleActionInterface::toggleAction(), QAccessibleActionInterface::pressAction()}) {
        SCOPED_TRACE(action.toStdString());
        SettingActionRadioList list(sliderChoices);
        list.show();
        list.setCurrentValue(30);
        std::vector<qint64> calls;
        list.setAction([&](qint64 v) { calls.push_back(v); });
        // Qt's accessibility cache owns the returned interface, so the test must not delete it.
        QAccessibleInterface* ultra =
            QAccessible::queryAccessibleInterface(list.radio("ULTRA HIGH"));
        ASSERT_NE(ultra->actionInterface(), nullptr);
        EXPECT_EQ(ultra->role(), QAccessible::RadioButton);
        EXPECT_TRUE(ultra->actionInterface()->actionNames().contains(action));
        EXPECT_FALSE(ultra->state().checked);
        ultra->actionInterface()->doAction(action);
        EXPECT_EQ(calls, std::vector<qint64>{25});
        EXPECT_EQ(checkedLabels(list), std::vector<QString>{"HIGH"});
        EXPECT_FALSE(ultra->state().checked);
        // On the selected radio it does nothing; without an action, nothing either.
        QAccessibleInterface* high = QAccessible::queryAccessibleInterface(list.radio("HIGH"));
        EXPECT_TRUE(high->state().checked);
        high->actionInterface()->doAction(action);
        list.setAction({});
        ultra->actionInterface()->doAction(action);
        // The single 25 comes from the first doAction. Neither the action on the selected radio
        // nor the one after the setter was removed may add a second entry.
        EXPECT_EQ(calls, std::vector<qint64>{25});
        EXPECT_EQ(checkedLabels(list), std::vector<QString>{"HIGH"});
    }
}

TEST(SettingActionRadioList, WithoutActionShowsTheValueAndIgnoresClicks) {
    SettingActionRadioList list(sliderChoices);
    list.show();
    list.setCurrentValue(40);
    int calls = 0;
    list.setAction([&](qint64) { ++calls; });
    // Setting an action and then taking it away covers the return to the disabled state, not just
    // the state a new list starts in.
    list.setAction({});
    for (QRadioButton* radio : list.radios()) {
        EXPECT_FALSE(radio->isEnabled());
        click(radio);
    }
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(checkedLabels(list), std::vector<QString>{"MID"});
}

TEST(SettingActionButton, FixedWidthWhateverTheLabel) {
    for (const QString label : {"SET READY", "A MUCH LONGER LABEL THAN FITS IN THE BOX"}) {
        SettingActionButton button(label, 150);
        button.show();
        EXPECT_EQ(button.width(), 150) << label.toStdString();
    }
}

// Without a width argument the label decides the size. The hints are compared with each other
// because exact widths depend on the font.
TEST(SettingActionButton, NaturalWidthFollowsTheLabel) {
    SettingActionButton shortButton("GET X");
    SettingActionButton longButton("GET CURRENT TIME FORMAT");
    EXPECT_LT(shortButton.sizeHint().width(), longButton.sizeHint().width());
    EXPECT_LT(shortButton.sizeHint().width(), 150);
}

TEST(SettingActionButton, CallsItsActionOnlyWhileItHasOne) {
    SettingActionButton button("SYNC NOW");
    int calls = 0;
    click(&button);
    EXPECT_FALSE(button.isEnabled());
    button.setAction([&] { ++calls; });
    EXPECT_TRUE(button.isEnabled());
    click(&button);
    EXPECT_EQ(calls, 1);
    button.setAction({});
    click(&button);
    EXPECT_EQ(calls, 1);
}

TEST(SettingActionButton, ActionMayReplaceItselfWhileRunning) {
    SettingActionButton button("GET CURRENT");
    std::vector<int> seen;
    int counter = 0;
    // counter is captured by value, so the increment changes the closure's own copy and the outer
    // variable stays 0. Reading counter and reaching seen after setAction({}) both use the
    // closure's storage, so the button must keep the callable it is running alive until it
    // returns. The expected result is a single 1.
    button.setAction([&, counter]() mutable {
        ++counter;
        button.setAction({}); // destroys the running closure's original
        seen.push_back(counter);
    });
    click(&button);
    EXPECT_EQ(seen, std::vector<int>{1});
}

TEST(SettingWifiList, OneRowPerNameInOrderAndDeleteCallsWithThatName) {
    SettingWifiList list;
    std::vector<QString> removed;
    list.setAction([&](const QString& name) { removed.push_back(name); });
    list.setNetworks({"CaveBase", "Dive Centre", "<b>Sump</b>"});
    const auto buttons = list.deleteButtons();
    ASSERT_EQ(buttons.size(), 3u);
    std::vector<QString> shown;
    // isVisibleTo asks whether a label would show if the list were shown, so the list need not be
    // on screen and hidden labels are skipped. text() returns the raw string in any format, so the
    // PlainText check is what proves that a name with tags is not rendered as markup.
    for (QLabel* label : list.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&list)) {
            shown.push_back(label->text());
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        }
    }
    EXPECT_EQ(shown, (std::vector<QString>{"CaveBase", "Dive Centre", "<b>Sump</b>"}));
    // Delete buttons follow the order of the names, so index 1 belongs to Dive Centre.
    click(buttons[1]);
    EXPECT_EQ(removed, std::vector<QString>{"Dive Centre"});
}

// A tooltip is shown as rich text when it looks like markup: a network's name, which comes from
// the instrument, must still read as its own characters there.
TEST(SettingWifiList, DeleteTooltipsShowTheNameAsText) {
    SettingWifiList list;
    list.setNetworks({"<img src=x.png>Sump", "a & b"});
    const auto buttons = list.deleteButtons();
    ASSERT_EQ(buttons.size(), 2u);
    const QString expected[] = {"Delete <img src=x.png>Sump", "Delete a & b"};
    for (std::size_t i = 0; i < 2; ++i) {
        const QString tip = buttons[i]->toolTip();
        // What QToolTip's label shows of it.
        QTextDocument shown;
        if (Qt::mightBeRichText(tip))
            shown.setHtml(tip);
        else
            shown.setPlainText(tip);
        EXPECT_EQ(shown.toPlainText(), expected[i]) << tip.toStdString();
        EXPECT_EQ(buttons[i]->accessibleName(), expected[i]);
    }
}

// Going from three names to one must leave one visible row, whether the surplus rows are deleted
// or only hidden. No action is ever set, so the remaining delete button is disabled.
TEST(SettingWifiList, ShrinksAndDisablesWithoutAction) {
    SettingWifiList list;
    list.setNetworks({"a", "b", "c"});
    list.setNetworks({"c"});
    ASSERT_EQ(list.deleteButtons().size(), 1u);
    int rowsShown = 0;
    for (QLabel* label : list.findChildren<QLabel*>()) {
        rowsShown += label->isVisibleTo(&list) ? 1 : 0;
    }
    EXPECT_EQ(rowsShown, 1);
    EXPECT_FALSE(list.deleteButtons()[0]->isEnabled());
    list.setNetworks({});
    EXPECT_TRUE(list.deleteButtons().empty());
}

TEST(SettingWifiActionButton, PassesBothFieldsAsTypedThenEmptiesThem) {
    struct Case {
        QString name, password;
    };
    // Empty fields still reach the action, and leading or trailing spaces must arrive untrimmed.
    for (const Case& c : std::vector<Case>{{"", ""}, {" Cave Base ", "p@ss word "}}) {
        SettingWifiActionButton add("ADD NEW");
        // The optional tells an action that was never called from one called with two empty
        // strings.
        std::optional<std::pair<QString, QString>> got;
        add.setAction([&](const QString& n, const QString& p) { got = {n, p}; });
        QTest::keyClicks(add.nameField(), c.name);
        QTest::keyClicks(add.passwordField(), c.password);
        click(add.button());
        ASSERT_TRUE(got);
        EXPECT_EQ(got->first, c.name);
        EXPECT_EQ(got->second, c.password);
        EXPECT_TRUE(add.nameField()->text().isEmpty());
        EXPECT_TRUE(add.passwordField()->text().isEmpty());
    }
}

TEST(SettingWifiActionButton, FieldsKeepTextWhileTheButtonIsDisabled) {
    SettingWifiActionButton add("ADD NEW");
    int calls = 0;
    EXPECT_EQ(add.passwordField()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(add.button()->isEnabled());
    EXPECT_TRUE(add.nameField()->isEnabled());
    QTest::keyClicks(add.nameField(), "Cave");
    QTest::keyClicks(add.passwordField(), "secret");
    click(add.button());
    // Neither the ignored click nor setting and removing an action may empty the fields; that
    // happens only after a submission.
    add.setAction([&](const QString&, const QString&) { ++calls; });
    add.setAction({});
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(add.nameField()->text(), "Cave");
    EXPECT_EQ(add.passwordField()->text(), "secret");
    EXPECT_EQ(add.nameField()->size(), add.passwordField()->size());
}

// The colour a pixel of the card's inner area shows.
QRgb innerPixel(SettingCard& card) {
    const QImage image = card.grab().toImage();
    // Samples three pixels in from the bottom right corner, where the tests expect background and
    // not content. Widget coordinates serve directly as image coordinates, which holds at a device
    // pixel ratio of 1.
    const QRect inner = card.cardRect();
    return image.pixel(inner.right() - 3, inner.bottom() - 3);
}

TEST(SettingCard, LockedShowsHeadingOnlyOnAShadedBackground) {
    auto* content = new QLabel("controls");
    SettingCard card(materialIcon(MaterialIcon::Hardware), "Compass HW parameter",
                     "Set Compass Orientation", content);
    card.resize(400, 160);
    card.show();
    // isVisible is true only when all ancestors are shown too, which is why the card is shown
    // first. The content was never shown by itself, so this also proves that the card took it into
    // its widget tree.
    EXPECT_TRUE(content->isVisible());
    EXPECT_EQ(innerPixel(card), qRgb(255, 255, 255));

    card.setLocked(true);
    EXPECT_FALSE(content->isVisible());
    // White under black at alpha 0x1F.
    const int shaded = 255 - (255 * 0x1F + 127) / 255;
    const QColor pixel(innerPixel(card));
    EXPECT_NEAR(pixel.red(), shaded, 1);
    EXPECT_NEAR(pixel.green(), shaded, 1);
    EXPECT_NEAR(pixel.blue(), shaded, 1);

    card.setLocked(false);
    EXPECT_TRUE(content->isVisible());
}

TEST(ColourSwatch, SolidBarInvisibleWhileTransparent) {
    ColourSwatch swatch;
    EXPECT_EQ(swatch.size(), QSize(100, 10));
    for (const Colour colour : {Colour(0xFF2196F3), Colour(0), Colour(0xFFFFFFFF)}) {
        swatch.setColour(colour);
        QImage image(swatch.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // Empty render flags replace the defaults, which would also paint the window background.
        // With them, the pass for colour 0 would not leave the image fully transparent.
        swatch.render(&image, {}, {}, QWidget::RenderFlags());
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                ASSERT_EQ(image.pixel(x, y), colour) << x << "," << y;
            }
        }
    }
}

// Picks out chips that carry text, which sets shades apart from the chips for the primaries. Only
// the shades currently on view count, and their child order is what lets the tests index them.
std::vector<ColourChip*> shownShades(ColorPicker& picker) {
    std::vector<ColourChip*> chips;
    for (ColourChip* chip : picker.findChildren<ColourChip*>()) {
        if (chip->isVisibleTo(&picker) && !chip->text().isEmpty()) {
            chips.push_back(chip);
        }
    }
    return chips;
}

// Returns null when no chip on view has the name, even if a hidden one does. Finding a shade
// therefore also shows that its primary is the one open.
ColourChip* chipNamed(ColorPicker& picker, const QString& name) {
    for (ColourChip* chip : picker.findChildren<ColourChip*>()) {
        if (chip->isVisibleTo(&picker) && chip->accessibleName() == name) {
            return chip;
        }
    }
    return nullptr;
}

TEST(ColorPicker, PrimaryShowsItsShadesWithoutPicking) {
    ColorPicker picker;
    picker.show();
    EXPECT_EQ(picker.height(), 200);
    int picks = 0;
    QObject::connect(&picker, &ColorPicker::colorPicked, [&](Colour) { ++picks; });

    click(chipNamed(picker, "Blue"));
    EXPECT_EQ(picks, 0);
    auto shades = shownShades(picker);
    ASSERT_EQ(shades.size(), 14u); // 50 to 900 and four accents
    EXPECT_EQ(shades.front()->text(), "50");
    // The shades run 50, 100, 200, 300, 400, 500, so index 5 is 500.
    EXPECT_EQ(shades[5]->text(), "500");
    EXPECT_EQ(shades[5]->colour(), 0xFF2196F3u);
    EXPECT_EQ(shades.back()->text(), "A700");

    click(chipNamed(picker, "Brown"));
    shades = shownShades(picker);
    ASSERT_EQ(shades.size(), 10u); // brown has no accents
    EXPECT_EQ(shades.back()->text(), "900");
    EXPECT_EQ(shades.back()->colour(), 0xFF3E2723u);
    EXPECT_EQ(picks, 0);
}

TEST(ColorPicker, ShadePicksButTheMarkFollowsTheOwner) {
    ColorPicker picker;
    picker.show();
    std::vector<Colour> picked;
    QObject::connect(&picker, &ColorPicker::colorPicked, [&](Colour c) { picked.push_back(c); });
    click(chipNamed(picker, "Red"));
    ColourChip* a700 = chipNamed(picker, "Red A700");
    click(a700);
    EXPECT_EQ(picked, std::vector<Colour>{0xFFD50000});
    // The click has already reported the colour, yet the mark waits for setPickerColor. The same
    // chip pointer is used again after that call, so the chip must outlive it.
    EXPECT_FALSE(a700->isMarked());

    picker.setPickerColor(0xFFD50000);
    EXPECT_TRUE(a700->isMarked());

    // A colour set from outside brings its primary into view.
    picker.setPickerColor(0xFF00796B); // teal 700
    EXPECT_TRUE(chipNamed(picker, "Teal 700")->isMarked());
}

} // namespace
} // namespace vexo
