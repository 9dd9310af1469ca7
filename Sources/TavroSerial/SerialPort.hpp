#pragma once

#include "TavroCore/SerialSettings.hpp"
#include "TavroPlatform/SerialQueue.hpp"
#include "TavroSerial/ByteSource.hpp"
#include "TavroSerial/TtyDescriptor.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tavro {

// The byte source of a device on a serial line (a terminal device such as
// /dev/ttyUSB0). It opens the line exclusively, in raw mode, with the profile's line
// settings, delivers whatever arrives, and writes commands whole or one byte at a time
// with a pause after each. All work and every report runs on its own queue, labelled
// "qx.tavro.serial.<path>". Create one per connection attempt.
//
// Reports: connecting, then connected or failed with a PortError description ("Opening
// <path>", "tcgetattr", "tcsetattr" or "Non-standard baud rate <rate>", then ": <system
// text> (errno <n>)"; or "<path> is in use as another program's terminal" for a line that
// is the controlling terminal of another session). Once connected, every readiness of the line gives at most one
// onData with everything readable then; end of file, a hang-up or a read error deliver
// the bytes read so far, close the line and report disconnected with "Peer closed" or
// the system's text. A failed write reports failed with "Write: <system text>" and
// leaves the line open.
class SerialPort final : public ByteSource, public std::enable_shared_from_this<SerialPort> {
    // The read watch holds the port weakly, so it only exists behind a shared_ptr.
    class Token {
        explicit Token() = default;
        friend SerialPort;
    };

public:
    // An opening failure: the message, ": ", the system's text for the error number,
    // " (errno ", the number, ")".
    struct PortError {
        std::string description;

        static PortError fromErrno(std::string_view message, int error);
        friend bool operator==(const PortError&, const PortError&) = default;
    };

    // Stores path and settings; opens nothing and reports nothing.
    static std::shared_ptr<SerialPort> create(std::string path, SerialSettings settings);
    SerialPort(Token, std::string path, SerialSettings settings);
    // Closes the line if it is still open, on the queue, so it is never watched closed.
    ~SerialPort() override;

    const std::string& path() const { return path_; }
    const SerialSettings& settings() const { return settings_; }

    // Stores the callbacks (replacing earlier ones) and opens the line; a line this port
    // still has open is closed first.
    void start(DataHandler onData, StateHandler onState) override;
    // Writes nothing while closed or when bytes is empty. With a pause of 0 ms or less the
    // buffer is written whole, with 200 retries of 1 ms for the whole buffer; otherwise
    // byte by byte, each byte with 200 retries of its own and the pause after it, and
    // each failing byte reports its own failed. A stop() drops what is not written yet.
    void send(Bytes bytes) override;
    // Closes the line and waits for the queue; reports nothing and keeps the callbacks.
    // Interrupts a send in progress first, so it never waits behind a slow send. Safe
    // twice. Never called from the port's own queue.
    void stop() override;

private:
    // All of these run on queue_.
    std::optional<PortError> openPort();
    void closePort();
    void readAvailable(short events);
    void write(const Bytes& bytes);
    void writeAll(const Bytes& bytes);
    void writeByteByByte(const Bytes& bytes);
    // One attempt to write count bytes from data; the number written, or nothing with the
    // error: EAGAIN when the line took nothing.
    std::optional<std::size_t> writeOnce(const std::uint8_t* data, std::size_t count, int& error);
    void reportWriteFailure(int error);
    void report(SourceState state);

    // Sleeps up to delay; false at once when stop() was asked for.
    bool pause(std::chrono::milliseconds delay);

    const std::string path_;
    const SerialSettings settings_;
    SerialQueue queue_;

    // Touched only on queue_.
    TtyDescriptor fd_;
    DataHandler onData_;
    StateHandler onState_;

    // Set by stop() before it waits for the queue, cleared by start(); checked by the
    // send loops between bytes and retries.
    std::atomic<bool> stopping_{false};
    std::mutex pauseMutex_;
    std::condition_variable pauseEnded_;
};

} // namespace tavro
