#include "rig.h"

#include "busyindicator.h"
#include "cardframe.h"
#include "materialicon.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace vexo::test {
namespace {

int inkPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return n;
}

// The largest difference of one colour channel between two images of one size.
int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q),
                                qAlpha(p) - qAlpha(q)})
                largest = std::max(largest, std::abs(d));
        }
    return largest;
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

// A card of the list comes from the picture kept for its size and resolution: the same as
// painting it, for each size and resolution in turn, the larger first so that one kept for
// another size could not pass.
TEST(CardFrame, ACachedCardLooksLikeAPaintedOne) {
    for (const QSize size : {QSize(300, 120), QSize(180, 60)})
        for (const qreal dpr : {1.0, 2.0}) {
            const QRect card(QPoint(7, 5), size);
            const auto paint = [&](void (*how)(QPainter&, const QRect&)) {
                QImage image((QSizeF(size + QSize(20, 20)) * dpr).toSize(),
                             QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(dpr);
                image.fill(QColor(230, 240, 250));
                QPainter painter(&image);
                how(painter, card);
                painter.end();
                return image;
            };
            const QImage painted =
                paint([](QPainter& p, const QRect& r) { paintCard(p, QRectF(r), 2); });
            const QImage cached =
                paint([](QPainter& p, const QRect& r) { paintCachedCard(p, r, 2); });
            // Blending the shadow onto the page in one step or two rounds differently.
            EXPECT_LE(largestDifference(painted, cached), 2)
                << size.width() << "x" << size.height() << " at " << dpr;
            EXPECT_EQ(painted.pixelColor(card.center() * dpr), QColor(Qt::white));
        }
}

} // namespace
} // namespace vexo::test
