#pragma once

namespace tavro {

// Whether the open terminal is the controlling terminal of a session other than this
// process's, such as a login prompt on a serial line or a shell in a terminal window on a
// recycled pseudo-terminal. The terminal itself only tells its own session its owner, so
// the processes' controlling terminals are read from /proc; processes that /proc hides
// from this user do not count.
bool isOtherSessionsTerminal(int fd);

} // namespace tavro
