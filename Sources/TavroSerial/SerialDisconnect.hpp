#pragma once

#include <optional>
#include <string>

namespace tavro {

// Whether one drain of a port's readable descriptor ends the connection, and with which
// reason. events are the poll events that woke the drain, readAnything whether it got
// bytes, lastResult what its final read returned (0 or less) and error the errno that
// read left when negative.
//
// End of file is "Peer closed" (translated); a read error other than EAGAIN and EINTR is
// the system's text for it. A hang-up or error event after which nothing could be read
// also counts as the peer having closed: such a descriptor stays ready for ever and
// would otherwise keep the queue spinning.
std::optional<std::string> serialDisconnectReason(short events, bool readAnything, long lastResult, int error);

} // namespace tavro
