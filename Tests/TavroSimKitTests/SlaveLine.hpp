#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace tavro::test {

// The application's end of a simulated instrument: the slave side of its pseudo-terminal,
// opened by path. Throws std::runtime_error when the path does not open.
class SlaveLine {
public:
    explicit SlaveLine(const std::string& path);
    ~SlaveLine();
    SlaveLine(const SlaveLine&) = delete;
    SlaveLine& operator=(const SlaveLine&) = delete;

    int fd() const { return fd_; }

    // What the application sends.
    void write(std::string_view bytes) const;
    // What the instrument sends: until count bytes have come or the timeout has passed.
    std::string read(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    // True once the instrument's side has gone away.
    bool waitForHangUp(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

private:
    int fd_ = -1;
};

} // namespace tavro::test
