/*
 * Drives simulated instruments through a real pseudo-terminal and compares the bytes that come
 * out. Each Instrument starts a PTYSimulator and opens the slave path it returns, so commands
 * written to line pass through the simulator's framing, the model and the terminator before they
 * are read back. Reads ask for exactly as many bytes as expected, so a surplus reply shows up by
 * shifting a later read. The WeightState is shared with the simulator, which lets a test change
 * the weight or inspect the tare while it runs.
 */
#include "TavroSimKit/PTYSimulator.hpp"

#include "Support/PseudoTerminal.hpp"
#include "TavroCore/ToledoContinuous.hpp"
#include "TavroSimKit/ANDSim.hpp"
#include "TavroSimKit/KernSim.hpp"
#include "TavroSimKit/MTSICSSim.hpp"
#include "TavroSimKit/MitutoyoSim.hpp"
#include "TavroSimKit/PHSim.hpp"
#include "TavroSimKit/SartoriusSim.hpp"
#include "TavroSimKit/ToledoSim.hpp"
#include "TavroSimKit/UWaveSim.hpp"

#include <gtest/gtest.h>

#include <termios.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace tavro {
namespace {

using namespace std::chrono_literals;
using test::TerminalLine;

std::shared_ptr<WeightState> weightOf(double grams)
{
    // No noise and no settling time, so every reading of the same weight gives the same bytes.
    return std::make_shared<WeightState>(grams, 0, 0, 1e6);
}

// A started simulator and the application's end of its line.
struct Instrument {
    // Members are initialised in declaration order, not in the order written here: weight must
    // exist before create takes it, and sim before start supplies the path for line.
    Instrument(const SimModel& model, SimOptions options = {}, std::shared_ptr<WeightState> state = weightOf(8.09))
        : weight(std::move(state)), sim(PTYSimulator::create(model, weight, std::move(options))),
          line(sim->start())
    {
    }

    // The next bytes the instrument sends, as many as expected has.
    std::string next(std::string_view expected) const { return line.read(expected.size()); }

    std::shared_ptr<WeightState> weight;
    std::shared_ptr<PTYSimulator> sim;
    TerminalLine line;
};

TEST(PTYSimulatorTests, AnswersALineWithTheExactBytes)
{
    Instrument scale(MTSICSSim{});
    EXPECT_EQ(scale.sim->slavePath().rfind("/dev/pts/", 0), 0u) << scale.sim->slavePath();

    scale.line.write("SI\r\n");
    EXPECT_EQ(scale.next("S S       8.09 g\r\n"), "S S       8.09 g\r\n");

    // A command waits for its line end; CR alone ends it, and every reply line of a
    // command gets its own terminator. Extra replies would shift what follows.
    scale.line.write("SI");
    scale.line.write("\r");
    // The LF after this CR must not count as another, empty command.
    scale.line.write("C\r\n");
    const std::string expected = "S S       8.09 g\r\nC B\r\nC A\r\n";
    EXPECT_EQ(scale.next(expected), expected);
}

TEST(PTYSimulatorTests, EscapeCommandsAndLinesAfterThem)
{
    Instrument balance(ANDSim{});
    const std::string value = "ST,+00008.09  g\r\n";

    // The escape command is complete at P, without a line end. The CR LF behind it must produce
    // nothing, or the reply to SI would come too late.
    balance.line.write("\x1BP\r\nSI\r\n");
    EXPECT_EQ(balance.next(value + value), value + value);

    // A lone ESC waits for the next byte; an ESC inside a line is an ordinary byte.
    balance.line.write("\x1B");
    balance.line.write("P");
    // X has already begun a line, so ESC and P join it and the three characters together are one
    // unknown command, hence a single EC,E01.
    balance.line.write("X\x1BP\r");
    EXPECT_EQ(balance.next(value + "EC,E01\r\n"), value + "EC,E01\r\n");
}

TEST(PTYSimulatorTests, SartoriusZeroesOnEscapeTWithoutReply)
{
    Instrument balance(SartoriusSim(false));
    balance.line.write("\x1BP\r\n");
    EXPECT_EQ(balance.next("+     8.09 g  \r\n"), "+     8.09 g  \r\n");
    // Both commands arrive in one write and must be carried out in order: the first silently sets
    // the tare to 8.09, the second then prints 8.09 - 8.09.
    balance.line.write("\x1BT\x1BP");
    EXPECT_EQ(balance.next("+     0.00 g  \r\n"), "+     0.00 g  \r\n");
    EXPECT_EQ(balance.weight->tare(), 8.09);
}

TEST(PTYSimulatorTests, SingleCharacterCommands)
{
    Instrument kern(KernSim{});
    // w prints, s prints again (stable), t zeroes silently, W is no command.
    kern.line.write("wst\r\n");
    kern.line.write("Ww");
    const std::string expected = "        8.09 g  \r\n        8.09 g  \r\n        0.00 g  \r\n";
    EXPECT_EQ(kern.next(expected), expected);

    // The tare from t is still in force, so the value stays 0.00. The s is silent while unstable,
    // and only w prints, with its unit blank.
    kern.weight->setForcedUnstable(true);
    kern.line.write("sw");
    EXPECT_EQ(kern.next("        0.00    \r\n"), "        0.00    \r\n");

    Instrument gauge(MitutoyoSim{}, {.unit = "mm", .decimals = 3}, weightOf(25.418));
    // Any character triggers this gauge, but the CR LF after 1 must not: two replies are expected,
    // not four.
    gauge.line.write("1\r\n");
    gauge.line.write("2");
    EXPECT_EQ(gauge.next("01A+0025.418\r01A+0025.418\r"), "01A+0025.418\r01A+0025.418\r");
}

TEST(PTYSimulatorTests, ErrorRateOneAnswersOnlyTheErrorLineAndLeavesTheWeightAlone)
{
    struct Case {
        std::unique_ptr<SimModel> model;
        std::string command;
        std::string errorLine;
    };
    // The three cases cover a command ended by a line end, a single-character command, and a model
    // that otherwise answers no command. Z and t would set the tare if they reached the model,
    // which is what the tare check below relies on.
    std::vector<Case> cases;
    cases.push_back({std::make_unique<MTSICSSim>(), "Z\r\n", "ES\r\n"});
    cases.push_back({std::make_unique<KernSim>(), "t", "            Error\r\n"});
    cases.push_back({std::make_unique<UWaveSim>(), "P\r\n", "ST1 01 02 0999999073 99\r"});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model->id()));
        Instrument instrument(*c.model, {.errorRate = 1});
        instrument.line.write(c.command);
        instrument.line.write(c.command);
        EXPECT_EQ(instrument.next(c.errorLine + c.errorLine), c.errorLine + c.errorLine);
        // Printing on request is subject to the error rate too, not just replies to commands.
        instrument.sim->printNow();
        EXPECT_EQ(instrument.next(c.errorLine), c.errorLine);
        EXPECT_EQ(instrument.weight->tare(), 0);
    }
}

TEST(PTYSimulatorTests, PrintOnlyModelsInRespondModeAnswerNothing)
{
    Instrument gauge(UWaveSim{});
    gauge.line.write("P\r\nSI\r\n\x1BP\r\n1");
    // Only what printNow asks for arrives; an answer to the commands would shift it.
    gauge.sim->printNow();
    EXPECT_EQ(gauge.next("+00000008.09\r"), "+00000008.09\r");
    gauge.sim->printNow();
    EXPECT_EQ(gauge.next("+00000008.09\r"), "+00000008.09\r");
}

TEST(PTYSimulatorTests, PHReportCarriesTheDegreeByteAndEndsInCRLF)
{
    Instrument meter(PHSim{}, {}, weightOf(7.0123));
    meter.sim->printNow();
    // On the line the degree sign is the single byte B0, while the model's own text holds it as
    // two UTF-8 bytes. The literal is split after it because C is a hex digit and would be taken
    // into the escape.
    const std::string expected = "<pH>\r\nNormal\r\n24-Jul-05\r\n10:56 AM\r\nPROBE\r\n7.012 pH\r\n0.5 mV\r\n"
                                 "25.0 \xB0"
                                 "C ATC\r\n";
    EXPECT_EQ(meter.next(expected), expected);
}

TEST(PTYSimulatorTests, ContinuousScaleWritesBareEighteenByteFrames)
{
    Instrument scale(ToledoSim{}, {.mode = SimMode::continuous, .intervalMs = 10, .unit = "kg"});
    const auto frame = ToledoContinuous::encode(8.09, 2, true, false, true, 0);
    ASSERT_EQ(frame.size(), 18u);
    const std::string one(frame.begin(), frame.end());
    // Four frames are read without a gap, so a terminator after any of the first three would break
    // the comparison.
    EXPECT_EQ(scale.next(one + one + one + one), one + one + one + one);
}

TEST(PTYSimulatorTests, AutoprintKeepsItsPeriod)
{
    // The clock starts before the simulator does, so slow start-up can only lengthen the measured
    // times and never breaks the lower bounds.
    const auto started = std::chrono::steady_clock::now();
    Instrument gauge(UWaveSim{}, {.mode = SimMode::autoprint, .intervalMs = 100});
    const std::string line = "+00000008.09\r";
    ASSERT_EQ(gauge.next(line), line);
    const auto first = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(gauge.next(line + line + line), line + line + line);
    const auto fourth = std::chrono::steady_clock::now() - started;

    // 100 ms is raised to 200 ms: the first print after one period, then one per period.
    EXPECT_GE(first, 150ms);
    // The fourth print is due at about 4 x 200 = 800 ms. At the requested 100 ms it would come at
    // about 400 ms and fail here.
    EXPECT_GE(fourth, 700ms);
    EXPECT_LE(fourth, 3s);
}

TEST(PTYSimulatorTests, AnIntervalBeyondTheClockNeverPrintsButTheInstrumentStillAnswers)
{
    // The first interval is 10^19 when turned into nanoseconds, above the 9.2 x 10^18 a signed
    // 64-bit count can hold; the second is the largest value the option can take.
    for (const std::int64_t intervalMs : {std::int64_t(10'000'000'000'000), std::numeric_limits<std::int64_t>::max()}) {
        Instrument scale(MTSICSSim{}, {.mode = SimMode::continuous, .intervalMs = intervalMs});
        // A deadline that had wrapped round into the past would print at once, within this wait.
        EXPECT_EQ(scale.line.read(1, 300ms), "") << intervalMs;
        scale.line.write("SI\r\n");
        EXPECT_EQ(scale.next("S S       8.09 g\r\n"), "S S       8.09 g\r\n") << intervalMs;
    }
}

TEST(PTYSimulatorTests, HoldsTheSlaveRawAndOpenForTheDevice)
{
    auto sim = PTYSimulator::create(MTSICSSim{}, weightOf(8.09));
    const auto path = sim->start();
    EXPECT_EQ(sim->slavePath(), path);
    {
        TerminalLine line(path);
        termios attributes{};
        ASSERT_EQ(::tcgetattr(line.fd(), &attributes), 0);
        // With ECHO the terminal would send the instrument's own output back to it, and ICANON
        // would hold bytes back until a line was complete.
        EXPECT_EQ(attributes.c_lflag & (ECHO | ICANON | ISIG), 0u);
        // ICRNL would turn CR into LF, and IXON would take two control bytes out of the data as
        // flow control.
        EXPECT_EQ(attributes.c_iflag & (ICRNL | IXON), 0u);
        EXPECT_EQ(attributes.c_oflag & OPOST, 0u);
        // CSIZE covers several bits, so the field is compared with CS8 as a whole.
        EXPECT_EQ(attributes.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    }
    // The device closed its end; the instrument is still there when it comes back.
    TerminalLine again(path);
    again.write("SI\r\n");
    EXPECT_EQ(again.read(18), "S S       8.09 g\r\n");
}

TEST(PTYSimulatorTests, StopHangsUpAndIsHarmlessBeforeStartAndTwice)
{
    auto idle = PTYSimulator::create(MTSICSSim{}, weightOf(1));
    // Nothing has been opened yet, so stop has to cope with a simulator that never started.
    idle->stop();
    idle->stop();
    EXPECT_EQ(idle->slavePath(), "");

    Instrument scale(MTSICSSim{});
    scale.sim->stop();
    EXPECT_TRUE(scale.line.waitForHangUp());
    scale.sim->stop();
    // Queued after the stop: writes nothing and does not crash.
    scale.sim->printNow();
}

TEST(PTYSimulatorTests, StartAgainFails)
{
    Instrument scale(MTSICSSim{});
    EXPECT_THROW(scale.sim->start(), SimError);
    // The refused second start must leave the first one running, with its line still connected.
    scale.line.write("SI\r\n");
    EXPECT_EQ(scale.line.read(18), "S S       8.09 g\r\n");
}

} // namespace
} // namespace tavro
