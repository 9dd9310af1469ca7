#include "TavroSerial/SerialPort.hpp"

#include "TavroCore/Loc.hpp"
#include "TavroPlatform/SystemError.hpp"
#include "TavroSerial/CustomBaudRate.hpp"
#include "TavroSerial/LineAttributes.hpp"
#include "TavroSerial/SerialDisconnect.hpp"
#include "TavroSerial/TerminalSession.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <utility>

namespace tavro {

namespace {

using namespace std::chrono_literals;

constexpr int retryBudget = 200;
constexpr std::size_t readChunk = 1024;
// The longest pause whose microseconds fit an unsigned 32-bit count; longer ones are cut.
constexpr std::chrono::milliseconds longestPause{4'294'967};

std::string decimal(std::int64_t number)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    return std::string(digits, end);
}

void setModemLine(int fd, int line, bool raised)
{
    // Many adapters and every pseudo-terminal lack modem lines: failures are ignored.
    ::ioctl(fd, raised ? TIOCMBIS : TIOCMBIC, &line);
}

} // namespace

SerialPort::PortError SerialPort::PortError::fromErrno(std::string_view message, int error)
{
    std::string description(message);
    description += ": ";
    description += systemErrorText(error);
    description += " (errno ";
    description += decimal(error);
    description += ")";
    return {std::move(description)};
}

std::shared_ptr<SerialPort> SerialPort::create(std::string path, SerialSettings settings)
{
    return std::make_shared<SerialPort>(Token{}, std::move(path), std::move(settings));
}

SerialPort::SerialPort(Token, std::string path, SerialSettings settings)
    : path_(std::move(path)), settings_(std::move(settings)), queue_("qx.tavro.serial." + path_)
{
}

SerialPort::~SerialPort()
{
    // No queued work holds the port any more, so this waits at most for a read handler
    // that found the port gone. On the queue itself, sync runs inline.
    queue_.sync([this] { closePort(); });
}

void SerialPort::start(DataHandler onData, StateHandler onState)
{
    stopping_ = false;
    queue_.async([self = shared_from_this(), onData = std::move(onData), onState = std::move(onState)]() mutable {
        self->onData_ = std::move(onData);
        self->onState_ = std::move(onState);
        self->closePort();
        self->report(SourceState::Connecting{});
        if (auto error = self->openPort()) {
            self->closePort();
            self->report(SourceState::Failed{std::move(error->description)});
            return;
        }
        self->report(SourceState::Connected{});
    });
}

void SerialPort::send(Bytes bytes)
{
    queue_.async([self = shared_from_this(), bytes = std::move(bytes)] { self->write(bytes); });
}

void SerialPort::stop()
{
    {
        std::lock_guard lock(pauseMutex_);
        stopping_ = true;
    }
    pauseEnded_.notify_all();
    queue_.sync([this] { closePort(); });
}

std::optional<SerialPort::PortError> SerialPort::openPort()
{
    OwnedFd opened(::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!opened.isOpen()) {
        const int error = errno;
        return PortError::fromErrno(Loc::loc("Opening {path}", {{"path", path_}}), error);
    }
    // A login prompt or a shell: commands would go into it and we would read what the user
    // types there. Refused before anything of the line is touched, flushing included.
    if (isOtherSessionsTerminal(opened.get())) {
        return PortError{Loc::loc("{path} is in use as another program's terminal", {{"path", path_}})};
    }
    fd_ = TtyDescriptor(std::move(opened));
    const int fd = fd_.get();
    ::ioctl(fd, TIOCEXCL);

    termios current{};
    if (::tcgetattr(fd, &current) != 0) {
        const int error = errno;
        return PortError::fromErrno("tcgetattr", error);
    }
    termios wanted = lineAttributes(current, settings_);
    if (isPseudoTerminal(fd)) {
        wanted = withCharacterFormatOf(current, wanted);
    }
    if (::tcsetattr(fd, TCSANOW, &wanted) != 0) {
        const int error = errno;
        return PortError::fromErrno("tcsetattr", error);
    }
    if (!standardSpeed(settings_.baudRate)) {
        if (const int error = setCustomBaudRate(fd, settings_.baudRate); error != 0) {
            return PortError::fromErrno("Non-standard baud rate " + decimal(settings_.baudRate), error);
        }
    }

    setModemLine(fd, TIOCM_DTR, settings_.dtr);
    // With hardware flow control Linux drives RTS itself (raised at open, dropped only to
    // throttle); lowering it by hand could leave it low and the device would never send.
    if (settings_.flowControl != FlowControl::rtsCts) {
        setModemLine(fd, TIOCM_RTS, settings_.rts);
    }
    ::tcflush(fd, TCIOFLUSH);

    // Handlers run on the queue only after this work is done, so connected always comes
    // before the first data.
    queue_.watch(fd, [weak = weak_from_this()](short events) {
        if (const auto self = weak.lock()) {
            self->readAvailable(events);
        }
    });
    return std::nullopt;
}

void SerialPort::closePort()
{
    queue_.unwatch();
    fd_.close();
}

void SerialPort::readAvailable(short events)
{
    if (!fd_.isOpen()) {
        return;
    }
    Bytes collected;
    std::uint8_t buffer[readChunk];
    long result = 0;
    int error = 0;
    while (true) {
        result = ::read(fd_.get(), buffer, sizeof buffer);
        if (result <= 0) {
            error = result < 0 ? errno : 0;
            break;
        }
        collected.insert(collected.end(), buffer, buffer + result);
    }

    auto reason = serialDisconnectReason(events, !collected.empty(), result, error);
    if (!collected.empty() && onData_) {
        onData_(std::move(collected));
    }
    if (reason) {
        closePort();
        report(SourceState::Disconnected{std::move(reason)});
    }
}

void SerialPort::write(const Bytes& bytes)
{
    if (!fd_.isOpen() || bytes.empty()) {
        return;
    }
    if (settings_.interCharDelayMs <= 0) {
        writeAll(bytes);
    } else {
        writeByteByByte(bytes);
    }
}

void SerialPort::writeAll(const Bytes& bytes)
{
    std::size_t written = 0;
    // One budget for the whole buffer: progress does not renew it.
    int retries = 0;
    while (written < bytes.size() && fd_.isOpen() && !stopping_) {
        int error = 0;
        if (const auto count = writeOnce(bytes.data() + written, bytes.size() - written, error)) {
            written += *count;
        } else if ((error == EAGAIN || error == EINTR) && retries < retryBudget) {
            ++retries;
            if (!pause(1ms)) {
                return;
            }
        } else {
            reportWriteFailure(error);
            return;
        }
    }
}

void SerialPort::writeByteByByte(const Bytes& bytes)
{
    const auto delay = std::min(std::chrono::milliseconds(settings_.interCharDelayMs), longestPause);
    for (const std::uint8_t byte : bytes) {
        int retries = 0;
        while (fd_.isOpen() && !stopping_) {
            int error = 0;
            if (writeOnce(&byte, 1, error)) {
                break;
            }
            if ((error == EAGAIN || error == EINTR) && retries < retryBudget) {
                ++retries;
                if (!pause(1ms)) {
                    return;
                }
                continue;
            }
            // A failing byte does not end the send: each one reports its own failure.
            reportWriteFailure(error);
            break;
        }
        if (!pause(delay)) {
            return;
        }
    }
}

std::optional<std::size_t> SerialPort::writeOnce(const std::uint8_t* data, std::size_t count, int& error)
{
    const auto result = ::write(fd_.get(), data, count);
    if (result > 0) {
        return static_cast<std::size_t>(result);
    }
    // A write that takes nothing without saying why is treated as a full line.
    error = result < 0 ? errno : EAGAIN;
    return std::nullopt;
}

void SerialPort::reportWriteFailure(int error)
{
    report(SourceState::Failed{Loc::loc("Write: {err}", {{"err", systemErrorText(error)}})});
}

void SerialPort::report(SourceState state)
{
    if (onState_) {
        onState_(std::move(state));
    }
}

bool SerialPort::pause(std::chrono::milliseconds delay)
{
    std::unique_lock lock(pauseMutex_);
    return !pauseEnded_.wait_for(lock, delay, [this] { return stopping_.load(); });
}

} // namespace tavro
