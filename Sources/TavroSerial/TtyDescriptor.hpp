#pragma once

#include <string>

namespace tavro {

// An open terminal device descriptor that the object owns and closes once. Closing first
// gives up exclusive use (it would outlive us while anyone else still holds the terminal,
// and every later open by a normal user would fail with "busy") and discards pending
// output (else close waits up to 30 s for output stuck behind flow control).
class TtyDescriptor {
public:

    TtyDescriptor() = default;
    explicit TtyDescriptor(int fd) : fd_(fd) {}
    ~TtyDescriptor() { close(); }
    TtyDescriptor(TtyDescriptor&& other) noexcept;
    TtyDescriptor& operator=(TtyDescriptor&& other) noexcept;
    TtyDescriptor(const TtyDescriptor&) = delete;
    TtyDescriptor& operator=(const TtyDescriptor&) = delete;

    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }

    // Releases exclusive use, discards pending input and output and closes; the
    // failures of these calls are of no use to anyone and are ignored. Safe when closed.
    void close();

private:
    int fd_ = -1;
};

} // namespace tavro
