#include "sectioncard.h"
#include "svgthumbnail.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace vexo {
namespace {

Shot leg(double length, std::int64_t headingTenths, double depthIn = 0, double depthOut = 0,
         TypeShot type = TypeShot::STD) {
    Shot s;
    s.typeShot = type;
    s.length = length;
    s.headingIn = headingTenths;
    s.headingOut = headingTenths;
    s.depthIn = depthIn;
    s.depthOut = depthOut;
    return s;
}

Section section(std::vector<Shot> shots, std::string name = "ABC",
                LocalDateTime date = LocalDateTime::fromComponents(2024, 1, 9, 13, 5, 0)) {
    Section s;
    s.name = std::move(name);
    s.shots = std::move(shots);
    s.dateSurvey = date;
    return s;
}

QImage draw(const QPicture& picture, QSize size, QPoint at = {}) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawPicture(at, picture);
    painter.end();
    return image;
}

int countPixels(const QImage& image, const std::function<bool(QColor)>& match,
                QRect area = QRect()) {
    if (area.isNull())
        area = image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += match(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

// The station outlines are thin and anti-aliased, so these look for a clear tint only.
bool isYellow(QColor c) {
    return c.red() - c.blue() > 30 && c.green() - c.blue() > 30;
}
bool isRed(QColor c) {
    return c.red() - c.green() > 30 && c.red() - c.blue() > 30;
}
bool isInk(QColor c) {
    return c != QColor(Qt::white);
}

TEST(SectionCard, ShowsNameShotCountAndDate) {
    const struct {
        Section section;
        QString title, subtitle, count, trailing;
    } cases[] = {
        {section({leg(1, 0), leg(2, 900), leg(0, 0, 0, 0, TypeShot::EOC)}), "ABC", "#2", "2 shots",
         "2024-01-09"},
        {section({leg(1, 0), leg(0, 0, 0, 0, TypeShot::EOC)}), "ABC", "#1", "1 shot", "2024-01-09"},
        {section({}, "Z9", LocalDateTime::fromComponents(2023, 3, 5)), "Z9", "#-1", "no shots",
         "2023-03-05"},
        {section({leg(1, 0)}, std::string("A\0B", 3), LocalDateTime::fromComponents(812, 12, 31)),
         "A\\x00B", "#0", "0 shots", "0812-12-31"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SectionCard::title(c.section), c.title);
        EXPECT_EQ(SectionCard::subtitle(c.section), c.subtitle);
        EXPECT_EQ(SectionCard::trailing(c.section), c.trailing);
        EXPECT_EQ(SectionCard::countText(c.section), c.count);
        // A screen reader hears what the "#" counts.
        EXPECT_EQ(SectionCard::accessibleText(c.section),
                  c.title + ", " + c.count + ", " + c.trailing);
        EXPECT_EQ(SectionCard::accessibleText(c.section, true),
                  c.title + ", " + c.count + ", " + c.trailing + ", new");
    }
}

TEST(SectionCard, BuildsMapTextAndPicture) {
    const SectionCard card(section({leg(2, 0), leg(2, 900), leg(0, 0, 0, 0, TypeShot::EOC)}));
    EXPECT_EQ(card.mapSurvey().points.size(), 4u); // the origin and one station per shot
    EXPECT_TRUE(card.svgText().starts_with("<svg "));
    EXPECT_EQ(card.thumbnail().boundingRect(), QRect(0, 0, 200, 200));
    EXPECT_GE(SectionCard::height(), SectionCard::thumbnailSize);
}

// The card as the list paints it: the picture at its start, the texts beside it, and the
// marks of a new section and of the focus.
TEST(SectionCard, PaintsThePictureTheTextsAndItsMarks) {
    const Section s = section({leg(5, 0), leg(2, 900), leg(3, 1800)}, "Sump");
    const SectionCard card(s);
    const QSize size(600, SectionCard::height());
    const auto paint = [&](bool isNew, bool focused) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        SectionCard::paint(painter, image.rect(), QFont(), s, card.thumbnailPixmap(1), isNew,
                           focused);
        painter.end();
        return image;
    };
    const QImage plain = paint(false, false);
    const auto differ = [&](const QImage& other, QRect area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += plain.pixel(x, y) != other.pixel(x, y) ? 1 : 0;
        return n;
    };
    const QRect thumbnail(0, 0, 230, size.height());
    EXPECT_GT(countPixels(plain, isRed, thumbnail), 0);
    EXPECT_GT(countPixels(plain, isYellow, thumbnail), 0);
    // Name, count and date: dark ink right of the picture.
    EXPECT_GT(countPixels(
                  plain, [](QColor c) { return c.value() < 140; },
                  QRect(230, 0, size.width() - 230, size.height())),
              50);
    // "New" is a filled mark after the name; the thumbnail stays as it was.
    const QImage marked = paint(true, false);
    EXPECT_GT(differ(marked, QRect(230, 0, 250, size.height())), 100);
    EXPECT_EQ(differ(marked, thumbnail), 0);
    // The focus ring runs round the whole card.
    const QImage focused = paint(false, true);
    EXPECT_GT(differ(focused, QRect(0, 0, size.width(), size.height())),
              size.width() + size.height());
}

TEST(SectionCard, ThumbnailShowsTheTraverseWithYellowStartAndRedStations) {
    // North 5, west 2, south 3: the last station lies inside the frame (the far ends of the
    // larger extent sit on the frame's edge and are cut there).
    const SectionCard card(section({leg(5, 0), leg(2, 900), leg(3, 1800)}));
    const QImage image = draw(card.thumbnail(), {200, 200});
    EXPECT_GT(countPixels(image, isYellow), 0);
    EXPECT_GT(countPixels(image, isRed), 0);
    EXPECT_GT(countPixels(image, [](QColor c) { return c.value() < 60; }), 50); // the black line
}

// The list draws the thumbnail from pixels made once per card: the picture's drawing at the
// screen's resolution, not made again at the next repaint, made anew for another resolution.
TEST(SectionCard, ThumbnailPixelsAreThePictureMadeOncePerResolution) {
    const SectionCard card(section({leg(5, 0), leg(2, 900), leg(3, 1800)}));
    for (const qreal dpr : {1.0, 2.0}) {
        const QPixmap& pixels = card.thumbnailPixmap(dpr);
        EXPECT_EQ(pixels.size(), QSize(200, 200) * dpr);
        EXPECT_EQ(pixels.devicePixelRatio(), dpr);
        EXPECT_EQ(card.thumbnailPixmap(dpr).cacheKey(), pixels.cacheKey());
        const auto onWhite = [&](const std::function<void(QPainter&)>& how) {
            QImage image(QSize(200, 200) * dpr, QImage::Format_ARGB32);
            image.setDevicePixelRatio(dpr);
            image.fill(Qt::white);
            QPainter painter(&image);
            how(painter);
            painter.end();
            return image;
        };
        const QImage played = onWhite([&](QPainter& p) { p.drawPicture(0, 0, card.thumbnail()); });
        const QImage shown = onWhite([&](QPainter& p) { p.drawPixmap(0, 0, pixels); });
        EXPECT_GT(countPixels(shown, isRed), 0);
        EXPECT_GT(countPixels(shown, isYellow), 0);
        int largest = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QColor a = played.pixelColor(x, y), b = shown.pixelColor(x, y);
                largest =
                    std::max({largest, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                              std::abs(a.blue() - b.blue())});
            }
        // Blending onto the card in one step or two rounds differently.
        EXPECT_LE(largest, 2) << "at " << dpr;
    }
}

TEST(SectionCard, StationsWithoutCoordinatesAreNotDrawn) {
    // No shots: the only station is at NaN; a depth change longer than the leg makes NaN too.
    const Section cases[] = {section({}), section({leg(1, 0, 0, 5), leg(1, 900)})};
    for (const Section& s : cases) {
        const SectionCard card(s);
        EXPECT_NE(card.svgText().find("NaN"), std::string::npos); // the text stays exact
        const QImage image = draw(card.thumbnail(), {200, 200});
        // QtSvg would read NaN as 0 and draw those circles at the view box's origin.
        const QRect corner(0, 0, 12, 12);
        EXPECT_EQ(countPixels(image, isRed, corner), 0);
        EXPECT_EQ(countPixels(image, isYellow, corner), 0);
        EXPECT_EQ(countPixels(image, isRed), 0);
    }
}

TEST(SectionCard, ComparesEveryFieldOfItsSection) {
    const Section base = section({leg(1.5, 10, 1, 2), leg(2.5, 20, 2, 3)});
    const SectionCard card(base);
    EXPECT_TRUE(card.shows(base));
    const std::function<void(Section&)> changes[] = {
        [](Section& s) { s.name = "ABD"; },
        [](Section& s) { s.direction = SurveyDirection::SURVEY_OUT; },
        [](Section& s) { s.dateSurvey.day = 10; },
        [](Section& s) { s.shots.pop_back(); },
        [](Section& s) { s.shots[1].typeShot = TypeShot::EOC; },
        [](Section& s) { s.shots[1].length = 2.5000000001; },
        [](Section& s) { s.shots[0].headingIn = 11; },
        [](Section& s) { s.shots[0].headingOut = 11; },
        [](Section& s) { s.shots[0].pitchIn = 1; },
        [](Section& s) { s.shots[0].pitchOut = 1; },
        [](Section& s) { s.shots[0].temperature = 1; },
        [](Section& s) { s.shots[0].hr = 1; },
        [](Section& s) { s.shots[0].min = 1; },
        [](Section& s) { s.shots[0].sec = 1; },
        [](Section& s) { s.shots[0].marker = 1; },
        [](Section& s) { s.shots[0].depthIn = 1.25; },
        [](Section& s) { s.shots[0].depthOut = 2.25; },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        Section changed = base;
        changes[i](changed);
        EXPECT_FALSE(card.shows(changed)) << "change " << i;
    }
    // A NaN value is the same value for this purpose.
    Section withNaN = base;
    withNaN.shots[0].length = std::nan("");
    EXPECT_TRUE(SectionCard(withNaN).shows(withNaN));
    // Where the section is stored does not matter, only what it holds.
    const Section copy = base;
    EXPECT_TRUE(card.shows(copy));
}

// The sections of the reference thumbnails in data/: each drawn by QtSvg from the card's SVG
// text, which has east left and north down, then turned by half a turn.
std::vector<Section> referenceSections() {
    Section spiral;
    for (int i = 0; i < 40; ++i)
        spiral.shots.push_back(leg(1.0 + (i % 7) * 0.8, (i * 977) % 3600, i * 0.1, i * 0.1 + 0.3));
    return {
        section({leg(5, 0), leg(2, 900), leg(3, 1800)}),
        spiral,
        // The third leg falls more than it is long: the plan stops there.
        section({leg(4, 450), leg(3, 1350), leg(1, 0, 2, 6), leg(2, 2700)}),
        section({leg(6, 900), leg(6, 900), leg(1, 0)}),
    };
}

TEST(SectionCard, ThumbnailIsTheCardSvgNorthUpAsQtSvgDrewIt) {
    const std::vector<Section> sections = referenceSections();
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const QString file = QStringLiteral(VEXO_UI_TEST_DATA_DIR "/thumbnail-%1.png").arg(i + 1);
        const QImage reference(file);
        ASSERT_EQ(reference.size(), QSize(200, 200)) << file.toStdString();
        const QImage image = draw(SectionCard(sections[i]).thumbnail(), {200, 200});
        int largest = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                const QColor a = reference.pixelColor(x, y), b = image.pixelColor(x, y);
                largest =
                    std::max({largest, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                              std::abs(a.blue() - b.blue())});
            }
        // Anti-aliasing of an edge turned by half a turn rounds a few levels differently.
        EXPECT_LE(largest, 6) << file.toStdString();
    }
}

// North up and east right, as the section view draws: a line going east starts on the left,
// one going north at the bottom.
TEST(SectionCard, ThumbnailHasNorthUpAndEastRight) {
    const struct {
        std::int64_t heading;
        int x, y; // -1 left (top), 1 right (bottom), 0 the middle
    } cases[] = {{900, -1, 0}, {2700, 1, 0}, {0, 0, 1}, {1800, 0, -1}};
    for (const auto& c : cases) {
        const QImage image =
            draw(SectionCard(section({leg(5, c.heading)})).thumbnail(), {200, 200});
        QPoint sum;
        int n = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                if (isYellow(image.pixelColor(x, y))) {
                    sum += QPoint(x, y);
                    ++n;
                }
        ASSERT_GT(n, 0) << c.heading;
        const QPoint start = sum / n;
        const auto side = [](int at) { return at < 70 ? -1 : at > 130 ? 1 : 0; };
        EXPECT_EQ(side(start.x()), c.x) << c.heading << ": " << start.x();
        EXPECT_EQ(side(start.y()), c.y) << c.heading << ": " << start.y();
    }
}

TEST(SvgThumbnail, KeepsTheRatioCentresAndClipsToTheViewBox) {
    // A view box filled black, and a red disc half outside it on the right.
    const std::string svg = R"(<svg viewBox="0 0 100 100" xmlns="http://www.w3.org/2000/svg">)"
                            R"(<rect x="0" y="0" width="100" height="100" style="fill:black" />)"
                            R"(<circle cx="100" cy="50" r="30" style="fill:red" /></svg>)";
    const QPicture picture = renderSvgPicture(svg, QSizeF(300, 200));
    // Drawn with a 20-pixel frame around the box, to see anything that spills over.
    const QImage image = draw(picture, {340, 240}, {20, 20});
    const QRect box(20, 20, 300, 200);
    const QRect viewBox(70, 20, 200, 200); // 100 x 100 scaled by 2, centred horizontally
    EXPECT_EQ(image.pixelColor(viewBox.center()), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(viewBox.left() + 2, viewBox.top() + 2), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(viewBox.right() - 2, viewBox.bottom() - 2), QColor(Qt::black));
    EXPECT_EQ(countPixels(image, isInk, QRect(box.left(), box.top(), 48, 200)), 0);
    EXPECT_EQ(countPixels(image, isInk, QRect(viewBox.right() + 2, box.top(), 48, 200)), 0);
    EXPECT_GT(countPixels(image, isRed, viewBox), 100);
    EXPECT_EQ(countPixels(image, isInk, QRect(0, 0, 340, 20)), 0);
    EXPECT_EQ(countPixels(image, isInk, QRect(0, 220, 340, 20)), 0);
}

TEST(SvgThumbnail, RenderableTextDropsWhatHasNoCoordinates) {
    const struct {
        std::string in, out;
    } cases[] = {
        {R"(<circle cx="NaN" cy="1.0" r="3" />)", ""},
        {R"(<circle cx="2.0" cy="NaN" r="3" />)", ""},
        {R"(<circle cx="2.0" cy="1.0" r="3" />)", R"(<circle cx="2.0" cy="1.0" r="3" />)"},
        {R"(<polyline points="1.0,2.0 3.0,4.0 NaN,NaN 5.0,6.0" style = "a" />)",
         R"(<polyline points="1.0,2.0 3.0,4.0" style = "a" />)"},
        {R"(<polyline points="NaN,NaN" style = "a" />)", ""},
        {R"(<rect x="1" /><circle cx="NaN" cy="NaN" r="3" /></svg>)", R"(<rect x="1" /></svg>)"},
        {R"(<circle cx = "1.0" cy="inf" />)", ""},
        {R"(<circle cx="1.0" />)", ""},
        {"<polyline points=\"1,2\n3,4 5\" />", R"(<polyline points="1,2 3,4" />)"},
        {"text <unfinished", "text <unfinished"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(renderableSvg(c.in), c.out) << c.in;
}

TEST(SvgThumbnail, UnreadableTextGivesAnEmptyPicture) {
    const QImage image = draw(renderSvgPicture("<svg", QSizeF(50, 50)), {50, 50});
    EXPECT_EQ(countPixels(image, isInk), 0);
}

} // namespace
} // namespace vexo
