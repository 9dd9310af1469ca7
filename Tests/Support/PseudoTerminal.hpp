#pragma once

#include "TavroPlatform/OwnedFd.hpp"

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace tavro::test {

// One end of a pseudo-terminal that a test talks through: non-blocking, closed with the
// object. Reads and writes throw nothing but a short write.
class TerminalLine {
public:
    // Opens a slave by its path, such as the one a simulated instrument offers. Throws
    // std::runtime_error when the path does not open.
    explicit TerminalLine(const std::string& path);
    explicit TerminalLine(OwnedFd fd) : fd_(std::move(fd)) {}

    int fd() const { return fd_.get(); }

    // Throws std::runtime_error when the line takes less than all of it.
    void write(std::string_view bytes) const;
    // What the other end sends: until count bytes have come or the timeout has passed.
    std::string read(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    // Everything that has come and not been read yet.
    std::string readPending() const;
    // True once the other end has gone away.
    bool waitForHangUp(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    void close() { fd_.reset(); }

private:
    OwnedFd fd_;
};

// A pseudo-terminal pair: the port under test opens the slave by its path and the test
// plays the device on the master. A second slave descriptor, opened before the port's,
// reads the line's attributes and flags even while the port holds the line exclusively.
// Throws std::runtime_error when the system gives no pseudo-terminal.
class PseudoTerminal {
public:
    PseudoTerminal();

    const std::string& path() const { return path_; }
    int observer() const { return observer_.fd(); }

    // What the device sends.
    void write(std::string_view bytes) const { master_.write(bytes); }
    // What the device receives: until count bytes have come or the timeout has passed.
    std::string read(std::size_t count, std::chrono::milliseconds timeout) const
    {
        return master_.read(count, timeout);
    }
    // Everything that has come and not been read yet.
    std::string readPending() const { return master_.readPending(); }
    // The device goes away: the slave side is hung up.
    void closeMaster() { master_.close(); }

private:
    // In this order: opening the master names the slave, which the observer then opens.
    std::string path_;
    TerminalLine master_;
    TerminalLine observer_;
};

} // namespace tavro::test
