#pragma once

#include "TavroPlatform/Bytes.hpp"
#include "TavroSerial/SourceState.hpp"

#include <functional>

namespace tavro {

// The connection to one device: delivers what the device sends and writes what the
// engine sends. Callbacks arrive on the source's own queue; the caller hops to its own
// thread. A source never reconnects by itself and never throws: failures are states.
class ByteSource {
public:
    using DataHandler = std::function<void(Bytes)>;
    using StateHandler = std::function<void(SourceState)>;

    virtual ~ByteSource() = default;

    // Returns at once; opening runs on the source's queue and reports connecting, then
    // connected or failed.
    virtual void start(DataHandler onData, StateHandler onState) = 0;
    // Returns at once; nothing is written while closed.
    virtual void send(Bytes bytes) = 0;
    // Closes the source and waits for its queue; reports nothing. Never called from the
    // source's own queue.
    virtual void stop() = 0;
};

} // namespace tavro
