#pragma once

#include "TavroPlatform/OwnedFd.hpp"

#include <utility>

namespace tavro {

// An open terminal device descriptor that the object owns and closes once. Closing first
// gives up exclusive use (it would outlive us while anyone else still holds the terminal,
// and every later open by a normal user would fail with "busy") and discards pending
// output (else close waits up to 30 s for output stuck behind flow control).
class TtyDescriptor {
public:
    TtyDescriptor() = default;
    explicit TtyDescriptor(OwnedFd fd) : fd_(std::move(fd)) {}
    ~TtyDescriptor() { close(); }
    TtyDescriptor(TtyDescriptor&& other) noexcept = default;
    // The descriptor held so far gets the same close as in the destructor.
    TtyDescriptor& operator=(TtyDescriptor&& other) noexcept;

    int get() const { return fd_.get(); }
    bool isOpen() const { return fd_.isOpen(); }

    // Releases exclusive use, discards pending input and output and closes; the
    // failures of these calls are of no use to anyone and are ignored. Safe when closed.
    void close();

private:
    OwnedFd fd_;
};

} // namespace tavro
