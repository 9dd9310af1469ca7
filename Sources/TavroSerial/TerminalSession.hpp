#pragma once

namespace tavro {

// Whether the open terminal is the controlling terminal of a session other than this
// process's, such as a login prompt on a serial line or a shell in a terminal window on a
// recycled pseudo-terminal. The terminal itself only tells its own session its owner, so
// the processes' controlling terminals are read from /proc, where they show as device
// numbers only. A pseudo-terminal's number is unique only within its devpts, and a
// container has a devpts of its own that numbers from 0 like ours; so for a
// pseudo-terminal a process counts only when it has this very one open. Processes that
// /proc hides from this user do not count, nor, for a pseudo-terminal, those whose open
// files it hides, such as a container's run by root: a pseudo-terminal this user can open
// is its own, and another user's session seldom sits on it.
bool isOtherSessionsTerminal(int fd);

} // namespace tavro
