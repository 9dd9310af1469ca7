// Equality of whole profiles runs for every profile at each configuration change, and
// equality of readings for every parsed frame; both compare field by field.
#include "TavroCore/DeviceProfile.hpp"
#include "TavroCore/Reading.hpp"

#include <benchmark/benchmark.h>

namespace tavro {
namespace {

// Times the equality operator on an object and its copy. As the two are equal, no differing field
// can end the comparison early. Both objects are built before the loop, so neither construction
// nor copying is timed.
DeviceProfile sampleProfile()
{
    DeviceProfile profile{.name = "Präzisionswaage Labor 2",
                          .source = SourceKind::Serial{"/dev/ttyUSB0", PortMatch{.vendorID = 0x0403, .productID = 0x6001}},
                          .parse = {.pattern = "(?<status>S[ SD]) +(?<value>-?\\d+\\.\\d+) (?<unit>\\w+)",
                                    .stableStatuses = {"S S"},
                                    .unstableStatuses = {"S D"}}};
    profile.output.filter.minValue = Decimal::parsePlain("0.001");
    // The doubled backslashes leave \r\n in the command as four plain characters, not as a
    // carriage return and line feed.
    profile.triggers = {Trigger{.name = "Wert anfordern", .command = "SI\\r\\n"},
                        Trigger{.name = "Tara", .command = "T\\r\\n"}};
    return profile;
}

void profileEquality(benchmark::State& state)
{
    const auto profile = sampleProfile();
    const auto copy = profile;
    for (auto _ : state) {
        benchmark::DoNotOptimize(profile == copy);
    }
}
BENCHMARK(profileEquality);

void readingEquality(benchmark::State& state)
{
    // The parse result is dereferenced unchecked, which relies on the literal being a valid
    // number. Its two decimals agree with fractionDigits.
    const Reading reading{.value = *Decimal::parsePlain("100.00"), .text = "100.00", .fractionDigits = 2,
                          .unit = Text("g"), .stable = true, .raw = Bytes(18, 'x'),
                          .receivedAt = std::chrono::system_clock::now(), .deviceName = "Präzisionswaage"};
    const auto next = reading;
    for (auto _ : state) {
        benchmark::DoNotOptimize(reading == next);
    }
}
BENCHMARK(readingEquality);

} // namespace
} // namespace tavro
