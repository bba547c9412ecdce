#pragma once

#include "drawingstyle.h"

#include <QImage>

namespace vexo::test {

// A white image and the paper style measured on it at screen resolution.
struct Canvas {
    explicit Canvas(QSize size)
        : image(size, QImage::Format_ARGB32) {
        image.setDotsPerMeterX(3780); // 96 dpi
        image.setDotsPerMeterY(3780);
        image.fill(Qt::white);
        style = DrawingStyle::paper(&image, 96.0);
    }

    // Pixels that are not the white background.
    int inkIn(const QRect& rect) const {
        int count = 0;
        for (int y = std::max(0, rect.top()); y <= std::min(image.height() - 1, rect.bottom()); ++y)
            for (int x = std::max(0, rect.left()); x <= std::min(image.width() - 1, rect.right());
                 ++x)
                count += image.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
        return count;
    }

    QImage image;
    DrawingStyle style;
};

} // namespace vexo::test
