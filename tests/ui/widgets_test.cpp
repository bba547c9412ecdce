#include "rig.h"

#include "busyindicator.h"
#include "cardframe.h"
#include "materialicon.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace vexo::test {
namespace {

int inkPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return n;
}

TEST(BusyIndicator, IsTwentyAcrossAndTurnsOnlyWhileShown) {
    QWidget window;
    auto* indicator = new BusyIndicator(Qt::white, &window);
    EXPECT_EQ(indicator->size(), QSize(20, 20));
    EXPECT_FALSE(indicator->isAnimating());
    window.show();
    EXPECT_TRUE(indicator->isAnimating());
    const int angle = indicator->angle();
    EXPECT_TRUE(processUntil([&] { return indicator->angle() != angle; }));
    indicator->hide();
    EXPECT_FALSE(indicator->isAnimating());
}

TEST(MaterialIcon, DrawsFromTheEmbeddedFontInColourAndGreyWhenDisabled) {
    ASSERT_TRUE(materialIconFontAvailable());
    const QIcon icon = materialIcon(MaterialIcon::Refresh, QColor(0x21, 0x96, 0xF3));
    const QImage normal = icon.pixmap(24, 24).toImage();
    const QImage disabled = icon.pixmap(QSize(24, 24), QIcon::Disabled).toImage();
    EXPECT_GT(inkPixels(normal), 20);
    EXPECT_GT(inkPixels(disabled), 20);
    bool blue = false;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            blue |= normal.pixelColor(x, y) == QColor(0x21, 0x96, 0xF3);
    EXPECT_TRUE(blue);
    EXPECT_NE(normal, disabled);
    // Different code points give different glyphs.
    EXPECT_NE(materialIcon(MaterialIcon::Save).pixmap(24, 24).toImage(),
              materialIcon(MaterialIcon::SaveAlt).pixmap(24, 24).toImage());
}

TEST(CardFrame, PaintsAShadowOutsideTheWhiteCard) {
    CardFrame card(nullptr, 2);
    card.resize(100, 60);
    QImage image(card.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    card.render(&image, {}, {}, QWidget::DrawChildren);
    const QRect inner = card.cardRect();
    EXPECT_FALSE(inner.isEmpty());
    EXPECT_EQ(image.pixelColor(inner.center()), QColor(Qt::white));
    // Below the card: translucent dark, not white and not empty.
    const QColor below = image.pixelColor(inner.center().x(), inner.bottom() + 2);
    EXPECT_GT(below.alpha(), 0);
    EXPECT_LT(below.alpha(), 255);
    EXPECT_LT(below.red(), 100);
}

} // namespace
} // namespace vexo::test
