#pragma once

#include "TavroCore/DeviceTemplate.hpp"
#include "TavroCore/SerialSettings.hpp"
#include "TavroEngine/DetectionHit.hpp"
#include "TavroEngine/DetectionTask.hpp"
#include "TavroPlatform/Bytes.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

// Finds which device templates match the instrument on a serial port, and at which line
// speed: each template's probe is sent and the answer collected, templates without a
// probe listen, and the captured bytes are cut and parsed by the template's rules. Keeps
// nothing between calls and touches nothing of the engine.
namespace tavro::AutoDetect {

// The further line speeds tried on request, in this order.
inline constexpr std::array<std::int64_t, 7> fallbackBauds{9600, 2400, 4800, 19200, 38400, 1200, 115200};
// How long a capture collects after the port is connected.
inline constexpr std::chrono::milliseconds probeWait{800};
inline constexpr std::chrono::milliseconds listenWait{2500};
// The framer's limit while matching: a longer capture without a frame end gives nothing.
inline constexpr std::size_t framerLimit = 4096;

// Called on the detection's thread, before each capture that is made.
using Progress = std::function<void(const std::string& text)>;
// Called on the detection's thread with the hits, once a detection has run to its end.
using Finished = std::function<void(std::vector<DetectionHit> hits)>;
// One capture, as listen() makes it; tests hand in fakes.
using Capture = std::function<Bytes(const std::string& path, const SerialSettings& serial,
                                    const std::optional<Bytes>& probe, std::chrono::milliseconds wait,
                                    std::stop_token stop)>;

// Opens a new serial port on path with the settings and, once it is connected, sends the
// probe when there is one (an empty probe sends nothing) and collects what arrives for
// wait; ends earlier when the port closes or fails, or when stop is requested. Then
// stops the port on the calling thread and returns the bytes, possibly none. A port that
// cannot be opened gives nothing at once. Blocks; never called on a port's queue.
Bytes listen(const std::string& path, const SerialSettings& serial, const std::optional<Bytes>& probe,
             std::chrono::milliseconds wait, std::stop_token stop = {});

// The visible text of the first frame that the template's rules turn into a reading, or
// none. The bytes are cut in one piece by the template's framing, what is left after the
// last cut counting as one more frame; device errors, unrecognised and ignored frames
// pass on to the next. No reading filter applies.
std::optional<std::string> matches(std::span<const std::uint8_t> bytes, const DeviceTemplate& deviceTemplate);

// Tries the templates on the port, in their order: first each at its own line settings,
// then with tryOtherBauds one pass per speed of fallbackBauds, with each template's other
// settings, leaving out a template whose own speed that is. A template with a probe gets
// a capture of its own (probeWait) in every pass, reported as "<name>, <summary>";
// templates without a probe share one capture (listenWait) per distinct settings for the
// whole call, reported once as "listening, <summary>". Returns the hits of the first pass
// that has any, in the order of the templates; otherwise the empty list. Never fails.
//
// Blocks for the captures, so it runs off the main thread. An empty capture makes real
// captures (listen). A stop request ends it before the next capture, with the empty list.
std::vector<DetectionHit> run(const std::string& path, const std::vector<DeviceTemplate>& templates,
                              bool tryOtherBauds, const Progress& progress = {}, const Capture& capture = {},
                              std::stop_token stop = {});

// Runs run() on a thread of its own and hands the hits to finished there, unless the task
// was stopped first. The callbacks run on that thread; the caller posts to its main loop.
DetectionTask start(std::string path, std::vector<DeviceTemplate> templates, bool tryOtherBauds, Progress progress,
                    Finished finished, Capture capture = {});

} // namespace tavro::AutoDetect
