#pragma once

#include <X11/Xlib.h>

#include <atomic>
#include <string>
#include <thread>

namespace tavro {

// Moves the keyboard focus between two windows as fast as the server lets it, from an X
// connection and a thread of its own, until it is destroyed.
class FocusMover {
public:
    FocusMover(const std::string& displayName, Window first, Window second);
    ~FocusMover();

    FocusMover(const FocusMover&) = delete;
    FocusMover& operator=(const FocusMover&) = delete;

    int moves() const { return moves_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<int> moves_{0};
    std::thread thread_;
};

} // namespace tavro
