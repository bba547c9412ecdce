/*
 * Gives the application its look in layers: the Fusion style, a palette filled from the Theme
 * colours, the body font and a style sheet for the details. Theme::apply is the single entry point
 * and installs them in that order. The style sheet is plain text and cannot refer to Theme, so its
 * hex colours repeat values such as #2196F3 for `primary` and have to be changed together with
 * them.
 */
#include "theme.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QStyleFactory>

namespace vexo {

namespace {

// Roles that are not set here keep what a default QPalette gives them.
QPalette lightPalette() {
    QPalette p;
    p.setColor(QPalette::Window, Theme::background);
    p.setColor(QPalette::WindowText, Theme::textPrimary);
    p.setColor(QPalette::Base, Theme::surface);
    p.setColor(QPalette::AlternateBase, Theme::background);
    p.setColor(QPalette::Text, Theme::textPrimary);
    p.setColor(QPalette::PlaceholderText, Theme::textSecondary);
    p.setColor(QPalette::Button, Theme::surface);
    p.setColor(QPalette::ButtonText, Theme::primary);
    p.setColor(QPalette::BrightText, Theme::onPrimary);
    p.setColor(QPalette::Highlight, Theme::primary);
    p.setColor(QPalette::HighlightedText, Theme::onPrimary);
    p.setColor(QPalette::Link, Theme::primary);
    // The same dark grey and white as the QToolTip rule of the style sheet; a change belongs in
    // both places.
    p.setColor(QPalette::ToolTipBase, QColor(0x61, 0x61, 0x61));
    p.setColor(QPalette::ToolTipText, Theme::onPrimary);
    // The roles a style uses for bevels and edges get darker step by step: FF, F5, E0 and BD, then
    // a black shadow with an opacity of 60 out of 255, about 24 %.
    p.setColor(QPalette::Light, Theme::surface);
    p.setColor(QPalette::Midlight, Theme::background);
    p.setColor(QPalette::Mid, Theme::divider);
    p.setColor(QPalette::Dark, Theme::iconDisabled);
    p.setColor(QPalette::Shadow, QColor(0, 0, 0, 60));
    // setColor without a group fills the active, inactive and disabled groups alike, so the
    // disabled grey has to come after the calls above or they would overwrite it.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, Theme::iconDisabled);
    return p;
}

// Material details the palette cannot express: flat tool buttons with a round hover,
// dark tooltips, text fields with an underline in the primary colour when focused, a ring in
// the primary colour around whatever button has the keyboard focus (the border is always
// there, transparent, so that focus does not move anything), and slim scroll bars.
const char* const styleSheet = R"(
QToolTip {
    color: white; background-color: #616161; border: none; border-radius: 4px;
    padding: 4px 8px; font-size: 12px;
}
QToolButton {
    border: 2px solid transparent; border-radius: 20px; padding: 6px; background: transparent;
}
QToolButton:focus { border-color: #2196F3; background: rgba(33, 150, 243, 0.12); }
QToolButton:hover { background: rgba(0, 0, 0, 0.06); }
QToolButton:pressed { background: rgba(33, 150, 243, 0.18); }
QPushButton {
    color: #2196F3; background: transparent; border: 2px solid transparent; border-radius: 4px;
    padding: 4px 10px; font-weight: 600;
}
QPushButton:focus { border-color: #2196F3; background: rgba(33, 150, 243, 0.12); }
QPushButton:hover { background: rgba(33, 150, 243, 0.08); }
QPushButton:pressed { background: rgba(33, 150, 243, 0.18); }
QPushButton:disabled { color: #BDBDBD; }
QLineEdit {
    background: white; border: none; border-bottom: 1px solid #9E9E9E;
    padding: 6px 4px; font-size: 15px; selection-background-color: #BBDEFB;
    selection-color: #212121;
}
QLineEdit:focus { border-bottom: 2px solid #2196F3; }
QRadioButton { border: 2px solid transparent; border-radius: 12px; padding: 1px; }
QRadioButton:focus { border-color: #2196F3; background: rgba(33, 150, 243, 0.12); }
QScrollArea { border: 2px solid transparent; background: transparent; }
QScrollArea:focus { border-color: #2196F3; }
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

} // namespace

void Theme::apply(QApplication& app) {
    // The application takes ownership of the style. It goes first because changing the style can
    // reset the palette, which is set next.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setPalette(lightPalette());
    // Starting from the application's own font keeps its family and changes the size alone. The
    // size is in pixels, so it does not follow the points-to-pixels ratio of the screen.
    QFont font = app.font();
    font.setPixelSize(bodyTextPixels);
    app.setFont(font);
    // The sheet holds nothing but ASCII, which Latin-1 decodes unchanged. Where several states
    // hold at once, the later rule wins: a focused tool button under the pointer keeps the focus
    // border but takes the hover background.
    app.setStyleSheet(QString::fromLatin1(styleSheet));
}

} // namespace vexo
