/*
 * Checks the detection without a serial line, in three layers. First, captured bytes are matched
 * against one template, from a table of framings. Then the search runs on the calling thread
 * against FakePort, whose single log of progress texts and captures shows which settings were
 * tried, in which order, and which captures were shared. Last, the detection runs on its own
 * thread, where promises tell the test when a capture has begun or the result has arrived. Most
 * templates come from makeTemplate, and hits are compared through their ids.
 */
#include "TavroEngine/AutoDetect.hpp"

#include "TavroCore/Escapes.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavro {
namespace {

using namespace std::chrono_literals;

// --- matching ---

struct MatchCase {
    // Printed when the case fails, as the bytes alone would not tell what was being checked.
    const char* name;
    FramingRule framing;
    std::string bytes;
    // The text of the frame that matched, or nullopt when no frame gives a reading.
    std::optional<std::string> sample;
    // Anchored at both ends and starting with a number, so "4 g" gives value 4 and unit g, while
    // "hello" and a blank frame fail.
    const char* pattern = R"(^(?<value>-?\d+(?:\.\d+)?) ?(?<unit>[a-z]*)$)";
};

// Some inputs sit exactly on a boundary: 4093 filler bytes plus the three of "1 g" make 4096, and
// one filler more makes 4097. The fixed length of 3 cuts "abc1 g" into "abc" and "1 g". In the
// start-end case the literal is split before the 7, because a hex escape takes in every hex digit
// that follows it.
const MatchCase matchCases[] = {
    {"error, unrecognised and blank frames pass on to the first reading", FramingRule::Terminator{"\\r\\n"},
     "ERR 3\r\nhello\r\n\r\n4 g\r\n5 g\r\n", "4 g"},
    {"the bytes after the last terminator are one more frame", FramingRule::Terminator{"\\r\\n"}, "noise\r\n8 kg",
     "8 kg"},
    {"no frame parses", FramingRule::Terminator{"\\r\\n"}, "hello\r\nworld\r\n", std::nullopt},
    {"nothing captured", FramingRule::Terminator{"\\r\\n"}, "", std::nullopt},
    {"start-end frames leave out what lies outside the markers", FramingRule::StartEnd{"<STX>", "<ETX>"},
     "9 g\x02oops\x03\x02" "7 g\x03", "7 g"},
    {"fixed-length frames", FramingRule::FixedLength{3}, "abc1 g", "1 g"},
    {"an idle-gap capture is one frame, shown in visible form", FramingRule::IdleGap{50}, "7 g\r\n", "7 g<CR><LF>"},
    {"an idle-gap capture of 4096 bytes is still matched", FramingRule::IdleGap{50}, std::string(4093, 'x') + "1 g",
     std::string(4093, 'x') + "1 g", R"((?<value>\d) g$)"},
    {"an idle-gap capture over 4096 bytes is dropped by the framer", FramingRule::IdleGap{50},
     std::string(4094, 'x') + "1 g", std::nullopt, R"((?<value>\d) g$)"},
    {"a pattern that does not compile matches nothing", FramingRule::Terminator{"\\r\\n"}, "4 g\r\n", std::nullopt,
     "(?<value>"},
};

TEST(AutoDetectMatches, FirstFrameThatParsesAsAReading)
{
    for (const auto& test : matchCases) {
        DeviceTemplate deviceTemplate;
        deviceTemplate.framing = test.framing;
        deviceTemplate.parse.pattern = test.pattern;
        // Set for every case, so that "ERR 3" counts as an error report from the device and the
        // search has to move on to the next frame.
        deviceTemplate.parse.errorPattern = "^ERR";
        const Bytes bytes(test.bytes.begin(), test.bytes.end());
        EXPECT_EQ(AutoDetect::matches(bytes, deviceTemplate), test.sample) << test.name;
    }
}

TEST(AutoDetectHit, IdIsTheTemplateIdDirectlyFollowedByTheSummary)
{
    DetectionHit hit;
    // The serial settings stay at their defaults, whose summary is "9600 8N1". There is no
    // separator, which is why the ids expected elsewhere look run together.
    hit.template_.id = "generic-number";
    EXPECT_EQ(hit.id(), "generic-number9600 8N1");
}

// --- the passes, with a fake port ---

// Answers every capture from a table and records progress texts and captures in one log,
// so that their order shows.
struct FakePort {
    // The bytes for a capture at this speed; empty when the instrument stays silent.
    std::function<std::string(std::int64_t baud, bool probed)> answer = [](std::int64_t, bool) { return ""; };
    // Entries start with "progress" or "capture", so a test can pick out one kind.
    std::vector<std::string> log;
    std::vector<std::string> paths;

    // The returned function holds a pointer to this object, so the port must outlive the search.
    // It writes to the log without a lock and therefore suits run, which calls it on the test's
    // own thread. A probed capture is logged as "capture 9600 8N1 SI<CR><LF> 800": settings,
    // visible probe, wait in milliseconds.
    AutoDetect::Capture capture()
    {
        return [this](const std::string& path, const SerialSettings& serial, const std::optional<Bytes>& probe,
                      std::chrono::milliseconds wait, std::stop_token) {
            paths.push_back(path);
            std::string entry = "capture ";
            entry += serial.summary();
            // The summary does not mention flow control, so without this mark two captures that
            // differ only there would look the same in the log.
            if (serial.flowControl != FlowControl::none) {
                entry += " flow";
            }
            entry += " ";
            entry += probe ? Escapes::visible(*probe) : "passive";
            entry += " ";
            entry += std::to_string(wait.count());
            log.push_back(entry);
            // Logged before the answer is looked up, so silent captures appear in the log as well.
            // An empty answer becomes empty Bytes.
            const auto bytes = answer(serial.baudRate, probe.has_value());
            return Bytes(bytes.begin(), bytes.end());
        };
    }

    AutoDetect::Progress progress()
    {
        return [this](const std::string& text) { log.push_back("progress " + text); };
    }

    std::vector<DetectionHit> run(const std::vector<DeviceTemplate>& templates, bool tryOtherBauds)
    {
        // Returns when the whole search is over, so the log is complete as soon as the test has
        // the hits.
        return AutoDetect::run("/dev/ttyFAKE", templates, tryOtherBauds, progress(), capture());
    }
};

// Reads lines such as "12 g", unless told to recognise nothing.
DeviceTemplate makeTemplate(std::string id, std::int64_t baud, std::optional<std::string> probe,
                            bool recognises = true)
{
    DeviceTemplate deviceTemplate;
    deviceTemplate.id = id;
    // Progress texts for a probing template show this name, as in "Scale a, 9600 8N1".
    deviceTemplate.name = "Scale " + id;
    deviceTemplate.serial.baudRate = baud;
    // The second pattern lets a template take part in the search and cause captures without
    // becoming a hit on the "12 g" answers.
    deviceTemplate.parse.pattern = recognises ? R"(^(?<value>\d+) g$)" : "^never$";
    // Without a probe the template is passive: it is matched against what the instrument sends
    // unasked.
    if (probe) {
        deviceTemplate.probe = Text(*probe);
    }
    return deviceTemplate;
}

std::vector<std::string> idsOf(const std::vector<DetectionHit>& hits)
{
    // Keeps the order of the hits, so comparisons check the order as well.
    std::vector<std::string> ids;
    for (const auto& hit : hits) {
        ids.push_back(hit.id());
    }
    return ids;
}

TEST(AutoDetectRun, EmptyTemplateListOpensNothing)
{
    FakePort port;
    // Other speeds are allowed here, yet with no template there is nothing to try at them: neither
    // a progress text nor a capture is logged.
    EXPECT_TRUE(port.run({}, true).empty());
    EXPECT_TRUE(port.log.empty());
}

TEST(AutoDetectRun, WithoutOtherSpeedsOnePassAtTheTemplatesOwnSettings)
{
    FakePort port;
    const auto hits = port.run({makeTemplate("a", 9600, "SI\\r\\n"), makeTemplate("b", 1200, std::nullopt)}, false);
    EXPECT_TRUE(hits.empty());
    // Each progress text precedes its capture. A probe waits 800 ms for the reply, while passive
    // listening takes 2500 ms.
    EXPECT_EQ(port.log, (std::vector<std::string>{
                            "progress Scale a, 9600 8N1",
                            "capture 9600 8N1 SI<CR><LF> 800",
                            "progress listening, 1200 8N1",
                            "capture 1200 8N1 passive 2500",
                        }));
    EXPECT_EQ(port.paths, (std::vector<std::string>{"/dev/ttyFAKE", "/dev/ttyFAKE"}));
}

TEST(AutoDetectRun, HitsInTheFirstPassEndTheSearch)
{
    FakePort port;
    port.answer = [](std::int64_t, bool) { return "junk\r\n12 g\r\n"; };
    const auto hits =
        port.run({makeTemplate("a", 9600, "SI\\r\\n"), makeTemplate("b", 9600, "P\\r\\n", false),
                  makeTemplate("c", 4800, std::nullopt)},
                 true);
    // All three captures return "12 g", but b does not recognise it. The hits keep the order of
    // the templates, and the "junk" frame before the reading is passed over.
    EXPECT_EQ(idsOf(hits), (std::vector<std::string>{"a9600 8N1", "c4800 8N1"}));
    EXPECT_EQ(hits[0].sample, "12 g");
    EXPECT_EQ(hits[0].template_, makeTemplate("a", 9600, "SI\\r\\n"));
    // Three captures with one progress text each make six entries. Other speeds were allowed, so a
    // further pass would have added more.
    EXPECT_EQ(port.log.size(), 6u) << "one pass only";
}

TEST(AutoDetectRun, HitsFirstFoundAt2400EndBeforeTheFasterSpeeds)
{
    FakePort port;
    // The first pass already receives "12 g" through c at 2400, but c does not recognise it. That
    // pass therefore ends without a hit and the search goes on to the other speeds.
    port.answer = [](std::int64_t baud, bool) { return baud == 2400 ? "12 g\r\n" : ""; };
    const auto hits = port.run({makeTemplate("a", 9600, "SI\\r\\n"), makeTemplate("b", 19200, std::nullopt),
                                makeTemplate("c", 2400, "Q\\r\\n", false)},
                               true);

    EXPECT_EQ(idsOf(hits), (std::vector<std::string>{"a2400 8N1", "b2400 8N1"}));
    // The hit carries the speed at which the instrument answered, not the one in its template,
    // which is 9600 for a and 19200 for b.
    for (const auto& hit : hits) {
        EXPECT_EQ(hit.serial.baudRate, 2400);
    }
    EXPECT_EQ(port.log, (std::vector<std::string>{
                            // own speeds
                            "progress Scale a, 9600 8N1",
                            "capture 9600 8N1 SI<CR><LF> 800",
                            "progress listening, 19200 8N1",
                            "capture 19200 8N1 passive 2500",
                            "progress Scale c, 2400 8N1",
                            "capture 2400 8N1 Q<CR><LF> 800",
                            // 9600: a was tried there already
                            "progress listening, 9600 8N1",
                            "capture 9600 8N1 passive 2500",
                            "progress Scale c, 9600 8N1",
                            "capture 9600 8N1 Q<CR><LF> 800",
                            // 2400: c was tried there already
                            "progress Scale a, 2400 8N1",
                            "capture 2400 8N1 SI<CR><LF> 800",
                            "progress listening, 2400 8N1",
                            "capture 2400 8N1 passive 2500",
                        }));
}

TEST(AutoDetectRun, ProbingTemplateIsTriedAtEveryOtherSpeedInOrder)
{
    FakePort port;
    EXPECT_TRUE(port.run({makeTemplate("a", 9600, "SI\\r\\n")}, true).empty());
    std::vector<std::string> expected;
    // The template's own speed comes first. 9600 is also among the other speeds but appears only
    // once, because a pair of template and speed is not tried twice.
    for (const char* baud : {"9600", "2400", "4800", "19200", "38400", "1200", "115200"}) {
        expected.push_back(std::string("progress Scale a, ") + baud + " 8N1");
        expected.push_back(std::string("capture ") + baud + " 8N1 SI<CR><LF> 800");
    }
    EXPECT_EQ(port.log, expected);
}

TEST(AutoDetectRun, PassiveTemplatesShareOneCapturePerDistinctSettings)
{
    FakePort port;
    port.answer = [](std::int64_t, bool) { return "12 g\r\n"; };
    auto paced = makeTemplate("c", 9600, std::nullopt);
    // c now differs from a and b in flow control alone, which is enough to need a capture of its
    // own.
    paced.serial.flowControl = FlowControl::rtsCts;
    const auto hits =
        port.run({makeTemplate("a", 9600, std::nullopt), makeTemplate("b", 9600, std::nullopt), paced}, false);

    // Three hits come from two captures: a and b are matched against the same bytes. The id of c
    // does not show its flow control.
    EXPECT_EQ(idsOf(hits), (std::vector<std::string>{"a9600 8N1", "b9600 8N1", "c9600 8N1"}));
    EXPECT_EQ(port.log, (std::vector<std::string>{
                            "progress listening, 9600 8N1",
                            "capture 9600 8N1 passive 2500",
                            "progress listening, 9600 8N1",
                            "capture 9600 8N1 flow passive 2500",
                        }));
}

TEST(AutoDetectRun, PassiveCapturesAreSharedAcrossPasses)
{
    FakePort port;
    EXPECT_TRUE(port.run({makeTemplate("a", 2400, std::nullopt), makeTemplate("b", 9600, std::nullopt)}, true).empty());
    // a at 9600 and b at 2400 reuse the first pass's captures; later speeds are shared.
    std::vector<std::string> expected{"capture 2400 8N1 passive 2500", "capture 9600 8N1 passive 2500"};
    // From here on each speed needs one capture for both templates. Without sharing, the search
    // would make 14 captures: two in the first pass, one each at 9600 and 2400, and ten at these
    // five speeds. With it there are seven.
    for (const char* baud : {"4800", "19200", "38400", "1200", "115200"}) {
        expected.push_back(std::string("capture ") + baud + " 8N1 passive 2500");
    }
    // Only captures are compared, in order; the progress texts are checked below by number.
    std::vector<std::string> captures;
    for (const auto& entry : port.log) {
        if (entry.starts_with("capture")) {
            captures.push_back(entry);
        }
    }
    EXPECT_EQ(captures, expected);
    // Seven captures and seven texts make 14 entries, so a reused capture is not announced again.
    EXPECT_EQ(port.log.size(), 2 * expected.size()) << "one progress text per capture made";
}

TEST(AutoDetectRun, StopRequestEndsTheSearchBeforeTheNextCapture)
{
    FakePort port;
    std::stop_source stop;
    // The lambda below wraps this recorder, so the capture is still logged although the test
    // supplies its own answer.
    const auto recording = port.capture();
    const auto hits = AutoDetect::run(
        "/dev/ttyFAKE", {makeTemplate("a", 9600, "SI\\r\\n"), makeTemplate("b", 9600, std::nullopt)}, true,
        port.progress(),
        [&](const std::string& path, const SerialSettings& serial, const std::optional<Bytes>& probe,
            std::chrono::milliseconds wait, std::stop_token token) {
            // Requested from inside the capture, on the same thread, so the stop falls at a fixed
            // point of the search and no timing is involved.
            stop.request_stop();
            EXPECT_TRUE(token.stop_requested()) << "the capture sees the request too";
            recording(path, serial, probe, wait, token);
            return Bytes{'1', ' ', 'g', '\r', '\n'};
        },
        stop.get_token());
    // The bytes "1 g" would match template a, so the empty result can only come from the stop.
    EXPECT_TRUE(hits.empty()) << "a cut capture is not matched";
    // Neither a progress text nor a capture for b follows, so the request is noticed before the
    // next step is announced.
    EXPECT_EQ(port.log, (std::vector<std::string>{"progress Scale a, 9600 8N1", "capture 9600 8N1 SI<CR><LF> 800"}));
}

// --- the detection on its own thread ---

TEST(AutoDetectStart, ReportsProgressAndHitsFromItsOwnThread)
{
    // The progress callback runs on the detection's thread while the test runs on its own, so
    // access to texts is locked. These objects are declared before the task and so outlive it.
    std::mutex mutex;
    std::vector<std::string> texts;
    // Carries the thread id along with the hits, so the test can tell where the callback ran.
    std::promise<std::pair<std::thread::id, std::vector<DetectionHit>>> finished;
    auto task = AutoDetect::start(
        "/dev/ttyFAKE", {makeTemplate("a", 9600, "SI\\r\\n")}, false,
        [&](const std::string& text) {
            std::lock_guard lock(mutex);
            texts.push_back(text);
        },
        [&](std::vector<DetectionHit> hits) { finished.set_value({std::this_thread::get_id(), std::move(hits)}); },
        [](auto&&...) { return Bytes{'3', ' ', 'g'}; });

    auto result = finished.get_future();
    // The time limit turns a callback that does not come into a failure instead of a hanging test.
    ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
    const auto [thread, hits] = result.get();
    EXPECT_NE(thread, std::this_thread::get_id());
    // "3 g" arrives without a line ending and still counts, as the remainder after the last
    // terminator is a frame too.
    EXPECT_EQ(idsOf(hits), std::vector<std::string>{"a9600 8N1"});
    task.stop();
    std::lock_guard lock(mutex);
    // The text as the detection reports it; the "progress " prefix in the other tests is added by
    // FakePort.
    EXPECT_EQ(texts, std::vector<std::string>{"Scale a, 9600 8N1"});
}

TEST(AutoDetectStart, StopEndsARunningCaptureAndSuppressesTheResult)
{
    // Also guards against a second capture: calling set_value twice throws, so the search must not
    // go on to b or to other speeds after the stop.
    std::promise<void> capturing;
    bool finishedCalled = false;
    auto task = AutoDetect::start(
        "/dev/ttyFAKE", {makeTemplate("a", 9600, std::nullopt), makeTemplate("b", 4800, std::nullopt)}, true, {},
        [&](std::vector<DetectionHit>) { finishedCalled = true; },
        [&](const std::string&, const SerialSettings&, const std::optional<Bytes>&, std::chrono::milliseconds,
            std::stop_token stop) {
            // Waits as a real capture would, until asked to stop.
            capturing.set_value();
            // The mutex protects nothing; the wait needs a lock to work with. As the predicate
            // stays false, only the stop request ends the wait.
            std::mutex mutex;
            std::condition_variable_any never;
            std::unique_lock lock(mutex);
            never.wait(lock, stop, [] { return false; });
            return Bytes{'1', ' ', 'g'};
        });
    // Makes sure that the stop meets a running capture and not a search that has yet to begin.
    capturing.get_future().wait();
    task.stop();
    // The capture returned "1 g", which template a would recognise, so it is the stop that keeps
    // the callback from being called.
    EXPECT_FALSE(finishedCalled);
    task.stop(); // a second stop does nothing
}

} // namespace
} // namespace tavro
