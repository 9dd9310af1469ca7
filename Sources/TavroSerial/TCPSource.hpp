#pragma once

#include "TavroPlatform/SerialQueue.hpp"
#include "TavroSerial/ByteSource.hpp"
#include "TavroSerial/TCPLookup.hpp"
#include "TavroSerial/TCPSocket.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavro {

// The byte source of a device on a TCP server. One connection per start; it never
// reconnects by itself. All work and every report runs on its own queue, labelled
// "qx.tavro.tcp.<host>:<port>".
//
// Reports: connecting, then connected, or failed with the resolver's or the system's
// reason when the name does not resolve or no address accepts (followed by disconnected
// without reason). Once connected, every chunk received (at most 4096 bytes) goes to
// onData; the peer ending the stream gives disconnected "Connection closed", a receive
// error disconnected with the system's reason, each followed by disconnected without
// reason. After stop() nothing more is reported.
class TCPSource final : public ByteSource, public std::enable_shared_from_this<TCPSource> {
    // Callbacks hold the source weakly, so it only exists behind a shared_ptr.
    class Token {
        explicit Token() = default;
        friend TCPSource;
    };

public:
    // Looks a host up; blocks, and runs on a thread of its own. Tests replace it to hold a
    // lookup open.
    using Resolver = std::function<TCPLookupResult(const std::string& host, std::uint16_t port)>;

    // Stores host and port; connects nothing.
    static std::shared_ptr<TCPSource> create(std::string host, std::int64_t port,
                                             Resolver resolver = lookUpTCPAddresses);
    TCPSource(Token, std::string host, std::int64_t port, Resolver resolver);
    // Closes a connection still open, on the queue, so it is never watched closed.
    ~TCPSource() override;

    const std::string& host() const { return host_; }
    std::int64_t port() const { return port_; }

    // A port outside 1...65535 fails with "Invalid port" and reports nothing else.
    // Otherwise reports connecting and looks the host up off the queue, then tries its
    // addresses in order.
    void start(DataHandler onData, StateHandler onState) override;
    // Without a connection nothing happens. While connecting the bytes are kept and
    // sent once connected; a failed send is not reported (the receive side sees the end).
    void send(Bytes bytes) override;
    // Closes the connection and waits for the queue; reports nothing, also later. Safe
    // twice. Never called from the source's own queue.
    void stop() override;

private:
    struct Connection {
        enum class Phase { lookingUp, connecting, ready, cancelled };

        std::uint64_t id = 0;
        Phase phase = Phase::lookingUp;
        std::vector<TCPAddress> addresses;
        std::size_t nextAddress = 0;
        int lastError = 0;
        TCPSocket socket;
        // Sent once connected, and whatever the socket has not taken yet.
        Bytes outgoing;
    };

    // All of these run on queue_.
    void begin(DataHandler onData, StateHandler onState);
    void lookUp(std::uint64_t id, std::uint16_t port);
    void lookedUp(std::uint64_t id, TCPLookupResult result);
    void tryNextAddress();
    void socketReady(std::uint64_t id, short events);
    void becomeReady();
    void fail(std::string reason);
    void cancel();
    void receiveOnce();
    void flushOutgoing();
    void updateWatch();
    Connection* current(std::uint64_t id);
    void report(SourceState state);

    const std::string host_;
    const std::int64_t port_;
    const Resolver resolver_;
    SerialQueue queue_;

    // Touched only on queue_. The connection goes before the queue when the source dies.
    std::optional<Connection> connection_;
    DataHandler onData_;
    StateHandler onState_;
    // Set by stop(); silences the report of the final cancellation.
    bool stopped_ = false;
    std::uint64_t lastConnectionId_ = 0;
};

} // namespace tavro
