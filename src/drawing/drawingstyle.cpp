#include "drawingstyle.h"

namespace vexo {

QFontMetricsF DrawingStyle::metrics() const {
    return metrics(font);
}

QFontMetricsF DrawingStyle::metrics(const QFont& other) const {
    return device ? QFontMetricsF(other, device) : QFontMetricsF(other);
}

DrawingStyle DrawingStyle::paper(const QPaintDevice* device, double dotsPerInch) {
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(7.0);
    // Without shaping there are no ligatures: "profile" stays searchable in a PDF reader rather
    // than holding an "fi" glyph.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return {Qt::white,
            Qt::black,
            Qt::black,
            QColor(0x55, 0x55, 0x55),
            QColor(0x1B, 0x5E, 0x20),
            QColor(0xB7, 0x1C, 0x1C),
            QColor(0xBB, 0xBB, 0xBB),
            font,
            dotsPerInch / 96.0,
            device};
}

} // namespace vexo
