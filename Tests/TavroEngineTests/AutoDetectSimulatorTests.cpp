/*
 * Drives the detection end to end over pseudo-terminals, with simulated instruments at the other
 * end of the line. A test starts a simulator, hands the path it returns and a few chosen templates
 * to the detection, and checks the hits by id and sample. Where quickListen is passed in, it
 * forwards to the real capture and shortens only passive listening. The later tests turn to ports
 * that are silent, missing or taken away and to stopping, where time limits show that a capture
 * ended early.
 */
#include "TavroEngine/AutoDetect.hpp"

#include "Support/PseudoTerminal.hpp"
#include "TavroCore/TemplateLibrary.hpp"
#include "TavroSimKit/GenericSim.hpp"
#include "TavroSimKit/MTSICSSim.hpp"
#include "TavroSimKit/PTYSimulator.hpp"
#include "TavroSimKit/SartoriusSim.hpp"
#include "TavroSimKit/ToledoSim.hpp"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

namespace tavro {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The delivered templates with these ids, in the library's order.
std::vector<DeviceTemplate> delivered(const std::vector<std::string>& ids)
{
    std::vector<DeviceTemplate> chosen;
    for (auto& deviceTemplate : TemplateLibrary::builtIn()) {
        if (std::find(ids.begin(), ids.end(), deviceTemplate.id.str()) != ids.end()) {
            chosen.push_back(std::move(deviceTemplate));
        }
    }
    // An unknown id leaves the result shorter than the request. The check is not fatal, so the
    // calling test goes on with the templates that were found.
    EXPECT_EQ(chosen.size(), ids.size()) << "the build copies the templates beside the tests";
    return chosen;
}

// Real captures, with listening cut short so that these tests stay quick; probes keep
// their wait.
Bytes quickListen(const std::string& path, const SerialSettings& serial, const std::optional<Bytes>& probe,
                  std::chrono::milliseconds wait, std::stop_token stop)
{
    return AutoDetect::listen(path, serial, probe, probe ? wait : 600ms, stop);
}

std::shared_ptr<PTYSimulator> simulator(const SimModel& model, SimOptions options = {})
{
    // 8.09 is the weight that the expected samples show. Each call makes its own WeightState, so
    // no weight carries over between tests.
    return PTYSimulator::create(model, std::make_shared<WeightState>(8.09, 0, 0, 1e6), options);
}

TEST(AutoDetectSimulator, BalanceThatAnswersItsProbeIsFoundAsExactlyItsTemplate)
{
    const auto sim = simulator(MTSICSSim{});
    const auto path = sim->start();
    std::vector<std::string> texts;
    const auto hits =
        AutoDetect::run(path, delivered({"generic-number", "mettler-mtsics", "mitutoyo-uwave"}), false,
                        [&](const std::string& text) { texts.push_back(text); }, quickListen);

    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].id(), "mettler-mtsics9600 8N1");
    EXPECT_EQ(hits[0].sample, "S S       8.09 g");
    EXPECT_EQ(texts.size(), 3u) << "two probes and one shared listening capture";
}

// Both templates probe at 1200 7O1, so the second capture opens the line again at settings
// a pseudo-terminal does not keep.
TEST(AutoDetectSimulator, SevenBitBalanceIsFoundAfterAnotherCaptureAtTheSameSettings)
{
    const auto sim = simulator(SartoriusSim(true));
    const auto path = sim->start();
    const auto hits = AutoDetect::run(path, delivered({"sartorius-sbi16", "sartorius-sbi22"}), false, {}, quickListen);

    // The other template talks to the same balance at the same settings, so a single hit also
    // means that it did not recognise the reply.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].id(), "sartorius-sbi221200 7O1");
}

TEST(AutoDetectSimulator, InstrumentThatOnlyPrintsIsFoundByListening)
{
    // At one frame every 100 ms, the 600 ms of quickListen leave room for several frames.
    const auto sim = simulator(ToledoSim{}, SimOptions{.mode = SimMode::continuous, .intervalMs = 100});
    const auto path = sim->start();
    const auto hits =
        AutoDetect::run(path, delivered({"mettler-mtsics", "mettler-toledo-continuous"}), false, {}, quickListen);

    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].id(), "mettler-toledo-continuous9600 8N1");
    EXPECT_FALSE(hits[0].sample.empty());
}

TEST(AutoDetectSimulator, SilentPortGivesNoHit)
{
    // A line that is there but never answers: the probe goes unanswered and the
    // listening capture stays empty.
    test::PseudoTerminal line;
    const auto hits = AutoDetect::run(line.path(), delivered({"mettler-mtsics", "generic-barcode"}), false, {},
                                      quickListen);
    EXPECT_TRUE(hits.empty());
    // No hits would also result if the port had not been opened, so the bytes that reached the
    // line are checked too.
    EXPECT_NE(line.readPending().find("SI\r\n"), std::string::npos) << "the probe was sent";
}

TEST(AutoDetectSimulator, MissingPortEndsEveryCaptureAtOnce)
{
    std::size_t texts = 0;
    const auto started = Clock::now();
    // No capture is passed here, so the real one runs, with its full waits. All templates and all
    // speeds make the number of captures large enough for a wait on each to show in the elapsed
    // time.
    const auto hits = AutoDetect::run("/dev/tavro-no-such-port", TemplateLibrary::builtIn(), true,
                                      [&](const std::string&) { ++texts; });
    EXPECT_TRUE(hits.empty());
    EXPECT_GT(texts, 8u) << "the progress texts still appear";
    // Waiting out the captures would take over a minute.
    EXPECT_LT(Clock::now() - started, 15s);
}

TEST(AutoDetectSimulator, PortThatGoesAwayDuringTheWaitEndsTheCaptureWithWhatArrived)
{
    const auto sim = simulator(GenericSim{}, SimOptions{.mode = SimMode::autoprint, .intervalMs = 200});
    const auto path = sim->start();
    const auto started = Clock::now();
    // Runs on a second thread because listen blocks. Of the 30 s wait, only the vanishing port can
    // end it within the limits below.
    auto capture = std::async(std::launch::async, [&] { return AutoDetect::listen(path, SerialSettings{}, {}, 30s); });
    // Long enough for about three prints at 200 ms, so that a whole reading has arrived before the
    // port goes.
    std::this_thread::sleep_for(700ms);
    sim->stop();

    ASSERT_EQ(capture.wait_for(5s), std::future_status::ready);
    EXPECT_LT(Clock::now() - started, 10s);
    EXPECT_EQ(AutoDetect::matches(capture.get(), delivered({"generic-number"}).at(0)), "      8.09 g");
}

TEST(AutoDetectSimulator, StoppingTheDetectionEndsItsCaptureAtOnce)
{
    const auto sim = simulator(MTSICSSim{});
    const auto path = sim->start();
    // A second progress text would call set_value again, which throws; the stop has to come during
    // the first capture.
    std::promise<void> listening;
    bool finished = false;
    auto task = AutoDetect::start(
        path, delivered({"mitutoyo-uwave"}), true, [&](const std::string&) { listening.set_value(); },
        [&](std::vector<DetectionHit>) { finished = true; });
    listening.get_future().wait();
    // The progress text comes just before its capture, so this pause lets the capture get under
    // way.
    std::this_thread::sleep_for(200ms);

    const auto stopping = Clock::now();
    task.stop();
    // About 2.3 s of the capture are still left at this point, so a stop that waited for its end
    // would exceed the limit.
    EXPECT_LT(Clock::now() - stopping, 1s) << "not the rest of the 2.5 s capture";
    EXPECT_FALSE(finished);
}

} // namespace
} // namespace tavro
