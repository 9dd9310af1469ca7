#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace tavro::test {

// A pseudo-terminal pair: the port under test opens the slave by its path and the test
// plays the device on the master. A second slave descriptor, opened before the port's,
// reads the line's attributes and flags even while the port holds the line exclusively.
// Throws std::runtime_error when the system gives no pseudo-terminal.
class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& path() const { return path_; }
    int observer() const { return observer_; }

    // What the device sends.
    void write(std::string_view bytes) const;
    // What the device receives: until count bytes have come or the timeout has passed.
    std::string read(std::size_t count, std::chrono::milliseconds timeout) const;
    // Everything that has come and not been read yet.
    std::string readPending() const;
    // The device goes away: the slave side is hung up.
    void closeMaster();

private:
    int master_ = -1;
    int observer_ = -1;
    std::string path_;
};

} // namespace tavro::test
