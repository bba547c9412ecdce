#pragma once

#include <QColor>

class QApplication;

namespace vexo {

// The light Material look of the window: colours, type sizes and the application-wide style.
class Theme {
public:
    static inline const QColor primary{0x21, 0x96, 0xF3};      // Material blue 500
    static inline const QColor primaryDark{0x19, 0x76, 0xD2};  // blue 700
    static inline const QColor primaryLight{0xBB, 0xDE, 0xFB}; // blue 100
    static inline const QColor onPrimary{0xFF, 0xFF, 0xFF};
    static inline const QColor background{0xF5, 0xF5, 0xF5}; // grey 100
    static inline const QColor surface{0xFF, 0xFF, 0xFF};
    static inline const QColor textPrimary{0x21, 0x21, 0x21};
    static inline const QColor textSecondary{0x75, 0x75, 0x75};
    static inline const QColor icon{0x61, 0x61, 0x61};
    static inline const QColor iconDisabled{0xBD, 0xBD, 0xBD};
    static inline const QColor divider{0xE0, 0xE0, 0xE0};
    static inline const QColor error{0xD3, 0x2F, 0x2F}; // red 700, readable on white

    static constexpr int smallTextPixels = 12;
    static constexpr int bodyTextPixels = 14;
    static constexpr int titleTextPixels = 20;

    // Fusion style, a light palette around `primary` and the shared style sheet.
    static void apply(QApplication& app);
};

} // namespace vexo
