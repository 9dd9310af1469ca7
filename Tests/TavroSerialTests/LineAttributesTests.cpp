/*
 * Checks how serial settings become a termios structure, without needing a serial device. The
 * first two tests are pure calls: a rate is looked up as a speed constant, and lineAttributes lays
 * settings over an existing termios. The last test opens a pseudo-terminal to check how such lines
 * are recognised, then merges two termios values in memory: the character format stays from the
 * line and the rest comes from the settings.
 */
#include "TavroSerial/LineAttributes.hpp"

#include "Support/PseudoTerminal.hpp"
#include "TavroPlatform/OwnedFd.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>

namespace tavro {
namespace {

TEST(LineAttributes, ElevenStandardRatesAndNothingElse)
{
    const std::pair<std::int64_t, speed_t> standard[] = {
        {300, B300},     {600, B600},     {1200, B1200},     {2400, B2400},     {4800, B4800},   {9600, B9600},
        {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400},
    };
    for (const auto& [rate, speed] : standard) {
        EXPECT_EQ(standardSpeed(rate), speed) << rate;
    }
    // Linux has B460800 and B921600 too, yet both rates must come back empty, so the lookup is
    // limited to the table above.
    for (const std::int64_t rate : {0, -9600, 110, 14400, 250000, 460800, 921600}) {
        EXPECT_EQ(standardSpeed(rate), std::nullopt) << rate;
    }
}

TEST(LineAttributes, FramingAndFlowControlFromTheSettings)
{
    struct Case {
        SerialSettings settings;
        tcflag_t size;
        bool parityOn;
        bool odd;
        bool twoStopBits;
        bool rtsCts;
        bool xonXoff;
        speed_t speed;
    };
    const Case cases[] = {
        {{}, CS8, false, false, false, false, false, B9600},
        {{.dataBits = 7, .parity = Parity::even}, CS7, true, false, false, false, false, B9600},
        {{.dataBits = 7, .parity = Parity::odd, .stopBits = 2}, CS7, true, true, true, false, false, B9600},
        // Only 7 and 8 exist: any other value is eight bits, any stop bits but 2 are one.
        {{.dataBits = 5, .stopBits = 0}, CS8, false, false, false, false, false, B9600},
        {{.dataBits = 6, .stopBits = 3}, CS8, false, false, false, false, false, B9600},
        {{.baudRate = 115200, .flowControl = FlowControl::rtsCts}, CS8, false, false, false, true, false, B115200},
        {{.baudRate = 300, .flowControl = FlowControl::xonXoff}, CS8, false, false, false, false, true, B300},
        // Non-standard rates start at 9600; the exact rate is set afterwards.
        {{.baudRate = 250000}, CS8, false, false, false, false, false, B9600},
        {{.baudRate = -1}, CS8, false, false, false, false, false, B9600},
    };
    // Everything the settings decide starts set, to show that it is cleared.
    termios current{};
    // CLOCAL and CREAD are left out here on purpose of the check below: lineAttributes has to add
    // them itself.
    current.c_cflag = CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL;
    current.c_iflag = IXON | IXOFF | IXANY | ICRNL;
    current.c_lflag = ICANON | ECHO | ISIG;
    current.c_cc[VMIN] = 0;
    current.c_cc[VTIME] = 5;

    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings.summary() + " " + std::to_string(c.settings.baudRate));
        const termios line = lineAttributes(current, c.settings);
        // CSIZE is a field of several bits, so its value is compared; a test for non-zero could
        // not tell CS7 from CS8.
        EXPECT_EQ(line.c_cflag & CSIZE, c.size);
        EXPECT_EQ((line.c_cflag & PARENB) != 0, c.parityOn);
        EXPECT_EQ((line.c_cflag & PARODD) != 0, c.odd);
        EXPECT_EQ((line.c_cflag & CSTOPB) != 0, c.twoStopBits);
        EXPECT_EQ((line.c_cflag & CRTSCTS) != 0, c.rtsCts);
        EXPECT_EQ((line.c_iflag & IXON) != 0, c.xonXoff);
        EXPECT_EQ((line.c_iflag & IXOFF) != 0, c.xonXoff);
        // IXANY and ICRNL have to go in each case, also with XON/XOFF on, where only IXON and
        // IXOFF remain.
        EXPECT_EQ(line.c_iflag & (IXANY | ICRNL), 0u);
        EXPECT_EQ(line.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
        EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG), 0u);
        // VMIN 1 with VTIME 0 makes a blocking read wait for at least one byte, with no timer.
        EXPECT_EQ(line.c_cc[VMIN], 1);
        EXPECT_EQ(line.c_cc[VTIME], 0);
        EXPECT_EQ(::cfgetispeed(&line), c.speed);
        EXPECT_EQ(::cfgetospeed(&line), c.speed);
    }
}

TEST(LineAttributes, PseudoTerminalKeepsItsCharacterFormatAndTakesTheRest)
{
    test::PseudoTerminal pty;
    EXPECT_TRUE(isPseudoTerminal(pty.observer()));
    // /dev/null opens like a device but is no terminal, and -1 is no descriptor; both must give
    // false.
    const OwnedFd null(::open("/dev/null", O_RDWR | O_CLOEXEC));
    EXPECT_FALSE(isPseudoTerminal(null.get()));
    EXPECT_FALSE(isPseudoTerminal(-1));

    termios line{};
    line.c_cflag = CS8 | CREAD;
    const SerialSettings settings{.baudRate = 1200, .dataBits = 7, .parity = Parity::odd, .stopBits = 2};
    const termios wanted = lineAttributes(line, settings);
    const termios kept = withCharacterFormatOf(line, wanted);
    EXPECT_EQ(kept.c_cflag & (CSIZE | PARENB | PARODD), static_cast<tcflag_t>(CS8));
    // The second stop bit must survive the merge: CSTOPB lies outside the three masked flags, so
    // it comes from wanted although line has it clear.
    EXPECT_EQ(kept.c_cflag & ~(CSIZE | PARENB | PARODD), wanted.c_cflag & ~(CSIZE | PARENB | PARODD));
    EXPECT_EQ(::cfgetospeed(&kept), static_cast<speed_t>(B1200));
}

} // namespace
} // namespace tavro
