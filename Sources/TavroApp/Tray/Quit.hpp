#pragma once

namespace tavro {

// Asks the program to end through the main loop, so that nothing is torn down inside the
// signal of the menu item or window that asked. Leaving the loop runs the delegate's
// termination (the engine stops, the log gets its last line).
void postQuit();

} // namespace tavro
