// AutoDetect::listen: one capture on a serial port of its own.

#include "TavroEngine/AutoDetect.hpp"

#include "TavroSerial/SerialPort.hpp"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <variant>

namespace tavro::AutoDetect {

namespace {

// What the port's queue reports to the waiting detection thread. The port's callbacks
// hold it, so it outlives the capture for as long as the port might still call them.
struct CaptureState {
    std::mutex mutex;
    // The _any kind, so that a stop request wakes the wait.
    std::condition_variable_any changed;
    Bytes data;
    std::optional<std::chrono::steady_clock::time_point> connectedAt;
    bool ended = false;
};

} // namespace

Bytes listen(const std::string& path, const SerialSettings& serial, const std::optional<Bytes>& probe,
             std::chrono::milliseconds wait, std::stop_token stop)
{
    const auto state = std::make_shared<CaptureState>();
    const auto port = SerialPort::create(path, serial);
    port->start(
        [state](Bytes bytes) {
            std::lock_guard lock(state->mutex);
            state->data.insert(state->data.end(), bytes.begin(), bytes.end());
        },
        // Weakly, since the port keeps its callbacks for as long as it lives.
        [state, weakPort = std::weak_ptr<SerialPort>(port), probe](SourceState reported) {
            if (std::holds_alternative<SourceState::Connecting>(reported.value)) {
                return;
            }
            const bool connected = std::holds_alternative<SourceState::Connected>(reported.value);
            if (connected && probe) {
                if (const auto live = weakPort.lock()) {
                    live->send(*probe);
                }
            }
            {
                std::lock_guard lock(state->mutex);
                if (connected) {
                    state->connectedAt = std::chrono::steady_clock::now();
                } else {
                    state->ended = true;
                }
            }
            state->changed.notify_all();
        });

    {
        // The port reports connected or failed as soon as it has tried to open, so the
        // first wait is short; the wait proper counts from connected.
        std::unique_lock lock(state->mutex);
        state->changed.wait(lock, stop, [&] { return state->connectedAt || state->ended; });
        if (state->connectedAt) {
            state->changed.wait_until(lock, stop, *state->connectedAt + wait, [&] { return state->ended; });
        }
    }

    // Closes the line and waits for the port's queue: nothing is added afterwards.
    port->stop();
    std::lock_guard lock(state->mutex);
    return std::move(state->data);
}

} // namespace tavro::AutoDetect
