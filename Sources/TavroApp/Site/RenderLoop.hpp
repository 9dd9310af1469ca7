#pragma once

#include <chrono>

namespace tavro {

// Runs the Qt event loop for the duration: everything else of the program (byte sources,
// the engine, the views) moves only then. Throws RenderError once the render has been
// interrupted, at once when that happens during the run.
void runEventLoopFor(std::chrono::milliseconds duration);

// A termination signal arrived (SIGTERM, SIGINT, SIGHUP): ends the current run of the
// event loop, and that run and every later one throw, so the render unwinds through its
// clean-up. Main thread.
void interruptRender(int signal);

} // namespace tavro
