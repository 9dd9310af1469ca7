#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace tavro {

// Another program's window that takes pasted text late (tavro-paste-target): it asks for
// the clipboard the given delay after each Control+V, or never, and works through the keys
// after it only then. Started in a process of its own, it takes the keyboard focus.
class PasteTarget {
public:
    PasteTarget(const std::string& displayName, std::optional<std::chrono::milliseconds> fetchDelay);
    // Closes its input, which ends it.
    ~PasteTarget();

    PasteTarget(const PasteTarget&) = delete;
    PasteTarget& operator=(const PasteTarget&) = delete;

    // Whether it has shown its window with the keyboard focus; waits for that.
    bool ready();
    // The lines it has printed so far, "ready" left out: "pasted TEXT", "key KP_Enter".
    const std::vector<std::string>& lines();

private:
    void read();

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string pending_;
    std::vector<std::string> lines_;
    bool ready_ = false;
};

} // namespace tavro
