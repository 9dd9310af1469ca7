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

// The symbol drawn in color, size in device-independent pixels at the pixel ratio.
QPixmap pixmap(Symbol symbol, QSize size, qreal devicePixelRatio, const QColor& color);

// The symbol in the palette's text colour, at the usual icon sizes.
QIcon icon(Symbol symbol);

// The symbol in color, at the usual icon sizes.
QIcon icon(Symbol symbol, const QColor& color);

} // namespace Symbols

} // namespace tavro
