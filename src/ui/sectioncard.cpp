#include "sectioncard.h"

#include "sectionsvg.h"
#include "sectiontext.h"
#include "svgthumbnail.h"
#include "theme.h"

#include <QKeyEvent>
#include <QPainter>

#include <bit>
#include <cstdint>

namespace vexo {

namespace {

constexpr int padding = 8;
constexpr int gap = 16;

// Bitwise, so that a NaN value compares equal to itself.
bool same(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

bool sameShot(const Shot& a, const Shot& b) {
    return a.typeShot == b.typeShot && same(a.length, b.length) && a.headingIn == b.headingIn &&
           a.headingOut == b.headingOut && a.pitchIn == b.pitchIn && a.pitchOut == b.pitchOut &&
           a.temperature == b.temperature && a.hr == b.hr && a.min == b.min && a.sec == b.sec &&
           a.marker == b.marker && same(a.depthIn, b.depthIn) && same(a.depthOut, b.depthOut);
}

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

SectionCard::SectionCard(const Section& section, QWidget* parent)
    : CardFrame(parent, 2)
    , m_section(section)
    , m_mapSurvey(planView(m_section))
    , m_svgText(buildSVG(m_mapSurvey.buildDisplayMap())) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(accessibleText());
    setFocusPolicy(Qt::StrongFocus);
}

void SectionCard::mouseDoubleClickEvent(QMouseEvent*) {
    emit activated();
}

void SectionCard::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        emit activated();
    else
        CardFrame::keyPressEvent(event);
}

const QPicture& SectionCard::thumbnail() const {
    if (!m_thumbnail)
        m_thumbnail = renderSvgPicture(m_svgText, QSizeF(thumbnailSize, thumbnailSize));
    return *m_thumbnail;
}

QString SectionCard::title() const {
    return shownSectionName(m_section.name);
}

QString SectionCard::accessibleText() const {
    const QString text = QStringLiteral("%1, %2, %3").arg(title(), subtitle(), trailing());
    return m_new ? text + QStringLiteral(", new") : text;
}

void SectionCard::setNew(bool isNew) {
    if (m_new == isNew)
        return;
    m_new = isNew;
    setAccessibleName(accessibleText());
    update();
}

QString SectionCard::subtitle() const {
    return u'#' + QString::number(static_cast<qint64>(m_section.shots.size()) - 1);
}

QString SectionCard::trailing() const {
    return QString::fromStdString(formatDate(m_section.dateSurvey));
}

bool SectionCard::shows(const Section& section) const {
    if (section.direction != m_section.direction || section.name != m_section.name ||
        section.dateSurvey != m_section.dateSurvey ||
        section.shots.size() != m_section.shots.size())
        return false;
    for (std::size_t i = 0; i < section.shots.size(); ++i)
        if (!sameShot(section.shots[i], m_section.shots[i]))
            return false;
    return true;
}

QSize SectionCard::sizeHint() const {
    const QMargins m = contentsMargins();
    return {m.left() + m.right() + 2 * padding + thumbnailSize + 2 * gap + 240,
            m.top() + m.bottom() + 2 * padding + thumbnailSize};
}

QSize SectionCard::minimumSizeHint() const {
    const QMargins m = contentsMargins();
    return {m.left() + m.right() + 2 * padding + thumbnailSize + gap + 120, sizeHint().height()};
}

void SectionCard::paintEvent(QPaintEvent* event) {
    CardFrame::paintEvent(event);
    QPainter painter(this);
    const QRect card = cardRect().adjusted(padding, padding, -padding, -padding);
    painter.drawPicture(card.topLeft(), thumbnail());

    const QFont titleFont = pixelFont(font(), 16, QFont::Medium);
    const QFont bodyFont = pixelFont(font(), Theme::bodyTextPixels, QFont::Normal);
    const QString date = trailing();
    const int dateWidth = QFontMetrics(bodyFont).horizontalAdvance(date);
    const int textLeft = card.left() + thumbnailSize + gap;
    const QRect dateRect(card.right() - dateWidth, card.top(), dateWidth, card.height());
    const int textWidth = qMax(0, dateRect.left() - gap - textLeft);

    const int titleHeight = QFontMetrics(titleFont).height();
    const int bodyHeight = QFontMetrics(bodyFont).height();
    const int top = card.center().y() - (titleHeight + 2 + bodyHeight) / 2;

    painter.setFont(titleFont);
    painter.setPen(Theme::textPrimary);
    painter.drawText(QRect(textLeft, top, textWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(titleFont).elidedText(title(), Qt::ElideRight, textWidth));
    painter.setFont(bodyFont);
    painter.setPen(Theme::textSecondary);
    const QString count = subtitle();
    painter.drawText(QRect(textLeft, top + titleHeight + 2, textWidth, bodyHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, count);
    if (m_new) {
        // A filled badge after the count: white on the primary colour reads at any size.
        const QFont badgeFont = pixelFont(font(), Theme::bodyTextPixels - 2, QFont::DemiBold);
        const QString badge = QStringLiteral("New");
        const QFontMetrics metrics(badgeFont);
        const QRect badgeRect(textLeft + QFontMetrics(bodyFont).horizontalAdvance(count) + gap / 2,
                              top + titleHeight + 2, metrics.horizontalAdvance(badge) + 12,
                              bodyHeight);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::primaryDark);
        painter.drawRoundedRect(badgeRect, bodyHeight / 2.0, bodyHeight / 2.0);
        painter.setFont(badgeFont);
        painter.setPen(Qt::white);
        painter.drawText(badgeRect, Qt::AlignCenter, badge);
        painter.restore();
    }
    painter.drawText(dateRect, Qt::AlignRight | Qt::AlignVCenter, date);
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Theme::primaryDark, 2));
        painter.drawRoundedRect(QRectF(cardRect()).adjusted(1, 1, -1, -1), 4, 4);
    }
}

} // namespace vexo
