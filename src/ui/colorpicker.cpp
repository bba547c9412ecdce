#include "colorpicker.h"

#include "theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace vexo {

namespace {

constexpr int pickerHeight = 200;
constexpr int primaryColumns = 5;
constexpr int primaryChipSize = 36;
constexpr int shadeWidth = 150;
constexpr int shadeHeight = 32;

QColor qColour(Colour colour) {
    // fromRgba keeps the alpha, which the QColor constructor taking a QRgb would ignore.
    return QColor::fromRgba(colour);
}

// Black or white, whichever reads better on the colour: every Material shade has one of
// them at 4.5:1 or more.
QColor textOn(Colour colour) {
    return Theme::textOn(qColour(colour));
}

// The longest shade list sets how many shade chips are built, so showPrimary can serve each
// primary by refilling and hiding chips without creating more.
std::size_t maxShadeCount() {
    std::size_t count = 0;
    for (const MaterialSwatch& swatch : materialPrimaries()) {
        count = std::max(count, swatch.shades.size());
    }
    return count;
}

} // namespace

ColourSwatch::ColourSwatch(QWidget* parent)
    : QWidget(parent) {
    setFixedSize(100, 10);
    nameForAccessibility();
}

void ColourSwatch::setColour(Colour colour) {
    if (colour != m_colour) {
        m_colour = colour;
        nameForAccessibility();
        update();
    }
}

void ColourSwatch::setAccessiblePrefix(const QString& prefix) {
    m_prefix = prefix;
    nameForAccessibility();
}

// A fully transparent colour is read out as "none". Otherwise name() gives the red, green and blue
// parts without the alpha, so a half-transparent red reads like an opaque one. Called on each
// change of colour or prefix to keep the spoken name in step with the picture.
void ColourSwatch::nameForAccessibility() {
    const QString colour =
        qAlpha(m_colour) == 0 ? QStringLiteral("none") : qColour(m_colour).name().toUpper();
    setAccessibleName(m_prefix.isEmpty() ? colour : m_prefix + u' ' + colour);
}

void ColourSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), qColour(m_colour));
}

ColourChip::ColourChip(QWidget* parent)
    : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void ColourChip::setColour(Colour colour, const QString& label) {
    m_colour = colour;
    setText(label);
    update();
}

void ColourChip::setMarked(bool marked) {
    if (marked != m_marked) {
        m_marked = marked;
        update();
    }
}

void ColourChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The margin around the colour holds the focus ring, where it shows against the page
    // whatever the chip's colour.
    const QRectF area = QRectF(rect()).adjusted(3, 3, -3, -3);
    // The text decides the shape. Without it the radius is half the width, so a 36 pixel chip has
    // a 30 pixel circle of radius 15; with it the chip is a bar with slightly rounded corners.
    const qreal radius = text().isEmpty() ? area.width() / 2 : 4;
    painter.setPen(Qt::NoPen);
    painter.setBrush(qColour(m_colour));
    painter.drawRoundedRect(area, radius, radius);
    if (m_marked) {
        // A dark ring with a white one inside reads on light and dark colours alike.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0x21, 0x21, 0x21), 2));
        // A pen 2 wide is centred on its outline, so insets of 1 and 3 put the dark ring on the
        // outer 2 pixels of the colour and the white one on the next 2, touching without overlap.
        painter.drawRoundedRect(area.adjusted(1, 1, -1, -1), radius, radius);
        painter.setPen(QPen(Qt::white, 2));
        const QRectF inner = area.adjusted(3, 3, -3, -3);
        const qreal innerRadius = text().isEmpty() ? inner.width() / 2 : 2;
        painter.drawRoundedRect(inner, innerRadius, innerRadius);
    }
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Theme::primaryDark, 2));
        // The same reckoning puts this ring on the outer 2 pixels of the widget, which leaves 1
        // pixel of the margin free between it and the colour.
        const QRectF ring = QRectF(rect()).adjusted(1, 1, -1, -1);
        const qreal ringRadius = text().isEmpty() ? ring.width() / 2 : 5;
        painter.drawRoundedRect(ring, ringRadius, ringRadius);
    }
    if (!text().isEmpty()) {
        painter.setPen(textOn(m_colour));
        painter.drawText(area.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
        painter.drawText(area.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignRight,
                         qColour(m_colour).name().toUpper());
    }
}

ColorPicker::ColorPicker(QWidget* parent)
    : QWidget(parent) {
    setFixedHeight(pickerHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);

    auto* primaries = new QWidget(this);
    auto* grid = new QGridLayout(primaries);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    const auto& palette = materialPrimaries();
    for (std::size_t i = 0; i < palette.size(); ++i) {
        auto* chip = new ColourChip(primaries);
        chip->setColour(palette[i].primary(), QString());
        chip->setFixedSize(primaryChipSize, primaryChipSize);
        chip->setToolTip(palette[i].name);
        chip->setAccessibleName(palette[i].name);
        connect(chip, &QAbstractButton::clicked, this, [this, i] { showPrimary(i); });
        chip->installEventFilter(this);
        grid->addWidget(chip, int(i) / primaryColumns, int(i) % primaryColumns);
        m_primaryChips.push_back(chip);
    }
    row->addWidget(primaries, 0, Qt::AlignTop);

    auto* scroll = new QScrollArea(this);
    m_shadeScroll = scroll;
    // The shades take the focus themselves; the list scrolls to the focused one.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* shades = new QWidget(scroll);
    auto* column = new QVBoxLayout(shades);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    for (std::size_t i = 0; i < maxShadeCount(); ++i) {
        auto* chip = new ColourChip(shades);
        chip->setFixedSize(shadeWidth, shadeHeight);
        // The colour is read from the chip at the time of the click, because showPrimary gives the
        // same chip other colours later.
        connect(chip, &QAbstractButton::clicked, this,
                [this, chip] { emit colorPicked(chip->colour()); });
        chip->installEventFilter(this);
        column->addWidget(chip);
        m_shadeChips.push_back(chip);
    }
    column->addStretch();
    scroll->setWidget(shades);
    // Leaves room for the vertical scroll bar beside the shades, so that it doesn't cover them.
    scroll->setFixedWidth(shadeWidth + scroll->verticalScrollBar()->sizeHint().width() + 4);
    row->addWidget(scroll);
    row->addStretch();

    // Has to come after both groups of chips are built, since it fills, marks and sets the Tab
    // stops of them all.
    showPrimary(0);
}

void ColorPicker::setPickerColor(Colour colour) {
    if (colour == m_pickerColor) {
        return;
    }
    m_pickerColor = colour;
    // A new colour from outside brings its primary into view; an unchanged one leaves
    // whatever primary the user is browsing.
    const auto primary = primaryContaining(colour);
    // A colour found in no primary leaves the shown one in place and only renews the marks.
    // m_pickerColor is already set here, as both branches compare the chips with it.
    if (primary && *primary != m_shownPrimary) {
        showPrimary(*primary);
    } else {
        markChips();
    }
}

// Changes what is on view but not m_pickerColor, so browsing the primaries picks nothing, and the
// mark is back when the primary with the picked shade is shown again.
void ColorPicker::showPrimary(std::size_t index) {
    m_shownPrimary = index;
    const MaterialSwatch& swatch = materialPrimaries().at(index);
    for (std::size_t i = 0; i < m_shadeChips.size(); ++i) {
        ColourChip* chip = m_shadeChips[i];
        if (i < swatch.shades.size()) {
            const MaterialShade& shade = swatch.shades[i];
            chip->setColour(shade.colour, shade.label);
            chip->setAccessibleName(swatch.name + QLatin1Char(' ') + shade.label);
            chip->setAccessibleDescription(qColour(shade.colour).name().toUpper());
            chip->show();
        } else {
            chip->hide();
        }
    }
    markChips();
}

void ColorPicker::markChips() {
    for (std::size_t i = 0; i < m_primaryChips.size(); ++i) {
        m_primaryChips[i]->setMarked(i == m_shownPrimary);
    }
    for (ColourChip* chip : m_shadeChips) {
        // A hidden chip keeps the colour of an earlier primary, so the colour alone could mark the
        // wrong one. isVisibleTo asks whether the chip would show along with the picker, which
        // also works before the picker itself is on screen, as in the constructor.
        chip->setMarked(chip->isVisibleTo(this) && chip->colour() == m_pickerColor);
    }
    placeTabStops();
}

// In each group the focused chip, else the marked one, else the first shown one is the
// group's Tab stop; the others take the focus by click or arrow key only.
void ColorPicker::placeTabStops() {
    for (const auto* group : {&m_primaryChips, &m_shadeChips}) {
        ColourChip* stop = nullptr;
        for (ColourChip* chip : *group) {
            if (!chip->isVisibleTo(this))
                continue;
            // The first shown chip is taken, a marked one replaces it, and a focused one wins and
            // ends the search. With chip 5 marked and chip 7 focused, the stop goes from 0 to 5 to
            // 7.
            if (!stop || chip->hasFocus() || (chip->isMarked() && !stop->hasFocus()))
                stop = chip;
            if (chip->hasFocus())
                break;
        }
        for (ColourChip* chip : *group)
            chip->setFocusPolicy(chip == stop ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

bool ColorPicker::eventFilter(QObject* watched, QEvent* event) {
    auto* chip = qobject_cast<ColourChip*>(watched);
    // Both groups are gone through again, so when the focus passes from one to the other, the
    // group left behind falls back to its marked or first shown chip.
    if (chip && event->type() == QEvent::FocusIn)
        placeTabStops();
    if (chip && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool primary =
            std::find(m_primaryChips.begin(), m_primaryChips.end(), chip) != m_primaryChips.end();
        if (moveFocus(primary ? m_primaryChips : m_shadeChips, chip, key))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Returns whether the key was an arrow, not whether the focus moved: at an edge the key is still
// used up and doesn't reach the chip. In the grid, Up from primary 7 goes to 2 and Left to 6,
// while Right from 4 runs on to 5 in the next row.
bool ColorPicker::moveFocus(const std::vector<ColourChip*>& group, ColourChip* from, int key) {
    // The primaries are a grid of rows; the shades one column.
    const bool grid = &group == &m_primaryChips;
    int step = 0;
    if (key == Qt::Key_Left)
        step = -1;
    else if (key == Qt::Key_Right)
        step = 1;
    else if (key == Qt::Key_Up)
        step = grid ? -primaryColumns : -1;
    else if (key == Qt::Key_Down)
        step = grid ? primaryColumns : 1;
    else
        return false;
    const auto at = std::find(group.begin(), group.end(), from) - group.begin();
    // The index is signed so that a step off the start shows as negative: Up from primary 2 gives
    // -3 and is turned down below. Hidden shades come after the shown ones, so the visibility test
    // ends the list at the last shown shade.
    const auto to = at + step;
    if (to >= 0 && to < static_cast<std::ptrdiff_t>(group.size()) &&
        group[std::size_t(to)]->isVisibleTo(this)) {
        ColourChip* target = group[std::size_t(to)];
        target->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        // Only the shades sit in the scroll area; the grid of primaries has nothing to scroll.
        if (!grid)
            m_shadeScroll->ensureWidgetVisible(target);
    }
    return true;
}

} // namespace vexo
