/*
 * Runs a TCP source against a loopback server and checks the order of its reported states, the
 * bytes in both directions, and what stopping or dropping it leaves behind. Recorder turns the
 * source's callbacks into a list of texts and a run of bytes, which the tests wait on by count.
 * The callbacks keep the Recorder's address, so each test declares it before the source and it is
 * destroyed after it.
 */
#include "TavroSerial/TCPSource.hpp"

#include "LoopbackServer.hpp"
#include "SourceStateText.hpp"
#include "TavroCore/Loc.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace tavro {
namespace {

using namespace std::chrono_literals;
using test::LoopbackServer;
using test::Peer;
using test::describe;

// Collects what a source reports, from its queue, for the test thread to wait on. Runs of
// received chunks show as one "data" event, since TCP may split or join them.
class Recorder {
public:
    void start(TCPSource& source)
    {
        source.start(
            [this](Bytes bytes) {
                std::lock_guard lock(mutex_);
                // Kept beside data_, where the borders between deliveries are lost; the large
                // transfer checks them.
                chunkSizes_.push_back(bytes.size());
                data_.insert(data_.end(), bytes.begin(), bytes.end());
                if (events_.empty() || events_.back() != "data") {
                    events_.push_back("data");
                }
                changed_.notify_all();
            },
            [this](SourceState state) {
                std::lock_guard lock(mutex_);
                events_.push_back(describe(state));
                changed_.notify_all();
            });
    }

    // Waits until count events have come; returns them all.
    std::vector<std::string> events(std::size_t count, std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock lock(mutex_);
        // The result of the wait is ignored on purpose: after a timeout the caller gets what has
        // come, and its comparison shows the difference. A test can also ask for one event too
        // many to prove silence, as StopWhileConnectingReportsNothingFurther does with 2 events
        // and 300 ms. The condition is checked before sleeping, so events that came earlier are
        // not missed.
        changed_.wait_for(lock, timeout, [&] { return events_.size() >= count; });
        return events_;
    }

    std::vector<std::string> events()
    {
        std::lock_guard lock(mutex_);
        return events_;
    }

    // Waits until count bytes have come; returns them all.
    Bytes data(std::size_t count, std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock lock(mutex_);
        // May return more than count bytes, or fewer after a timeout, so callers compare the whole
        // content.
        changed_.wait_for(lock, timeout, [&] { return data_.size() >= count; });
        return data_;
    }

    std::vector<std::size_t> chunkSizes()
    {
        std::lock_guard lock(mutex_);
        return chunkSizes_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
    Bytes data_;
    std::vector<std::size_t> chunkSizes_;
};

Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Test bytes in which a lost or moved block shows. i * 7 alone repeats every 256 bytes; i / 251
// shifts each repeat, so byte 0 is 0 while byte 256 is 1792 + 1, which is 1 in eight bits.
Bytes pattern(std::size_t size)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    }
    return bytes;
}

const std::string connectionClosed = "disconnected: " + Loc::loc("Connection closed");

TEST(TCPSource, ConnectsAndCarriesDataBothWays)
{
    LoopbackServer server;
    Recorder recorder;
    auto source = TCPSource::create("127.0.0.1", server.port());
    recorder.start(*source);
    // The system completes the handshake for a listening socket, so "connected" can come before
    // the server calls accept().
    EXPECT_EQ(recorder.events(2), (std::vector<std::string>{"connecting", "connected"}));
    Peer peer = server.accept();
    ASSERT_TRUE(peer.isOpen());

    source->send(bytesOf("W\r\n"));
    EXPECT_EQ(peer.readText(3), "W\r\n");
    ASSERT_TRUE(peer.write("  12.5 g\r\n"));
    EXPECT_EQ(recorder.data(10), bytesOf("  12.5 g\r\n"));

    source->stop();
    EXPECT_TRUE(peer.seesClose()) << "stop() closes the socket";
    source->stop(); // a second stop is harmless
    // A stop asked for by the test adds no "disconnected", unlike an ending that comes from the
    // peer.
    EXPECT_EQ(recorder.events(), (std::vector<std::string>{"connecting", "connected", "data"}));
}

TEST(TCPSource, LargeTransfersArriveWholeAndInOrder)
{
    LoopbackServer server;
    Recorder recorder;
    auto source = TCPSource::create("localhost", server.port());
    recorder.start(*source);
    Peer peer = server.accept();
    ASSERT_TRUE(peer.isOpen());

    // More than the socket takes at once, so the rest waits for writability; a later
    // small send must queue behind it.
    const auto big = pattern(8 << 20);
    source->send(big);
    source->send(bytesOf("tail"));
    // One expected run of 8388608 + 4 bytes: a tail that overtook the rest would break the
    // comparison.
    auto expected = big;
    expected.insert(expected.end(), {'t', 'a', 'i', 'l'});
    EXPECT_TRUE(peer.read(expected.size()) == expected);

    const auto incoming = pattern(100000);
    ASSERT_TRUE(peer.write(incoming));
    EXPECT_TRUE(recorder.data(incoming.size()) == incoming);
    // With at most 4096 bytes a chunk, the 100000 bytes need 25 deliveries or more. An empty chunk
    // must not be reported as data.
    for (const auto size : recorder.chunkSizes()) {
        EXPECT_LE(size, 4096u);
        EXPECT_GT(size, 0u);
    }
    source->stop();
}

// One way for the peer to end the connection. The name becomes part of the test's name, so it may
// hold only letters, digits and underscores; expectedReason is the full event text, with its
// "disconnected: " prefix.
struct PeerEnding {
    const char* name;
    std::function<void(Peer&)> end;
    std::string expectedReason;
};

// By name: the test's listing and CTest's name then stay the same from build to build.
void PrintTo(const PeerEnding& ending, std::ostream* out)
{
    *out << ending.name;
}

class TCPSourcePeerEnding : public testing::TestWithParam<PeerEnding> {};

TEST_P(TCPSourcePeerEnding, DeliversLastBytesThenReportsReasonThenPlainDisconnect)
{
    LoopbackServer server;
    Recorder recorder;
    auto source = TCPSource::create("127.0.0.1", server.port());
    recorder.start(*source);
    Peer peer = server.accept();
    ASSERT_TRUE(peer.isOpen());
    ASSERT_EQ(recorder.events(2).size(), 2u);

    ASSERT_TRUE(peer.write("last"));
    // The reset case must not throw the bytes away unread: wait for them first.
    ASSERT_EQ(recorder.data(4), bytesOf("last"));
    GetParam().end(peer);

    // The reason comes in an event of its own, and a plain "disconnected" without one follows as
    // the fifth and last.
    EXPECT_EQ(recorder.events(5), (std::vector<std::string>{"connecting", "connected", "data",
                                                            GetParam().expectedReason, "disconnected"}));
    source->stop();
}

INSTANTIATE_TEST_SUITE_P(
    Endings, TCPSourcePeerEnding,
    testing::Values(PeerEnding{"Close", [](Peer& peer) { peer.close(); }, connectionClosed},
                    PeerEnding{"Reset", [](Peer& peer) { peer.reset(); },
                               "disconnected: " + std::string(std::strerror(ECONNRESET))}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TCPSource, BytesAcceptedAndClosedTogetherArriveBeforeTheEnd)
{
    LoopbackServer server;
    Recorder recorder;
    auto source = TCPSource::create("127.0.0.1", server.port());
    recorder.start(*source);
    {
        Peer peer = server.accept();
        ASSERT_TRUE(peer.write("bye\r\n"));
    } // closed at once, with the bytes still on their way
    EXPECT_EQ(recorder.events(5),
              (std::vector<std::string>{"connecting", "connected", "data", connectionClosed, "disconnected"}));
    EXPECT_EQ(recorder.data(5), bytesOf("bye\r\n"));
    source->stop();
}

TEST(TCPSource, BytesSentWhileConnectingGoOutOnceConnected)
{
    LoopbackServer server;
    Recorder recorder;
    auto source = TCPSource::create("127.0.0.1", server.port());
    source->send(bytesOf("before start ")); // no connection yet: dropped
    recorder.start(*source);
    source->send(bytesOf("early "));
    EXPECT_EQ(recorder.events(2), (std::vector<std::string>{"connecting", "connected"}));
    source->send(bytesOf("late"));
    Peer peer = server.accept();
    ASSERT_TRUE(peer.isOpen());
    // "early " and "late" make exactly ten bytes. Had the text from before start() been kept,
    // "before sta" would be read here instead.
    EXPECT_EQ(peer.readText(10), "early late");
    source->stop();
}

TEST(TCPSource, FailuresReportTheReasonThenAPlainDisconnect)
{
    const std::string refused = "failed: " + std::string(std::strerror(ECONNREFUSED));
    Recorder recorder;
    auto source = TCPSource::create("127.0.0.1", test::refusedPort());
    recorder.start(*source);
    // No "connected" in between: a failed attempt goes straight from its reason to the plain
    // disconnect.
    EXPECT_EQ(recorder.events(3), (std::vector<std::string>{"connecting", refused, "disconnected"}));
    source->send(bytesOf("ignored")); // after a failure: nothing, and no crash
    source->stop();
}

TEST(TCPSource, AnUnknownNameFailsWithTheResolversReason)
{
    // Reserved names never resolve, with or without a network.
    Recorder recorder;
    auto source = TCPSource::create("qx-tavro-test.invalid", 4001);
    recorder.start(*source);
    const auto events = recorder.events(3);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0], "connecting");
    // The resolver's wording differs between systems, so only the prefix is compared, and the next
    // line checks that some text follows it.
    EXPECT_EQ(events[1].rfind("failed: ", 0), 0u) << events[1];
    EXPECT_GT(events[1].size(), std::string("failed: ").size());
    EXPECT_EQ(events[2], "disconnected");
    source->stop();
}

TEST(TCPSource, StopWhileConnectingReportsNothingFurther)
{
    // On Linux a backlog of 0 still holds one finished connection. The filler takes that place, so
    // the source's own attempt gets no answer and stays in the connecting state.
    LoopbackServer server(0);
    const Peer filler(server.connectClient()); // fills the backlog
    Recorder recorder;
    auto source = TCPSource::create("127.0.0.1", server.port());
    recorder.start(*source);
    source->send(bytesOf("never"));
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // The source reports nothing between "connecting" and the outcome, so the server side is
    // polled to know that the attempt is under way.
    while (server.connectingClients() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(server.connectingClients(), 1) << "the source never got to sending its SYN";

    source->stop();
    EXPECT_EQ(server.connectingClients(), 0) << "stop() closes the socket";
    // Nothing may follow; a late report would show up well within this time.
    EXPECT_EQ(recorder.events(2, 300ms), std::vector<std::string>{"connecting"});
}

TEST(TCPSource, ALookupThatEndsAfterStopIsIgnored)
{
    LoopbackServer server;
    std::promise<void> release;
    // Holds the lookup until the test releases it, then answers with the server's real address, so
    // a source that still used the answer would show up in accept(). The future is shared because
    // a plain one would make the lambda impossible to copy.
    auto resolver = [released = release.get_future().share()](const std::string&, std::uint16_t port) {
        released.wait();
        return lookUpTCPAddresses("127.0.0.1", port);
    };
    Recorder recorder;
    auto source = TCPSource::create("slow.example", server.port(), resolver);
    recorder.start(*source);
    EXPECT_EQ(recorder.events(1), std::vector<std::string>{"connecting"});
    // Must return while the lookup is still blocked: the release comes only afterwards, so a
    // stop() that waited for the lookup would hang here.
    source->stop();
    release.set_value();
    EXPECT_FALSE(server.accept(500ms).isOpen()) << "connected with a lookup that came after stop()";
    EXPECT_EQ(recorder.events(), std::vector<std::string>{"connecting"});
}

TEST(TCPSource, PortsOutsideTheTcpRangeFailWithoutConnecting)
{
    const std::string invalid = "failed: " + Loc::loc("Invalid port");
    // The values next to and beyond the range 1 to 65535. Merely cut to 16 bits, -1 would become
    // port 65535 and 70000 port 4464, both of which look valid.
    for (const std::int64_t port : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{65536}, std::int64_t{70000}}) {
        SCOPED_TRACE(port);
        Recorder recorder;
        auto source = TCPSource::create("127.0.0.1", port);
        recorder.start(*source);
        recorder.events(1);
        source->stop(); // waits for the queue: anything else would have been reported by now
        // The failure stands alone: no "connecting" before it and no plain "disconnected" after
        // it, unlike a refused connection.
        EXPECT_EQ(recorder.events(), std::vector<std::string>{invalid});
    }
}

TEST(TCPSource, DroppingAStartedSourceEndsItsConnection)
{
    LoopbackServer server;
    Recorder recorder;
    auto source = TCPSource::create("127.0.0.1", server.port());
    recorder.start(*source);
    Peer peer = server.accept();
    ASSERT_TRUE(peer.isOpen());
    // Waits for "connected", so that the drop meets an established connection and not an attempt.
    ASSERT_EQ(recorder.events(2).size(), 2u);
    // Gives up the test's reference without calling stop(). Anything that kept the source alive
    // from within would leave the socket open, and the peer would see no close.
    source.reset();
    EXPECT_TRUE(peer.seesClose());
}

} // namespace
} // namespace tavro
