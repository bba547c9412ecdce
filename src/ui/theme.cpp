#include "theme.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QStyleFactory>

#include <algorithm>
#include <cmath>

namespace vexo {

namespace {

QPalette lightPalette() {
    QPalette p;
    p.setColor(QPalette::Window, Theme::background);
    p.setColor(QPalette::WindowText, Theme::textPrimary);
    p.setColor(QPalette::Base, Theme::surface);
    p.setColor(QPalette::AlternateBase, Theme::background);
    p.setColor(QPalette::Text, Theme::textPrimary);
    p.setColor(QPalette::PlaceholderText, Theme::textSecondary);
    p.setColor(QPalette::Button, Theme::surface);
    p.setColor(QPalette::ButtonText, Theme::primaryDark);
    p.setColor(QPalette::BrightText, Theme::onPrimary);
    p.setColor(QPalette::Highlight, Theme::primaryDark);
    p.setColor(QPalette::HighlightedText, Theme::onPrimary);
    p.setColor(QPalette::Link, Theme::primaryDark);
    p.setColor(QPalette::ToolTipBase, Theme::tooltip);
    p.setColor(QPalette::ToolTipText, Theme::onPrimary);
    p.setColor(QPalette::Light, Theme::surface);
    p.setColor(QPalette::Midlight, Theme::background);
    p.setColor(QPalette::Mid, Theme::divider);
    p.setColor(QPalette::Dark, Theme::iconDisabled);
    p.setColor(QPalette::Shadow, QColor(0, 0, 0, 60));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, Theme::iconDisabled);
    return p;
}

// Material details the palette cannot express: flat tool buttons with a round hover,
// dark tooltips, text fields with an underline in the primary colour when focused, a ring in
// the primary colour around whatever button has the keyboard focus (the border is always
// there, transparent, so that focus does not move anything), and slim scroll bars.
// %1: text buttons, links and focus rings; %2: tooltips; %3: disabled text; %4: selection.
const char* const styleSheet = R"(
QToolTip {
    color: white; background-color: %2; border: none; border-radius: 4px;
    padding: 4px 8px; font-size: 12px;
}
QToolButton {
    border: 2px solid transparent; border-radius: 20px; padding: 6px; background: transparent;
}
QToolButton:focus { border-color: %1; background: rgba(21, 101, 192, 0.10); }
QToolButton:hover { background: rgba(0, 0, 0, 0.06); }
QToolButton:pressed { background: rgba(21, 101, 192, 0.16); }
QPushButton {
    color: %1; background: transparent; border: 2px solid transparent; border-radius: 4px;
    padding: 4px 10px; font-weight: 600;
}
QPushButton:focus { border-color: %1; background: rgba(21, 101, 192, 0.10); }
QPushButton:hover { background: rgba(21, 101, 192, 0.06); }
QPushButton:pressed { background: rgba(21, 101, 192, 0.16); }
QPushButton:disabled { color: %3; }
QLineEdit {
    background: white; border: none; border-bottom: 1px solid #757575;
    padding: 6px 4px; font-size: 15px; selection-background-color: %4;
    selection-color: #212121;
}
QLineEdit:focus { border-bottom: 2px solid %1; }
QRadioButton { border: 2px solid transparent; border-radius: 12px; padding: 1px; }
QRadioButton:focus { border-color: %1; background: rgba(21, 101, 192, 0.10); }
QScrollArea { border: 2px solid transparent; background: transparent; }
QScrollArea:focus { border-color: %1; }
QHeaderView::section {
    color: #212121; background: %5; border: none; border-right: 1px solid #E0E0E0;
    border-bottom: 1px solid #E0E0E0; padding: 4px 6px; font-weight: 600;
}
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: rgba(0, 0, 0, 0.25); border-radius: 3px; min-height: 32px; }
QScrollBar::handle:vertical:hover { background: rgba(0, 0, 0, 0.4); }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle:horizontal { background: rgba(0, 0, 0, 0.25); border-radius: 3px; min-width: 32px; }
QScrollBar::handle:horizontal:hover { background: rgba(0, 0, 0, 0.4); }
QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }
QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: transparent; }
)";

// The sRGB channel as light: the relative luminance's building block.
double linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour) {
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) +
           0.0722 * linear(colour.blue());
}

} // namespace

void Theme::apply(QApplication& app) {
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setPalette(lightPalette());
    QFont font = app.font();
    font.setPixelSize(bodyTextPixels);
    app.setFont(font);
    app.setStyleSheet(QString::fromLatin1(styleSheet)
                          .arg(primaryDark.name(), tooltip.name(), iconDisabled.name(),
                               primaryLight.name(), background.name()));
}

double Theme::contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor Theme::textOn(const QColor& background) {
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return contrast(black, background) >= contrast(white, background) ? black : white;
}

} // namespace vexo
