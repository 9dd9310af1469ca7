#include "TavroSerial/SerialDisconnect.hpp"

#include "TavroCore/Loc.hpp"

#include <gtest/gtest.h>

#include <poll.h>

#include <cerrno>

namespace tavro {
namespace {

TEST(SerialDisconnect, EndOfFileErrorsAndHangUpsEndTheConnection)
{
    const auto peerClosed = Loc::loc("Peer closed");
    struct Case {
        short events;
        bool readAnything;
        long lastResult;
        int error;
        std::optional<std::string> reason;
    };
    const Case cases[] = {
        // Nothing more to read now: the line stays open.
        {POLLIN, true, -1, EAGAIN, std::nullopt},
        {POLLIN, false, -1, EAGAIN, std::nullopt},
        {POLLIN, false, -1, EINTR, std::nullopt},
        // A hang-up that came with bytes: they are delivered, the next event ends it.
        {POLLIN | POLLHUP, true, -1, EAGAIN, std::nullopt},
        {POLLIN, true, 0, 0, peerClosed},
        {POLLIN | POLLHUP, false, 0, 0, peerClosed},
        {POLLIN, true, -1, EIO, "Input/output error"},
        {POLLERR, false, -1, ENXIO, "No such device or address"},
        // Ready for ever yet nothing to read: ends instead of spinning.
        {POLLHUP, false, -1, EAGAIN, peerClosed},
        {POLLERR, false, -1, EAGAIN, peerClosed},
        {POLLIN | POLLHUP | POLLERR, false, -1, EINTR, peerClosed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "events " << c.events << ", read " << c.readAnything << ", result "
                                          << c.lastResult << ", errno " << c.error);
        EXPECT_EQ(serialDisconnectReason(c.events, c.readAnything, c.lastResult, c.error), c.reason);
    }
}

} // namespace
} // namespace tavro
