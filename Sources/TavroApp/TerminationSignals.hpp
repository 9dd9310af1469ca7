#pragma once

#include "TavroPlatform/MainLoop.hpp"
#include "TavroPlatform/OwnedFd.hpp"

#include <functional>

namespace tavro {

// SIGTERM, SIGINT and SIGHUP end the program through its main loop, like "Quit" does, so
// the log gets its last line and every destructor runs (the keyboard gives back the keys
// it remapped). The signals are read from a signalfd that the loop watches.
class TerminationSignals {
public:
    // Blocks the three signals in the calling thread and every thread made after it: call
    // first thing in main, before any thread exists, or a thread might take the signal
    // and end the process at once.
    static void block();

    // Calls onSignal on the main loop with the number of each signal that arrives.
    TerminationSignals(MainLoop& loop, std::function<void(int signal)> onSignal);
    ~TerminationSignals();

    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    OwnedFd fd_;
    TaskHandle watch_;
};

} // namespace tavro
