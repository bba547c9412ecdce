#pragma once

#include <QColor>
#include <QIcon>

namespace vexo {

// Code points of the Material Icons font used by the window.
enum class MaterialIcon : char16_t {
    Refresh = 0xe5d5,
    Save = 0xe161,
    SaveAlt = 0xe171,
    Timer = 0xe425,
    Wifi = 0xe63e,
    Palette = 0xe40a,
    Vibration = 0xe62d,
    TouchApp = 0xe913,
    Hardware = 0xea59,
    Lock = 0xe897,
    LockOpen = 0xe898,
    Delete = 0xe872,
    FolderOpen = 0xe2c8,
    Map = 0xe55b,
    ArrowBack = 0xe5c4,
    ZoomOutMap = 0xe56b,
    History = 0xe889,
    Print = 0xe8ad,
    Undo = 0xe166,
    Redo = 0xe15a,
    CreateNewFolder = 0xe2cc,
    LibraryAdd = 0xe02e,
};

// Outlined draws the glyph's contour only, the look of the outlined icon set.
enum class IconStyle { Filled, Outlined };

// The icon drawn from the embedded Material Icons font in `colour` (greyed when disabled), at
// any size. Without the font, a Qt standard icon of similar meaning.
QIcon materialIcon(MaterialIcon icon, const QColor& colour, IconStyle style = IconStyle::Filled);
QIcon materialIcon(MaterialIcon icon, IconStyle style = IconStyle::Filled);

// Whether the embedded font could be loaded.
bool materialIconFontAvailable();

} // namespace vexo
