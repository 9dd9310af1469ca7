/*
 * Runs a real serial port against a simulated instrument over a pseudo-terminal, from connection
 * through two weighings to the simulator's stop. The port's callbacks append to PortReports under
 * a mutex, and the test thread blocks on its condition variable until the collected data or states
 * satisfy a predicate. Each step waits for the previous one to show up, so the order of events
 * does not depend on timing.
 */
#include "TavroSerial/SerialPort.hpp"
#include "TavroSimKit/MTSICSSim.hpp"
#include "TavroSimKit/PTYSimulator.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tavro {
namespace {

using namespace std::chrono_literals;

constexpr auto patience = 5s;

// What a serial port reports, collected from its queue for the test thread to wait on.
class PortReports {
public:
    void start(SerialPort& port)
    {
        port.start(
            [this](Bytes bytes) {
                std::lock_guard lock(mutex_);
                data_.append(bytes.begin(), bytes.end());
                changed_.notify_all();
            },
            [this](SourceState state) {
                std::lock_guard lock(mutex_);
                states_.push_back(std::move(state));
                changed_.notify_all();
            });
    }

    // Returns false if the predicate still fails after the timeout. It is checked before the first
    // wait, so earlier reports count. It runs with the mutex held and must not call data() or
    // states(), which would lock it again.
    bool waitFor(const std::function<bool(const std::string&, const std::vector<SourceState>&)>& done)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, patience, [&] { return done(data_, states_); });
    }

    std::string data()
    {
        std::lock_guard lock(mutex_);
        return data_;
    }

    std::vector<SourceState> states()
    {
        std::lock_guard lock(mutex_);
        return states_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string data_;
    std::vector<SourceState> states_;
};

TEST(SimulatorSerialPortTests, PortTalksToTheSimulatorAndSeesItStop)
{
    const auto weight = std::make_shared<WeightState>(8.09, 0, 0, 1e6);
    auto sim = PTYSimulator::create(MTSICSSim{}, weight);
    auto port = SerialPort::create(sim->start(), SerialSettings{});
    PortReports reports;
    reports.start(*port);
    ASSERT_TRUE(reports.waitFor(
        [](auto&, auto& states) { return !states.empty() && states.back() == SourceState::Connected{}; }));

    port->send(Bytes{'S', 'I', '\r', '\n'});
    // One reply is 16 characters plus CR LF, 18 bytes. Having it complete before the weight
    // changes keeps 8.09 in the first reply; two replies make 36.
    ASSERT_TRUE(reports.waitFor([](auto& data, auto&) { return data.size() >= 18; }));
    weight->set(-12.5);
    port->send(Bytes{'S', 'I', '\r', '\n'});
    ASSERT_TRUE(reports.waitFor([](auto& data, auto&) { return data.size() >= 36; }));
    EXPECT_EQ(reports.data(), "S S       8.09 g\r\nS S     -12.50 g\r\n");

    sim->stop();
    ASSERT_TRUE(reports.waitFor([](auto&, auto& states) {
        return std::holds_alternative<SourceState::Disconnected>(states.back().value);
    }));
    // states() returns a temporary copy, so the state is copied out rather than bound by
    // reference.
    const auto last = std::get<SourceState::Disconnected>(reports.states().back().value);
    ASSERT_TRUE(last.reason.has_value());
    EXPECT_FALSE(last.reason->empty());
    port->stop();
}

} // namespace
} // namespace tavro
