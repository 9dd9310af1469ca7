#include "TavroPlatform/SystemError.hpp"
#include "TavroSerial/SerialPort.hpp"

#include "ContainerSession.hpp"
#include "ExactLineSpeed.hpp"
#include "Support/PseudoTerminal.hpp"
#include "SourceStateText.hpp"
#include "TavroCore/Loc.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tavro {
namespace {

using namespace std::chrono_literals;
using test::ContainerSession;
using test::PseudoTerminal;
using test::describe;

constexpr auto patience = 5s;

Bytes bytesOf(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

// Collects what a port reports, from its queue, for the test thread to wait on. Runs of
// received chunks show as one "data" event, since the line may split them.
class Recorder {
public:
    void start(SerialPort& port)
    {
        port.start(
            [this](Bytes bytes) {
                std::lock_guard lock(mutex_);
                data_.append(bytes.begin(), bytes.end());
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

    bool waitForEvents(std::size_t count)
    {
        return waitUntil([&] { return events_.size() >= count; });
    }

    bool waitForData(std::size_t count)
    {
        return waitUntil([&] { return data_.size() >= count; });
    }

    std::vector<std::string> events() const
    {
        std::lock_guard lock(mutex_);
        return events_;
    }

    std::string data() const
    {
        std::lock_guard lock(mutex_);
        return data_;
    }

private:
    bool waitUntil(const std::function<bool()>& done)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, patience, done);
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
    std::string data_;
};

int exclusiveFlag(int fd)
{
    int exclusive = -1;
    ::ioctl(fd, TIOCGEXCL, &exclusive);
    return exclusive;
}

// For what happens on another thread without a report to wait for.
bool eventually(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

std::string writeFailure(int error)
{
    return "failed: " + Loc::loc("Write: {err}", {{"err", systemErrorText(error)}});
}

TEST(SerialPort, OpeningFailuresReportConnectingThenFailedWithTheSystemReason)
{
    PseudoTerminal pty;
    struct Case {
        std::string path;
        std::int64_t baudRate;
        std::string reason;
    };
    const std::string missing = "/nonexistent/ttyUSB-qx";
    const Case cases[] = {
        {missing, 9600, Loc::loc("Opening {path}", {{"path", missing}}) + ": No such file or directory (errno 2)"},
        {"/dev/null", 9600, "tcgetattr: Inappropriate ioctl for device (errno 25)"},
        // Rates the kernel cannot take as exact speeds.
        {pty.path(), -1, "Non-standard baud rate -1: Invalid argument (errno 22)"},
        {pty.path(), 0, "Non-standard baud rate 0: Invalid argument (errno 22)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " at " + std::to_string(c.baudRate));
        const auto port = SerialPort::create(c.path, {.baudRate = c.baudRate});
        Recorder recorder;
        recorder.start(*port);
        ASSERT_TRUE(recorder.waitForEvents(2));
        port->stop();
        EXPECT_EQ(recorder.events(), (std::vector<std::string>{"connecting", "failed: " + c.reason}));
        // A failed opening leaves nothing open and nothing exclusive.
        EXPECT_EQ(exclusiveFlag(pty.observer()), 0);
    }
}

// A process in a session of its own with the line as its controlling terminal, as a login
// prompt or a shell has it; gone with the object.
class SessionOnLine {
public:
    explicit SessionOnLine(const std::string& path)
    {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) {
            return;
        }
        const char* name = path.c_str();
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only async-signal-safe calls in the child of a threaded process. The name
            // looks like more fields of /proc/<pid>/stat, as a name may.
            ::prctl(PR_SET_NAME, "sh) S 1 1 1 0");
            const bool controlling = ::setsid() > 0 && ::open(name, O_RDWR) >= 0;
            const char answer = controlling ? '1' : '0';
            [[maybe_unused]] const auto written = ::write(ready[1], &answer, 1);
            ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char answer = '0';
        controlling_ = pid_ > 0 && ::read(ready[0], &answer, 1) == 1 && answer == '1';
        ::close(ready[0]);
    }
    ~SessionOnLine()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    SessionOnLine(const SessionOnLine&) = delete;
    SessionOnLine& operator=(const SessionOnLine&) = delete;

    bool controlling() const { return controlling_; }

private:
    pid_t pid_ = -1;
    bool controlling_ = false;
};

TEST(SerialPort, LineThatIsAnotherSessionsTerminalIsRefusedUntilThatSessionEnds)
{
    PseudoTerminal pty;
    termios before{};
    ASSERT_EQ(::tcgetattr(pty.observer(), &before), 0);
    std::optional<SessionOnLine> shell(std::in_place, pty.path());
    ASSERT_TRUE(shell->controlling());

    const auto refused = SerialPort::create(pty.path(), {});
    Recorder recorder;
    recorder.start(*refused);
    ASSERT_TRUE(recorder.waitForEvents(2));
    refused->stop();
    const std::string reason = Loc::loc("{path} is in use as another program's terminal", {{"path", pty.path()}});
    EXPECT_EQ(recorder.events(), (std::vector<std::string>{"connecting", "failed: " + reason}));
    // The other program's terminal is left as it was: not raw, nothing taken exclusively.
    termios after{};
    ASSERT_EQ(::tcgetattr(pty.observer(), &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(exclusiveFlag(pty.observer()), 0);

    shell.reset();
    const auto port = SerialPort::create(pty.path(), {});
    Recorder next;
    next.start(*port);
    ASSERT_TRUE(next.waitForEvents(2));
    EXPECT_EQ(next.events(), (std::vector<std::string>{"connecting", "connected"}));
    port->stop();
}

// A container's pseudo-terminals are numbered in a devpts of their own, so one of them
// may carry the number of our line without being it. A shell that entered a container
// from our line, on the other hand, still has our line, though it no longer sees it.
TEST(SerialPort, ContainersSessionHoldsTheLineOnlyWhenItsTerminalIsThisLine)
{
    struct Case {
        ContainerSession::Terminal terminal;
        bool refused;
    };
    const Case cases[] = {
        {ContainerSession::Terminal::containersWithTheSameNumber, false},
        {ContainerSession::Terminal::given, true},
    };
    for (const auto& c : cases) {
        PseudoTerminal pty;
        SCOPED_TRACE(c.refused ? "our line" : "the container's line with the same number");
        const ContainerSession container(pty.path(), c.terminal);
        if (container.unsupported()) {
            GTEST_SKIP() << "needs a mount namespace with a devpts of its own: " << container.failure();
        }
        ASSERT_EQ(container.failure(), "");

        const auto port = SerialPort::create(pty.path(), {});
        Recorder recorder;
        recorder.start(*port);
        ASSERT_TRUE(recorder.waitForEvents(2));
        port->stop();
        const std::string outcome = c.refused
            ? "failed: " + Loc::loc("{path} is in use as another program's terminal", {{"path", pty.path()}})
            : "connected";
        EXPECT_EQ(recorder.events(), (std::vector<std::string>{"connecting", outcome}));
    }
}

// The pseudo-terminal driver always keeps eight data bits without parity, so data bits
// and parity are checked on the attributes themselves (LineAttributesTests).
TEST(SerialPort, LineSettingsReachTheLine)
{
    struct Case {
        SerialSettings settings;
        bool twoStopBits;
        bool rtsCts;
        bool xonXoff;
        std::uint32_t speed;
    };
    const Case cases[] = {
        {{}, false, false, false, 9600},
        {{.baudRate = 115200, .dataBits = 5, .stopBits = 2, .flowControl = FlowControl::rtsCts}, true, true, false, 115200},
        {{.baudRate = 300, .stopBits = 3, .flowControl = FlowControl::xonXoff}, false, false, true, 300},
        {{.baudRate = 250000, .parity = Parity::even, .stopBits = 2}, true, false, false, 250000},
        {{.baudRate = 31250, .flowControl = FlowControl::xonXoff}, false, false, true, 31250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings.summary());
        PseudoTerminal pty;
        // Leftovers that the port must clear.
        termios dirty{};
        ASSERT_EQ(::tcgetattr(pty.observer(), &dirty), 0);
        dirty.c_iflag |= IXANY | IXON;
        dirty.c_cflag |= CSTOPB | CRTSCTS;
        ASSERT_EQ(::tcsetattr(pty.observer(), TCSANOW, &dirty), 0);

        const auto port = SerialPort::create(pty.path(), c.settings);
        Recorder recorder;
        recorder.start(*port);
        ASSERT_TRUE(recorder.waitForEvents(2));
        ASSERT_EQ(recorder.events(), (std::vector<std::string>{"connecting", "connected"}));

        termios line{};
        ASSERT_EQ(::tcgetattr(pty.observer(), &line), 0);
        EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ((line.c_cflag & CSTOPB) != 0, c.twoStopBits);
        EXPECT_EQ((line.c_cflag & CRTSCTS) != 0, c.rtsCts);
        EXPECT_EQ((line.c_iflag & IXON) != 0, c.xonXoff);
        EXPECT_EQ((line.c_iflag & IXOFF) != 0, c.xonXoff);
        EXPECT_EQ(line.c_iflag & IXANY, 0u);
        EXPECT_EQ(line.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
        EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(line.c_cc[VMIN], 1);
        EXPECT_EQ(line.c_cc[VTIME], 0);
        EXPECT_EQ(test::exactLineSpeed(pty.observer()), c.speed);
        EXPECT_EQ(exclusiveFlag(pty.observer()), 1);
        port->stop();
    }
}

// A simulated instrument at seven bits or with parity: every opening, the first of a fresh
// line and each one after it, must connect at the speed asked for.
TEST(SerialPort, PseudoTerminalOpensAtAnySettingsAgainAndAgain)
{
    const SerialSettings settings[] = {
        {.baudRate = 1200, .dataBits = 7, .parity = Parity::odd},
        {.baudRate = 2400, .dataBits = 7, .parity = Parity::even},
        {.baudRate = 19200, .parity = Parity::even, .stopBits = 2},
    };
    PseudoTerminal pty;
    for (const auto& serial : settings) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(serial.summary() + " round " + std::to_string(round));
            const auto port = SerialPort::create(pty.path(), serial);
            Recorder recorder;
            recorder.start(*port);
            ASSERT_TRUE(recorder.waitForEvents(2));
            EXPECT_EQ(recorder.events(), (std::vector<std::string>{"connecting", "connected"}));
            EXPECT_EQ(test::exactLineSpeed(pty.observer()), static_cast<std::uint32_t>(serial.baudRate));
            port->stop();
        }
    }
}

TEST(SerialPort, DataTravelsBothWaysWholeAndByteByByte)
{
    for (const std::int64_t pause : {0, 2}) {
        SCOPED_TRACE("pause " + std::to_string(pause));
        PseudoTerminal pty;
        const auto port = SerialPort::create(pty.path(), {.interCharDelayMs = pause});
        Recorder recorder;
        recorder.start(*port);
        ASSERT_TRUE(recorder.waitForEvents(2));

        const std::string reading = "ST,GS,+0012.50 g\r\n";
        pty.write(reading);
        ASSERT_TRUE(recorder.waitForData(reading.size()));
        EXPECT_EQ(recorder.data(), reading);
        EXPECT_EQ(recorder.events(), (std::vector<std::string>{"connecting", "connected", "data"}));

        // Long enough for several reads and, whole, for partial writes.
        std::string command(pause > 0 ? 40 : 3000, '\0');
        for (std::size_t i = 0; i < command.size(); ++i) {
            command[i] = static_cast<char>('A' + i % 26);
        }
        port->send(bytesOf(command));
        EXPECT_EQ(pty.read(command.size(), patience), command);

        port->stop();
        EXPECT_EQ(recorder.events().size(), 3u);
    }
}

TEST(SerialPort, PeerCloseDeliversTheBytesFirstThenReportsPeerClosed)
{
    PseudoTerminal pty;
    const auto port = SerialPort::create(pty.path(), {});
    Recorder recorder;
    recorder.start(*port);
    ASSERT_TRUE(recorder.waitForEvents(2));

    // A hang-up discards what the line has not read yet, so the bytes are awaited first.
    pty.write("12.5 g\r\n");
    ASSERT_TRUE(recorder.waitForData(8));
    pty.closeMaster();
    ASSERT_TRUE(recorder.waitForEvents(4));
    EXPECT_EQ(recorder.events(), (std::vector<std::string>{"connecting", "connected", "data",
                                                           "disconnected: " + Loc::loc("Peer closed")}));

    // Already closed: nothing to do and nothing to report.
    port->stop();
    port->stop();
    EXPECT_EQ(recorder.events().size(), 4u);
}

TEST(SerialPort, StopReportsNothingIsSafeTwiceAndFreesTheLineForTheNextPort)
{
    PseudoTerminal pty;
    {
        const auto port = SerialPort::create(pty.path(), {});
        Recorder recorder;
        recorder.start(*port);
        ASSERT_TRUE(recorder.waitForEvents(2));
        EXPECT_EQ(exclusiveFlag(pty.observer()), 1);
        port->stop();
        port->stop();
        EXPECT_EQ(recorder.events(), (std::vector<std::string>{"connecting", "connected"}));
        EXPECT_EQ(exclusiveFlag(pty.observer()), 0);
    }

    // A port dropped while open frees the line just the same, once its queue lets go.
    Recorder dropped;
    {
        const auto port = SerialPort::create(pty.path(), {});
        dropped.start(*port);
        ASSERT_TRUE(dropped.waitForEvents(2));
        EXPECT_EQ(dropped.events(), (std::vector<std::string>{"connecting", "connected"}));
    }
    EXPECT_TRUE(eventually([&] { return exclusiveFlag(pty.observer()) == 0; }));

    const auto port = SerialPort::create(pty.path(), {});
    Recorder recorder;
    recorder.start(*port);
    ASSERT_TRUE(recorder.waitForEvents(2));
    EXPECT_EQ(recorder.events(), (std::vector<std::string>{"connecting", "connected"}));
    pty.write("x");
    ASSERT_TRUE(recorder.waitForData(1));
    port->stop();
}

TEST(SerialPort, SendWritesNothingBeforeStartAfterStopOrWhenEmpty)
{
    PseudoTerminal pty;
    const auto port = SerialPort::create(pty.path(), {});
    port->send(bytesOf("early"));
    Recorder recorder;
    recorder.start(*port);
    ASSERT_TRUE(recorder.waitForEvents(2));
    port->send({});
    port->send(bytesOf("!"));
    // Sends run in order, so once the marker is there the earlier ones are done.
    EXPECT_EQ(pty.read(1, patience), "!");
    EXPECT_EQ(pty.readPending(), "");

    port->stop();
    port->send(bytesOf("late"));
    port->stop(); // waits for the send
    EXPECT_EQ(pty.readPending(), "");
    EXPECT_EQ(recorder.events(), (std::vector<std::string>{"connecting", "connected"}));
}

// A line that takes nothing: whole, the buffer gives one failure after its 200 retries;
// byte by byte, every byte gives its own. Nothing of it is written later.
TEST(SerialPort, WritesToAStalledLineFailAndDropTheBytes)
{
    struct Case {
        std::int64_t pause;
        std::size_t failures;
    };
    for (const auto& c : {Case{0, 1}, Case{1, 3}}) {
        SCOPED_TRACE("pause " + std::to_string(c.pause));
        PseudoTerminal pty;
        const auto port = SerialPort::create(pty.path(), {.interCharDelayMs = c.pause});
        Recorder recorder;
        recorder.start(*port);
        ASSERT_TRUE(recorder.waitForEvents(2));

        ASSERT_EQ(::tcflow(pty.observer(), TCOOFF), 0);
        const auto started = std::chrono::steady_clock::now();
        port->send(bytesOf("abc"));
        ASSERT_TRUE(recorder.waitForEvents(2 + c.failures));
        EXPECT_GE(std::chrono::steady_clock::now() - started, 200ms * c.failures);

        ASSERT_EQ(::tcflow(pty.observer(), TCOON), 0);
        port->send(bytesOf("!"));
        EXPECT_EQ(pty.read(1, patience), "!");
        EXPECT_EQ(pty.readPending(), "");

        std::vector<std::string> expected{"connecting", "connected"};
        expected.insert(expected.end(), c.failures, writeFailure(EAGAIN));
        EXPECT_EQ(recorder.events(), expected);
        port->stop();
    }
}

// Sent whole, these bytes would take 10 s, or 30 s on a stalled line.
TEST(SerialPort, StopDuringALongByteByByteSendReturnsPromptly)
{
    for (const bool stalled : {false, true}) {
        SCOPED_TRACE(stalled ? "stalled" : "flowing");
        PseudoTerminal pty;
        const auto port = SerialPort::create(pty.path(), {.interCharDelayMs = 100});
        Recorder recorder;
        recorder.start(*port);
        ASSERT_TRUE(recorder.waitForEvents(2));
        if (stalled) {
            ASSERT_EQ(::tcflow(pty.observer(), TCOOFF), 0);
        }

        port->send(Bytes(100, 'w'));
        // The send is under way.
        if (stalled) {
            ASSERT_TRUE(recorder.waitForEvents(3));
        } else {
            ASSERT_EQ(pty.read(1, patience), "w");
        }

        const auto started = std::chrono::steady_clock::now();
        port->stop();
        EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);

        const auto reported = recorder.events();
        EXPECT_LT(pty.readPending().size(), 99u);
        for (std::size_t i = 2; i < reported.size(); ++i) {
            EXPECT_EQ(reported[i], writeFailure(EAGAIN));
        }
        // Nothing comes after stop() has returned.
        port->send(bytesOf("late"));
        port->stop();
        EXPECT_EQ(recorder.events(), reported);
    }
}

} // namespace
} // namespace tavro
