#include "TavroEngine/AutoDetect.hpp"

#include "TavroCore/Escapes.hpp"
#include "TavroCore/Framer.hpp"
#include "TavroCore/Parser.hpp"

#include <utility>

namespace tavro::AutoDetect {

namespace {

// Passive captures of one call, by all eight fields of the settings: settings that differ
// only in flow control, modem lines or pacing get captures of their own.
class PassiveCaptures {
public:
    const Bytes* find(const SerialSettings& serial) const
    {
        for (const auto& [settings, bytes] : captures_) {
            if (settings == serial) {
                return &bytes;
            }
        }
        return nullptr;
    }

    const Bytes& store(const SerialSettings& serial, Bytes bytes)
    {
        return captures_.emplace_back(serial, std::move(bytes)).second;
    }

private:
    std::vector<std::pair<SerialSettings, Bytes>> captures_;
};

void report(const Progress& progress, const std::string& text)
{
    if (progress) {
        progress(text);
    }
}

} // namespace

std::optional<std::string> matches(std::span<const std::uint8_t> bytes, const DeviceTemplate& deviceTemplate)
{
    Framer framer(deviceTemplate.framing, framerLimit);
    auto frames = framer.feed(bytes);
    if (auto rest = framer.flush()) {
        frames.push_back(std::move(*rest));
    }
    const Parser parser(deviceTemplate.parse);
    const auto now = std::chrono::system_clock::now();
    for (const auto& frame : frames) {
        if (parser.parse(frame, Text(), now).reading()) {
            return Escapes::visible(frame);
        }
    }
    return std::nullopt;
}

std::vector<DetectionHit> run(const std::string& path, const std::vector<DeviceTemplate>& templates,
                              bool tryOtherBauds, const Progress& progress, const Capture& capture,
                              std::stop_token stop)
{
    const Capture take = capture ? capture : Capture(listen);
    // The first pass, marked by no speed, keeps each template's own.
    std::vector<std::optional<std::int64_t>> passes{std::nullopt};
    if (tryOtherBauds) {
        passes.insert(passes.end(), fallbackBauds.begin(), fallbackBauds.end());
    }

    PassiveCaptures passive;
    std::vector<DetectionHit> hits;
    for (const auto& baud : passes) {
        for (const auto& deviceTemplate : templates) {
            SerialSettings serial = deviceTemplate.serial;
            if (baud) {
                if (serial.baudRate == *baud) {
                    continue; // tried at this speed in the first pass
                }
                serial.baudRate = *baud;
            }

            Bytes probed;
            const Bytes* bytes = nullptr;
            if (deviceTemplate.probe) {
                if (stop.stop_requested()) {
                    return {};
                }
                report(progress, deviceTemplate.name.str() + ", " + serial.summary());
                probed = take(path, serial, Escapes::decode(deviceTemplate.probe->str()), probeWait, stop);
                bytes = &probed;
            } else {
                bytes = passive.find(serial);
                if (!bytes) {
                    if (stop.stop_requested()) {
                        return {};
                    }
                    report(progress, "listening, " + serial.summary());
                    bytes = &passive.store(serial, take(path, serial, std::nullopt, listenWait, stop));
                }
            }
            if (stop.stop_requested()) {
                return {}; // the capture was cut short
            }

            if (auto sample = matches(*bytes, deviceTemplate)) {
                hits.push_back(DetectionHit{deviceTemplate, serial, std::move(*sample)});
            }
        }
        if (!hits.empty()) {
            return hits;
        }
    }
    return hits;
}

DetectionTask start(std::string path, std::vector<DeviceTemplate> templates, bool tryOtherBauds, Progress progress,
                    Finished finished, Capture capture)
{
    return DetectionTask(std::jthread([path = std::move(path), templates = std::move(templates), tryOtherBauds,
                                       progress = std::move(progress), finished = std::move(finished),
                                       capture = std::move(capture)](std::stop_token stop) {
        auto hits = run(path, templates, tryOtherBauds, progress, capture, stop);
        if (finished && !stop.stop_requested()) {
            finished(std::move(hits));
        }
    }));
}

} // namespace tavro::AutoDetect
