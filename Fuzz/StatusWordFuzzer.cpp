// The scale status-word decoder on any frame, and the codec's round trip: a decoded
// reading that the codec can write is written, cut from a stream by the template's
// framing and decoded again.
#include "Fuzz/FuzzInput.hpp"
#include "Fuzz/ParseResultChecks.hpp"

#include "TavroCore/Framer.hpp"
#include "TavroCore/ToledoContinuous.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

using namespace tavro;

namespace {

constexpr std::uint8_t stx = 0x02;
constexpr std::uint8_t rangeErrorBit = 0x04;

double toDouble(const Decimal& value)
{
    return std::stod(value.text());
}

// A reading in kilograms or pounds with 0 to 5 fraction digits and at most six digits in
// all: what encode can write.
bool encodable(const Reading& reading)
{
    const auto field = reading.value.scaledByPowerOfTen(static_cast<int>(reading.fractionDigits));
    const auto limit = Decimal::fromInteger(1'000'000);
    return (reading.unit == Text("kg") || reading.unit == Text("lb")) && reading.fractionDigits <= 5 && field
        && *field < limit && *field > limit.negated();
}

Bytes encoded(const Reading& reading)
{
    return ToledoContinuous::encode(toDouble(reading.value), static_cast<int>(reading.fractionDigits),
                                    reading.unit == Text("kg"), !reading.stable, reading.status == Text("N"), 0);
}

// The reading's own parts, without raw bytes and time.
bool sameValue(const Reading& a, const Reading& b)
{
    return a.value == b.value && a.text == b.text && a.fractionDigits == b.fractionDigits && a.unit == b.unit
        && a.stable == b.stable && a.status == b.status;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> frame(data, size);
    const Text device = "Waage";
    const auto at = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));
    const ParseResult result = ToledoContinuous::decode(frame, device, at);
    fuzz::checkParseResult(result, frame, device, at);

    const auto body = !frame.empty() && frame.front() == stx ? frame.subspan(1) : frame;
    if (body.size() < 9) {
        FUZZ_CHECK(result.noMatch());
        return 0;
    }
    // An overloaded scale reports its range error whatever it puts into the weight field.
    if (body[1] & rangeErrorBit) {
        FUZZ_CHECK(result.deviceError() && result.deviceError()->str() == "Überlast/Bereich verlassen");
        return 0;
    }
    const auto* reading = result.reading();
    if (!reading) {
        FUZZ_CHECK(result.noMatch());
        return 0;
    }
    FUZZ_CHECK(!reading->isText && (reading->status == Text("N") || reading->status == Text("G")));
    const auto largest = Decimal::fromInteger(99'999'900); // six digits in hundreds
    FUZZ_CHECK(reading->value <= largest && reading->value >= largest.negated());
    if (!encodable(*reading)) {
        return 0;
    }

    // Written again, the frame decodes to the same reading, also when it arrives twice in a
    // stream, cut at random, through the framing the template gives the scale.
    const Bytes again = encoded(*reading);
    FUZZ_CHECK(again.size() == 18);
    unsigned sum = 0;
    for (const auto byte : again) {
        sum += byte;
    }
    FUZZ_CHECK(sum % 128 == 0);

    Bytes stream = again;
    stream.insert(stream.end(), again.begin(), again.end());
    Framer framer(FramingRule::StartEnd{"<STX>", "<CR>"});
    std::vector<Bytes> frames;
    std::size_t offset = 0;
    for (const auto chunk : fuzz::randomChunks(stream.size(), fuzz::seedOf(frame))) {
        for (auto& cut : framer.feed(std::span(stream).subspan(offset, chunk))) {
            frames.push_back(std::move(cut));
        }
        offset += chunk;
    }
    FUZZ_CHECK(frames.size() == 2);
    for (const auto& cut : frames) {
        const ParseResult decoded = ToledoContinuous::decode(cut, device, at);
        FUZZ_CHECK(decoded.reading() && sameValue(*decoded.reading(), *reading));
    }
    return 0;
}
