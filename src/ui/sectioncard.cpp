#include "sectioncard.h"

#include "cardframe.h"
#include "sectionfingerprint.h"
#include "sectionsvg.h"
#include "sectiontext.h"
#include "svgthumbnail.h"
#include "theme.h"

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

} // namespace

SectionCard::SectionCard(const Section& section)
    : m_fingerprint(sectionFingerprint(section))
    , m_mapSurvey(planView(section))
    , m_svgText(buildSVG(m_mapSurvey.buildDisplayMap()))
    , m_thumbnail(
          renderSvgPicture(m_svgText, QSizeF(thumbnailSize, thumbnailSize), SvgTurn::half)) {}

const QPixmap& SectionCard::thumbnailPixmap(qreal dpr) const {
    if (m_pixmap.isNull() || m_pixmap.devicePixelRatio() != dpr) {
        QPixmap pixmap(QSize(thumbnailSize, thumbnailSize) * dpr);
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.drawPicture(0, 0, m_thumbnail);
        painter.end();
        m_pixmap = std::move(pixmap);
    }
    return m_pixmap;
}

bool SectionCard::shows(const Section& section) const {
    return sectionFingerprint(section) == m_fingerprint;
}

QString SectionCard::title(const Section& section) {
    return shownSectionName(section.name);
}

QString SectionCard::subtitle(const Section& section) {
    return u'#' + QString::number(static_cast<qint64>(section.shots.size()) - 1);
}

QString SectionCard::trailing(const Section& section) {
    return QString::fromStdString(formatDate(section.dateSurvey));
}

QString SectionCard::accessibleText(const Section& section, bool isNew) {
    QString text =
        QStringLiteral("%1, %2, %3").arg(title(section), subtitle(section), trailing(section));
    if (isNew)
        text += QStringLiteral(", new");
    return text;
}

int SectionCard::height() {
    const QMargins m = cardShadowMargins(elevation);
    return m.top() + m.bottom() + 2 * padding + thumbnailSize;
}

int SectionCard::minimumWidth() {
    const QMargins m = cardShadowMargins(elevation);
    return m.left() + m.right() + 2 * padding + thumbnailSize + gap + 120;
}

void SectionCard::paint(QPainter& painter, const QRect& rect, const QFont& font,
                        const Section& section, const QPixmap& thumbnail, bool isNew,
                        bool focused) {
    const QRect cardRect = rect.marginsRemoved(cardShadowMargins(elevation));
    paintCachedCard(painter, cardRect, elevation);
    painter.save();
    const QRect card = cardRect.adjusted(padding, padding, -padding, -padding);
    painter.drawPixmap(card.topLeft(), thumbnail);

    const QFont titleFont = pixelFont(font, 16, QFont::Medium);
    const QFont bodyFont = pixelFont(font, Theme::bodyTextPixels, QFont::Normal);
    const QFont markFont = pixelFont(font, Theme::smallTextPixels, QFont::Bold);
    const QString date = trailing(section);
    const int dateWidth = QFontMetrics(bodyFont).horizontalAdvance(date);
    const int textLeft = card.left() + thumbnailSize + gap;
    const QRect dateRect(card.right() - dateWidth, card.top(), dateWidth, card.height());
    const int textWidth = qMax(0, dateRect.left() - gap - textLeft);

    const int titleHeight = QFontMetrics(titleFont).height();
    const int bodyHeight = QFontMetrics(bodyFont).height();
    const int top = card.center().y() - (titleHeight + 2 + bodyHeight) / 2;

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
