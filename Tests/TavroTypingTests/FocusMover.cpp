/*
 * Runs a thread that gives two windows the focus in turn, syncing before it counts a move so that
 * the server has processed the request. Destruction sets the stop flag, then joins.
 */
#include "FocusMover.hpp"

namespace tavro {

FocusMover::FocusMover(const std::string& displayName, Window first, Window second)
    : thread_([this, displayName, first, second] {
          Display* display = XOpenDisplay(displayName.c_str());
          for (Window next = first; display && !stop_; next = next == first ? second : first) {
              XSetInputFocus(display, next, RevertToPointerRoot, CurrentTime);
              XSync(display, False);
              ++moves_;
          }
          if (display) {
              XCloseDisplay(display);
          }
      })
{
}

FocusMover::~FocusMover()
{
    stop_ = true;
    thread_.join();
}

} // namespace tavro
