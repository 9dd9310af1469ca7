#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace tavro {

// The small pictures of the tray and the windows, drawn with QPainter so that they are
// sharp at any size and pixel ratio.
enum class Symbol {
    scalemass,               // the tray at rest
    pauseCircle,             // typing paused
    exclamationmarkTriangle, // the last reading had output errors
    handWave,                // Getting Started
    lockShield,              // Permissions
    gearshape,               // General
    infoCircle,              // About
    plus,                    // Add Device
    squareAndArrowDown,      // Import Devices
    minusCircle,             // remove an item
    checkmarkCircleFill,     // permission granted
    xmarkCircleFill,         // permission not granted
    circle1,                 // the three steps of Getting Started
    circle2,
    circle3,
};

namespace Symbols {

// The sizes in which a symbol's icon is offered, each at pixel ratios 1 and 2; others are
// scaled from them.
inline constexpr int iconSides[] = {16, 20, 22, 24, 32, 48, 64};

// The symbol drawn in color, size in device-independent pixels at the pixel ratio.
QPixmap pixmap(Symbol symbol, QSize size, qreal devicePixelRatio, const QColor& color);

// The symbol in the palette's text colour, drawn afresh at whatever size is asked for;
// dimmed when disabled, in the highlighted text colour when selected.
QIcon icon(Symbol symbol);

// The symbol in color, drawn afresh at whatever size is asked for; dimmed when disabled.
QIcon icon(Symbol symbol, const QColor& color);

// The symbol for a tray, whose panel may be dark or light: a light drawing inside a dark
// rim, legible on both; faded for a disabled icon. StateIcons makes the tray's icons.
QPixmap trayPixmap(Symbol symbol, QSize size, qreal devicePixelRatio, QIcon::Mode mode);

} // namespace Symbols

} // namespace tavro
