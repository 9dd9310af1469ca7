#pragma once

#include "TavroPlatform/KeyboardEvents.hpp"

namespace tavro::Permissions {

// Whether this process may post keyboard events to other applications now, as the keyboard
// that would post them finds it (on X11: its display is reachable and offers XTEST and
// XKB). Never asks the user.
bool canPostEvents(KeyboardEvents& keyboard);

// X11 has no permission to ask for and nobody to prompt: this only reads the state again,
// as canPostEvents() does.
bool requestPostEvents(KeyboardEvents& keyboard);

// Linux has no privacy lists for accessibility or for controlling other applications, so
// there is nothing to open: both do nothing, so the Permissions pane offers no button for
// them.
void openAccessibilitySettings();
void openAutomationSettings();

} // namespace tavro::Permissions
