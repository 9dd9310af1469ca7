#pragma once

namespace tavro::Permissions {

// Whether this process may post keyboard events to other applications now: an X display is
// reachable and offers XTEST. Never asks the user.
bool canPostEvents();

// X11 has no permission to ask for and nobody to prompt: this only reads the state again,
// as canPostEvents() does.
bool requestPostEvents();

// Linux has no privacy lists for accessibility or for controlling other applications, so
// there is nothing to open: both do nothing. Callers that show a button for them should
// say that no setting is needed.
void openAccessibilitySettings();
void openAutomationSettings();

} // namespace tavro::Permissions
