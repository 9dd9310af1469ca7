#pragma once

namespace tavro {

// A watch for serial ports that appear or disappear: a descriptor the main loop polls,
// and a drain that consumes whatever made it readable.
class PortMonitor {
public:
    virtual ~PortMonitor() = default;

    // Stays valid and open for the monitor's lifetime.
    virtual int fd() const = 0;

    // Consumes every pending event without blocking; true when a port appeared or
    // disappeared among them.
    virtual bool drain() = 0;
};

} // namespace tavro
