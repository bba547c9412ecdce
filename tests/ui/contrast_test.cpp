// Readable text: the theme's colours of every text and of the surfaces it sits on, measured
// as WCAG 2 does, and the focus ring against what is around it.

#include "windowrig.h"

#include "materialpalette.h"
#include "theme.h"

#include <QColor>
#include <QPushButton>

#include <gtest/gtest.h>

namespace vexo::test {
namespace {

// WCAG's own figures: the extremes, and the grey that is just enough for small text.
TEST(Contrast, RatiosAreWcagRatios) {
    const struct {
        QColor a, b;
        double expected;
    } cases[] = {
        {Qt::black, Qt::white, 21.0},
        {Qt::white, Qt::white, 1.0},
        {QColor(0x76, 0x76, 0x76), Qt::white, 4.54},
        {QColor(0x21, 0x96, 0xF3), Qt::white, 3.12}, // the blue the title bar had
        {QColor(0x75, 0x75, 0x75), QColor(0xF5, 0xF5, 0xF5), 4.23},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Theme::contrast(c.a, c.b), c.expected, 0.01) << c.a.name().toStdString();
        EXPECT_DOUBLE_EQ(Theme::contrast(c.a, c.b), Theme::contrast(c.b, c.a));
    }
}

// Every text of the window with the surface behind it: at least 4.5:1.
TEST(Contrast, EveryTextOfTheThemeIsAtLeastFourAndAHalfToOne) {
    const struct {
        const char* what;
        QColor text, surface;
    } pairs[] = {
        {"title bar", Theme::onPrimary, Theme::primaryDark},
        {"selected tab", Theme::onPrimary, Theme::primaryDark},
        {"unselected tab", Theme::onPrimaryMuted, Theme::primaryDark},
        {"text button on the page", Theme::primaryDark, Theme::background},
        {"text button on a card", Theme::primaryDark, Theme::surface},
        {"body text", Theme::textPrimary, Theme::background},
        {"secondary text on the page", Theme::textSecondary, Theme::background},
        {"secondary text on a card", Theme::textSecondary, Theme::surface},
        {"table header", Theme::textPrimary, Theme::background},
        {"error", Theme::error, Theme::background},
        {"tooltip", Qt::white, Theme::tooltip},
        {"snackbar", Qt::white, Theme::snackbar},
        {"new mark", Theme::onPrimary, Theme::primaryDark},
        {"drop overlay", Theme::primaryDarker, Theme::primaryLight},
        {"selected text", Theme::textPrimary, Theme::primaryLight},
        {"highlighted item", Theme::onPrimary, Theme::primaryDark},
    };
    for (const auto& p : pairs)
        EXPECT_GE(Theme::contrast(p.text, p.surface), 4.5) << p.what;
}

// The colour picker labels each shade in black or white: whichever reads better, and that is
// enough for every Material shade.
TEST(Contrast, ShadeLabelsReadOnEveryShade) {
    int shades = 0;
    for (const MaterialSwatch& swatch : materialPrimaries())
        for (const MaterialShade& shade : swatch.shades) {
            const QColor colour = QColor::fromRgba(shade.colour);
            const QColor label = Theme::textOn(colour);
            EXPECT_GE(Theme::contrast(label, colour), 4.5)
                << swatch.name.toStdString() << ' ' << shade.label.toStdString();
            const QColor other = label == QColor(Qt::black) ? Qt::white : Qt::black;
            EXPECT_GE(Theme::contrast(label, colour), Theme::contrast(other, colour));
            ++shades;
        }
    EXPECT_GT(shades, 200);
}

// The ring of the focused control shows against every surface it is drawn on, and the tabs'
// white ring against the app bar.
TEST(Contrast, TheFocusRingIsAtLeastThreeToOne) {
    for (const QColor& around : {Theme::surface, Theme::background})
        EXPECT_GE(Theme::contrast(Theme::primaryDark, around), 3.0) << around.name().toStdString();
    EXPECT_GE(Theme::contrast(Theme::onPrimary, Theme::primaryDark), 3.0);
}

// What is drawn uses those colours: the app bar, a text button and the palette's roles.
TEST(Contrast, TheWindowIsDrawnInTheThemesColours) {
    const Themed themed;
    WindowRig rig(withoutInstrument());
    ASSERT_TRUE(rig.start());
    const QImage window = rig.page->grab().toImage();
    EXPECT_EQ(window.pixelColor(2, 2), Theme::primaryDark) << "the app bar";
    const QPalette palette = QApplication::palette();
    EXPECT_EQ(palette.color(QPalette::ButtonText), Theme::primaryDark);
    EXPECT_EQ(palette.color(QPalette::Highlight), Theme::primaryDark);
    EXPECT_EQ(palette.color(QPalette::ToolTipBase), Theme::tooltip);
    // The text button of the empty page: its darkest pixels are the button text's colour,
    // never the lighter blue it had.
    QPushButton* open = rig.page->openSavedButton();
    ASSERT_TRUE(open->isVisible());
    const QImage button = open->grab().toImage();
    double darkest = 1.0;
    QColor darkestColour;
    for (int y = 0; y < button.height(); ++y)
        for (int x = 0; x < button.width(); ++x) {
            const QColor c = button.pixelColor(x, y);
            if (c.lightnessF() < darkest) {
                darkest = c.lightnessF();
                darkestColour = c;
            }
        }
    EXPECT_GE(Theme::contrast(darkestColour, Theme::background), 4.5)
        << darkestColour.name().toStdString();
}

} // namespace
} // namespace vexo::test
