/*
 * Turns how a read loop ended into a reason to disconnect, or none.
 */
#include "TavroSerial/SerialDisconnect.hpp"

#include "TavroCore/Loc.hpp"
#include "TavroPlatform/SystemError.hpp"
#include "TavroSerial/TtyDescriptor.hpp"

#include <poll.h>

#include <cerrno>

namespace tavro {

std::optional<std::string> serialDisconnectReason(short events, bool readAnything, long lastResult, int error)
{
    // End of file is tested first: its error is 0, which the next test would take for a failure.
    if (lastResult == 0) {
        return Loc::loc("Peer closed");
    }
    if (error != EAGAIN && error != EINTR) {
        return systemErrorText(error);
    }
    if ((events & (POLLHUP | POLLERR)) != 0 && !readAnything) {
        return Loc::loc("Peer closed");
    }
    return std::nullopt;
}

} // namespace tavro
