/*
 * Connects to a host and port and passes bytes both ways, with its state handled on one queue.
 * start() creates a numbered connection that goes from a lookup on a separate thread through the
 * addresses in turn until one is ready; from then on the descriptor watch drives reading and
 * writing. Bytes sent earlier wait in the connection's outgoing buffer. A handler may call stop()
 * and so destroy the connection, which is why code that goes on after a report first asks
 * current() for its number again.
 */
#include "TavroSerial/TCPSource.hpp"

#include "TavroCore/Loc.hpp"
#include "TavroPlatform/SystemError.hpp"

#include <poll.h>

#include <cerrno>
#include <charconv>
#include <system_error>
#include <thread>
#include <utility>

namespace tavro {

namespace {

constexpr std::size_t receiveCapacity = 4096;

std::string queueLabel(const std::string& host, std::int64_t port)
{
    // The longest 64-bit value takes 20 characters, sign included.
    char digits[24] = {};
    const auto end = std::to_chars(digits, digits + sizeof digits, port).ptr;
    return "qx.tavro.tcp." + host + ":" + std::string(digits, end);
}

std::optional<std::uint16_t> endpointPort(std::int64_t port)
{
    // Checked before the cast, which would turn 65536 into 0.
    if (port < 1 || port > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(port);
}

} // namespace

std::shared_ptr<TCPSource> TCPSource::create(std::string host, std::int64_t port, Resolver resolver)
{
    return std::make_shared<TCPSource>(Token(), std::move(host), port, std::move(resolver));
}

TCPSource::TCPSource(Token, std::string host, std::int64_t port, Resolver resolver)
    : host_(std::move(host)), port_(port), resolver_(std::move(resolver)), queue_(queueLabel(host_, port_))
{
}

TCPSource::~TCPSource()
{
    queue_.sync([this] {
        // The watch goes before the socket, so a closed descriptor is not polled.
        queue_.unwatch();
        connection_.reset();
    });
}

void TCPSource::start(DataHandler onData, StateHandler onState)
{
    queue_.async([self = shared_from_this(), onData = std::move(onData), onState = std::move(onState)]() mutable {
        self->begin(std::move(onData), std::move(onState));
    });
}

void TCPSource::send(Bytes bytes)
{
    queue_.async([self = shared_from_this(), bytes = std::move(bytes)] {
        auto& connection = self->connection_;
        // Bytes are dropped before a start and after a stop or failure. During lookup and
        // connecting they are kept, and becomeReady() sends them.
        if (!connection || connection->phase == Connection::Phase::cancelled) {
            return;
        }
        connection->outgoing.insert(connection->outgoing.end(), bytes.begin(), bytes.end());
        if (connection->phase == Connection::Phase::ready) {
            self->flushOutgoing();
            self->updateWatch();
        }
    });
}

void TCPSource::stop()
{
    queue_.sync([this] {
        // Set even without a connection, because the notice that cancel() queues checks this flag
        // when it runs.
        stopped_ = true;
        if (connection_) {
            queue_.unwatch();
            connection_.reset(); // closes the socket; a lookup still running is ignored
        }
    });
}

void TCPSource::begin(DataHandler onData, StateHandler onState)
{
    onData_ = std::move(onData);
    onState_ = std::move(onState);
    stopped_ = false;
    const auto port = endpointPort(port_);
    if (!port) {
        report(SourceState::Failed{Loc::loc("Invalid port")});
        return;
    }
    if (connection_) {
        // A second start replaces the earlier attempt without a word about it.
        queue_.unwatch();
        connection_.reset();
    }
    // A new number for each attempt makes late lookups and watch events of an earlier one fail the
    // test in current().
    const auto id = ++lastConnectionId_;
    connection_.emplace();
    connection_->id = id;
    report(SourceState::Connecting{});
    // The handler may have stopped the source during the report; then no lookup is started.
    if (current(id) != nullptr) {
        lookUp(id, *port);
    }
}

void TCPSource::lookUp(std::uint64_t id, std::uint16_t port)
{
    // getaddrinfo cannot be cancelled and may take seconds, so it runs on a thread of its
    // own; a result that arrives after stop() finds no connection and is dropped.
    try {
        // The thread has its own copies of resolver and host and holds the source weakly, so a
        // slow lookup does not keep the source alive.
        std::thread([weak = weak_from_this(), resolver = resolver_, host = host_, port, id] {
            auto result = resolver(host, port);
            if (const auto self = weak.lock()) {
                self->queue_.async([weak, id, result = std::move(result)]() mutable {
                    if (const auto self = weak.lock()) {
                        self->lookedUp(id, std::move(result));
                    }
                });
            }
        }).detach();
    } catch (const std::system_error& error) {
        fail(error.code().message());
    }
}

void TCPSource::lookedUp(std::uint64_t id, TCPLookupResult result)
{
    auto* connection = current(id);
    // A connection that was cancelled meanwhile keeps its number, so the phase is checked as well.
    if (connection == nullptr || connection->phase != Connection::Phase::lookingUp) {
        return;
    }
    if (result.error) {
        fail(std::move(*result.error));
        return;
    }
    connection->addresses = std::move(result.addresses);
    connection->phase = Connection::Phase::connecting;
    tryNextAddress();
}

void TCPSource::tryNextAddress()
{
    auto& connection = *connection_;
    while (connection.nextAddress < connection.addresses.size()) {
        // The index moves on before the outcome is known. If the first of three addresses is
        // refused later, socketReady() calls again and the second is tried.
        const int error = connection.socket.connect(connection.addresses[connection.nextAddress++]);
        if (error == 0) {
            becomeReady();
            return;
        }
        if (error == EINPROGRESS) {
            updateWatch();
            return;
        }
        connection.lastError = error;
    }
    // The last address's reason stands for all: with one address it is the only one.
    fail(systemErrorText(connection.lastError));
}

void TCPSource::socketReady(std::uint64_t id, short events)
{
    auto* connection = current(id);
    if (connection == nullptr) {
        return;
    }
    switch (connection->phase) {
    case Connection::Phase::connecting:
        // Writability only says that the attempt is over; the socket's error tells whether it
        // succeeded.
        if (const int error = connection->socket.connectError(); error != 0) {
            connection->lastError = error;
            connection->socket.close();
            queue_.unwatch();
            tryNextAddress();
        } else {
            becomeReady();
        }
        return;
    case Connection::Phase::ready:
        if ((events & POLLOUT) != 0 && !connection->outgoing.empty()) {
            flushOutgoing();
        }
        // Hang-ups and errors go through a read too, which delivers remaining bytes first and then
        // yields the end or the error.
        if ((events & (POLLIN | POLLHUP | POLLERR)) != 0) {
            receiveOnce();
        }
        // Reading may have cancelled the connection, or the data handler may have stopped the
        // source. current() comes first because the pointer would then refer to a destroyed
        // object.
        if (current(id) != nullptr && connection->phase == Connection::Phase::ready) {
            updateWatch();
        }
        return;
    case Connection::Phase::lookingUp:
    case Connection::Phase::cancelled:
        return;
    }
}

void TCPSource::becomeReady()
{
    // Copied because the report below may destroy the connection.
    const auto id = connection_->id;
    connection_->phase = Connection::Phase::ready;
    connection_->addresses.clear();
    report(SourceState::Connected{});
    if (current(id) != nullptr) {
        flushOutgoing();
        updateWatch();
    }
}

void TCPSource::fail(std::string reason)
{
    // Reported before cancel(), so failed precedes the disconnected that cancel() queues. cancel()
    // copes with a handler that has already removed the connection.
    report(SourceState::Failed{std::move(reason)});
    cancel();
}

void TCPSource::cancel()
{
    // A repeated call does nothing, so a connection queues its closing notice once.
    if (!connection_ || connection_->phase == Connection::Phase::cancelled) {
        return;
    }
    queue_.unwatch();
    connection_->socket.close();
    connection_->phase = Connection::Phase::cancelled;
    connection_->outgoing.clear();
    connection_->addresses.clear();
    // The end of a connection is announced once more, without a reason, unless stop()
    // gets in first.
    queue_.async([weak = weak_from_this()] {
        if (const auto self = weak.lock(); self && !self->stopped_) {
            self->report(SourceState::Disconnected{});
        }
    });
}

void TCPSource::receiveOnce()
{
    std::uint8_t buffer[receiveCapacity];
    // One read per readiness keeps a busy peer from holding the queue. What is left makes the
    // socket readable again: 10000 waiting bytes can arrive as 4096, 4096 and 1808.
    const auto received = connection_->socket.receive(buffer, sizeof buffer);
    if (received.error == EAGAIN) {
        return; // nothing after all; wait for the next readiness
    }
    if (received.count > 0) {
        if (onData_) {
            onData_(Bytes(buffer, buffer + received.count));
        }
        return;
    }
    // cancel() only queues its notice, so the handler gets disconnected with a reason first and
    // then, unless stopped, without one.
    cancel();
    report(SourceState::Disconnected{received.error == 0 ? Loc::loc("Connection closed")
                                                         : systemErrorText(received.error)});
}

void TCPSource::flushOutgoing()
{
    auto& connection = *connection_;
    while (!connection.outgoing.empty()) {
        const auto sent = connection.socket.send(connection.outgoing);
        if (sent.error == EAGAIN) {
            return; // the rest goes when the socket turns writable
        }
        if (sent.error != 0 || sent.count == 0) {
            // Not reported: a broken connection shows on the receive side.
            connection.outgoing.clear();
            return;
        }
        connection.outgoing.erase(connection.outgoing.begin(),
                                  connection.outgoing.begin() + static_cast<std::ptrdiff_t>(sent.count));
    }
}

void TCPSource::updateWatch()
{
    const auto& connection = *connection_;
    short events = 0;
    if (connection.phase == Connection::Phase::connecting) {
        events = POLLOUT;
    } else if (connection.phase == Connection::Phase::ready) {
        // Writability is asked for only while bytes wait; an idle socket is nearly always writable
        // and would wake the queue without end.
        events = static_cast<short>(POLLIN | (connection.outgoing.empty() ? 0 : POLLOUT));
    }
    if (events == 0 || !connection.socket.isOpen()) {
        queue_.unwatch();
        return;
    }
    queue_.watch(
        connection.socket.fd(),
        [weak = weak_from_this(), id = connection.id](short fired) {
            if (const auto self = weak.lock()) {
                self->socketReady(id, fired);
            }
        },
        events);
}

TCPSource::Connection* TCPSource::current(std::uint64_t id)
{
    // A cancelled connection still counts as current until it is replaced or stopped, so callers
    // check the phase where that matters.
    return connection_ && connection_->id == id ? &*connection_ : nullptr;
}

void TCPSource::report(SourceState state)
{
    if (onState_) {
        onState_(std::move(state));
    }
}

} // namespace tavro
