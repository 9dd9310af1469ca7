#pragma once

#include "TavroPlatform/KeyboardEvents.hpp"

namespace tavro::Permissions {

// Whether this process may post keyboard events to other applications now, as the keyboard
// that would post them finds it (on X11: its display is reachable and offers XTEST and
// XKB). Never asks the user.
bool canPostEvents(KeyboardEvents& keyboard);

// X11 has no permission to ask for and nobody to prompt: this only reads the state again,
// as canPostEvents() does. Linux has no privacy settings to open either.
bool requestPostEvents(KeyboardEvents& keyboard);

} // namespace tavro::Permissions
