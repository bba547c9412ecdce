#pragma once

#include <QColor>

class QApplication;

namespace vexo {

// The light Material look of the window: colours, type sizes and the application-wide style.
class Theme {
public:
    // The hue is Material blue; text and the surfaces text sits on take the darker shades, so
    // that every text is at least 4.5:1 against what is behind it (WCAG AA).
    static inline const QColor primary{0x21, 0x96, 0xF3};       // Material blue 500
    static inline const QColor primaryDark{0x15, 0x65, 0xC0};   // blue 800: app bar, text buttons
    static inline const QColor primaryDarker{0x0D, 0x47, 0xA1}; // blue 900: text on primaryLight
    static inline const QColor primaryLight{0xBB, 0xDE, 0xFB};  // blue 100
    static inline const QColor onPrimary{0xFF, 0xFF, 0xFF};
    static inline const QColor onPrimaryMuted{0xE3, 0xF2, 0xFD}; // blue 50: unselected tabs
    static inline const QColor background{0xF5, 0xF5, 0xF5};     // grey 100
    static inline const QColor surface{0xFF, 0xFF, 0xFF};
    static inline const QColor textPrimary{0x21, 0x21, 0x21};
    static inline const QColor textSecondary{0x61, 0x61, 0x61}; // grey 700
    static inline const QColor icon{0x61, 0x61, 0x61};
    static inline const QColor iconDisabled{0xBD, 0xBD, 0xBD};
    static inline const QColor divider{0xE0, 0xE0, 0xE0};
    static inline const QColor error{0xC6, 0x28, 0x28}; // red 800, readable on background
    static inline const QColor tooltip{0x61, 0x61, 0x61};
    static inline const QColor snackbar{0x32, 0x32, 0x32};

    static constexpr int smallTextPixels = 12;
    static constexpr int bodyTextPixels = 14;
    static constexpr int titleTextPixels = 20;

    // The contrast ratio of two opaque colours by the relative luminance of WCAG 2, 1 to 21.
    static double contrast(const QColor& a, const QColor& b);
    // Of black and white, the one that reads better on `background`.
    static QColor textOn(const QColor& background);

    // Fusion style, a light palette around `primary` and the shared style sheet.
    static void apply(QApplication& app);
};

} // namespace vexo
