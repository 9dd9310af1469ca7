#pragma once

#include "TavroApp/Widgets/StatusDot.hpp"
#include "TavroApp/Widgets/Symbols.hpp"

#include <QIcon>

namespace tavro {

// The icons that tell a state: a device's dot in the tray's menu and in the settings
// sidebar, and the tray's symbol. Each is drawn once per process, the first time it is
// asked for, and the very same icon is handed out ever after: Qt keeps what it draws of an
// icon in its pixmap cache under that icon's key, so a tray given a new icon at every
// change of its symbol holds on to drawings of each.
//
// Main thread only; needs a QGuiApplication.
namespace StateIcons {

// The dot as the image of a menu item: 10 x 10 points with the 8 point dot in the middle.
const QIcon& menuDot(DotState state);

// The dot in the middle of 16 x 16 points, so that it lines up with the symbols of a list's
// other rows. On a selected row it sits on a disc of the highlighted text's colour, so that
// every dot, the faded one too, stands out from the highlight.
const QIcon& listDot(DotState state);

// The tray's symbol, at every size that a tray host may ask for ready made.
const QIcon& tray(Symbol symbol);

} // namespace StateIcons

} // namespace tavro
