#include "sectioncard.h"

#include "cardframe.h"
#include "sectionfingerprint.h"
#include "sectionsvg.h"
#include "sectiontext.h"
#include "svgthumbnail.h"
#include "theme.h"

#include <QLocale>
#include <QPainter>

#include <string_view>

namespace vexo {

namespace {

constexpr int padding = 8;
constexpr int gap = 16;

MapSurvey planView(const Section& section) {
    MapSurvey map;
    map.buildMap(section);
    return map;
}

QFont pixelFont(const QFont& base, int pixels, int weight) {
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

// Where the texts go on the card in `rect` (shadow margins included).
struct TextPlaces {
    QRect card;
    int textLeft;
    int textWidth;
    int top;
    QRect date;
};

TextPlaces textPlaces(const QRect& rect, const QFont& titleFont, const QFont& bodyFont,
                      const QString& date) {
    TextPlaces p;
    const QRect cardRect = rect.marginsRemoved(cardShadowMargins(SectionCard::elevation));
    p.card = cardRect.adjusted(padding, padding, -padding, -padding);
    const int dateWidth = QFontMetrics(bodyFont).horizontalAdvance(date);
    p.textLeft = p.card.left() + SectionCard::thumbnailSize + gap;
    p.date = QRect(p.card.right() - dateWidth, p.card.top(), dateWidth, p.card.height());
    p.textWidth = qMax(0, p.date.left() - gap - p.textLeft);
    const int titleHeight = QFontMetrics(titleFont).height();
    const int bodyHeight = QFontMetrics(bodyFont).height();
    p.top = p.card.center().y() - (titleHeight + 2 + bodyHeight) / 2;
    return p;
}

QFont titleFontOf(const QFont& font) {
    return pixelFont(font, 16, QFont::Medium);
}

QFont bodyFontOf(const QFont& font) {
    return pixelFont(font, Theme::bodyTextPixels, QFont::Normal);
}

} // namespace

SectionCard::SectionCard(const Section& section)
    : m_fingerprint(sectionFingerprint(section))
    , m_mapSurvey(planView(section))
    , m_svgText(buildSVG(m_mapSurvey.buildDisplayMap()))
    , m_thumbnail(
          renderSvgPicture(m_svgText, QSizeF(thumbnailSize, thumbnailSize), SvgTurn::half)) {}

const QPixmap& SectionCard::thumbnailPixmap(qreal dpr) const {
    // The pixels are kept until another ratio is asked for. At a ratio of 2 the pixmap is 400 by
    // 400 device pixels but still measures 200 by 200 for the painter, so the picture needs no
    // scaling of its own.
    if (m_pixmap.isNull() || m_pixmap.devicePixelRatio() != dpr) {
        QPixmap pixmap(QSize(thumbnailSize, thumbnailSize) * dpr);
        pixmap.setDevicePixelRatio(dpr);
        // A new pixmap's contents are undefined, so it is cleared before the picture is drawn over
        // it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.drawPicture(0, 0, m_thumbnail);
        // Painting must end before the pixmap is moved from under the painter.
        painter.end();
        m_pixmap = std::move(pixmap);
    }
    return m_pixmap;
}

bool SectionCard::shows(const Section& section) const {
    // Only the fingerprint of the original section is kept, so the given section is hashed anew
    // and the two numbers are compared.
    return sectionFingerprint(section) == m_fingerprint;
}

QString SectionCard::title(const Section& section) {
    return shownSectionName(section.name);
}

QString SectionCard::subtitle(const Section& section) {
    return u'#' + QLocale().toString(static_cast<qint64>(section.shots.size()) - 1);
}

QString SectionCard::countText(const Section& section) {
    const qint64 shots = static_cast<qint64>(section.shots.size()) - 1;
    if (shots < 0)
        return QStringLiteral("no shots");
    if (shots == 1)
        return QStringLiteral("1 shot");
    return QStringLiteral("%1 shots").arg(QLocale().toString(shots));
}

QString SectionCard::trailing(const Section& section) {
    return QString::fromStdString(formatDate(section.dateSurvey));
}

QString SectionCard::accessibleText(const Section& section, bool isNew) {
    QString text =
        QStringLiteral("%1, %2, %3").arg(title(section), countText(section), trailing(section));
    if (isNew)
        text += QStringLiteral(", new");
    return text;
}

int SectionCard::height() {
    const QMargins m = cardShadowMargins(elevation);
    // Without the shadow margins this is 2 * 8 + 200 = 216 pixels, so the thumbnail sets the
    // height.
    return m.top() + m.bottom() + 2 * padding + thumbnailSize;
}

int SectionCard::minimumWidth() {
    const QMargins m = cardShadowMargins(elevation);
    // Padding, thumbnail and gap take 16 + 200 + 16 = 232 pixels, and 120 more are left for the
    // texts and the date.
    return m.left() + m.right() + 2 * padding + thumbnailSize + gap + 120;
}

int SectionCard::width() {
    // Room for a name of a dozen letters beside the date: near enough to be read together.
    return minimumWidth() + 80;
}

QRect SectionCard::countRect(const QRect& rect, const QFont& font, const Section& section) {
    const QFont titleFont = titleFontOf(font);
    const QFont bodyFont = bodyFontOf(font);
    const TextPlaces p = textPlaces(rect, titleFont, bodyFont, trailing(section));
    const QString count = subtitle(section);
    const int width = qMin(p.textWidth, QFontMetrics(bodyFont).horizontalAdvance(count));
    return {p.textLeft, p.top + QFontMetrics(titleFont).height() + 2, width,
            QFontMetrics(bodyFont).height()};
}

void SectionCard::paint(QPainter& painter, const QRect& rect, const QFont& font,
                        const Section& section, const QPixmap& thumbnail, bool isNew,
                        bool focused) {
    const QRect cardRect = rect.marginsRemoved(cardShadowMargins(elevation));
    paintCachedCard(painter, cardRect, elevation);
    painter.save();
    const QFont titleFont = titleFontOf(font);
    const QFont bodyFont = bodyFontOf(font);
    const QFont markFont = pixelFont(font, Theme::smallTextPixels, QFont::Bold);
    const QString date = trailing(section);
    const TextPlaces places = textPlaces(rect, titleFont, bodyFont, date);
    const QRect& card = places.card;
    painter.drawPixmap(card.topLeft(), thumbnail);
    const int textLeft = places.textLeft;
    const QRect& dateRect = places.date;
    const int textWidth = places.textWidth;
    const int titleHeight = QFontMetrics(titleFont).height();
    const int bodyHeight = QFontMetrics(bodyFont).height();
    const int top = places.top;

    // The "New" mark sits after the name, which gives way to it when space is short.
    const QFontMetrics markMetrics(markFont);
    const int markWidth = isNew ? markMetrics.horizontalAdvance(newMark()) + 12 : 0;
    const int titleRoom = qMax(0, textWidth - (isNew ? markWidth + 8 : 0));
    const QString shownTitle =
        QFontMetrics(titleFont).elidedText(title(section), Qt::ElideRight, titleRoom);
    painter.setFont(titleFont);
    painter.setPen(Theme::textPrimary);
    painter.drawText(QRect(textLeft, top, titleRoom, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     shownTitle);
    if (isNew) {
        const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(shownTitle);
        const QRectF mark(textLeft + titleWidth + 8,
                          top + (titleHeight - markMetrics.height()) / 2 - 1, markWidth,
                          markMetrics.height() + 2);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::primaryDark);
        painter.drawRoundedRect(mark, mark.height() / 2, mark.height() / 2);
        painter.setFont(markFont);
        painter.setPen(Theme::onPrimary);
        painter.drawText(mark, Qt::AlignCenter, newMark());
    }
    painter.setFont(bodyFont);
    painter.setPen(Theme::textSecondary);
    painter.drawText(QRect(textLeft, top + titleHeight + 2, textWidth, bodyHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, subtitle(section));
    painter.drawText(dateRect, Qt::AlignRight | Qt::AlignVCenter, date);
    if (focused) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Theme::primaryDark, 2));
        painter.drawRoundedRect(QRectF(cardRect).adjusted(1, 1, -1, -1), 4, 4);
    }
    painter.restore();
}

} // namespace vexo
