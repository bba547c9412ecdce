#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>

class QPaintDevice;

namespace vexo {

// Colours, type and line widths of a drawing. `unit` is the device's length of one screen
// pixel at 96 dpi, so that a line or a gap looks the same on the screen and on paper.
struct DrawingStyle {
    QColor background;
    QColor line;
    QColor text;
    QColor secondary;
    QColor start;
    QColor deepest;
    QColor grid;
    QFont font;
    double unit = 1.0;
    const QPaintDevice* device =
        nullptr; // whose resolution the text is measured at; none: the screen

    QFontMetricsF metrics() const;
    QFontMetricsF metrics(const QFont& other) const;

    // Black on white for `device` at `dotsPerInch`, text at 7 pt.
    static DrawingStyle paper(const QPaintDevice* device, double dotsPerInch);
};

} // namespace vexo
