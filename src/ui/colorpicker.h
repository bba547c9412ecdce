#pragma once

#include "materialpalette.h"

#include <QAbstractButton>
#include <QWidget>

class QScrollArea;

namespace vexo {

// A solid 100×10 bar in a colour; a fully transparent colour leaves it invisible. Assistive
// technology reads it as its prefix and the colour, "#RRGGBB" or "none".
class ColourSwatch : public QWidget {
    Q_OBJECT
public:
    explicit ColourSwatch(QWidget* parent = nullptr);
    void setColour(Colour colour);
    Colour colour() const { return m_colour; }
    void setAccessiblePrefix(const QString& prefix);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void nameForAccessibility();

    Colour m_colour = 0;
    QString m_prefix;
};

// One pickable colour of the picker: a round chip, or a labelled bar for a shade.
class ColourChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit ColourChip(QWidget* parent = nullptr);
    void setColour(Colour colour, const QString& label);
    Colour colour() const { return m_colour; }
    void setMarked(bool marked);
    bool isMarked() const { return m_marked; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Colour m_colour = 0;
    bool m_marked = false;
};

// Picker over the Material palette: the primary colours on the left, the shades of the
// primary being shown on the right with their labels. Choosing a primary only shows its
// shades; choosing a shade emits colorPicked. The marked shade is whatever setPickerColor
// was last given, so the picker always shows its owner's colour, never the click.
// From the keyboard the primaries and the shades are one Tab stop each: the arrow keys move
// within them, Space chooses.
class ColorPicker : public QWidget {
    Q_OBJECT
public:
    explicit ColorPicker(QWidget* parent = nullptr);

    void setPickerColor(Colour colour);
    Colour pickerColor() const { return m_pickerColor; }
    std::size_t shownPrimary() const { return m_shownPrimary; }
    void showPrimary(std::size_t index);

signals:
    void colorPicked(vexo::Colour colour);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void markChips();
    void placeTabStops();
    bool moveFocus(const std::vector<ColourChip*>& group, ColourChip* from, int key);

    Colour m_pickerColor = 0;
    std::size_t m_shownPrimary = 0;
    std::vector<ColourChip*> m_primaryChips;
    std::vector<ColourChip*> m_shadeChips;
    QScrollArea* m_shadeScroll;
};

} // namespace vexo
