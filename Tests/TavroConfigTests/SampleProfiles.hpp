/*
 * Supplies tests with a serial scale and a TCP gauge, built as DeviceProfile values through
 * designated initializers; members left out keep their defaults. Changes inside output follow as
 * assignments, and each call returns new objects.
 */
#pragma once

#include "TavroCore/DeviceProfile.hpp"

#include <vector>

namespace tavro::testing {

// Two profiles that use most of what a profile can hold, one of them disabled.
inline std::vector<DeviceProfile> sampleProfiles()
{
    DeviceProfile scale{
        .name = "Bench scale",
        .templateID = "generic-number",
        .source = SourceKind::Serial{.path = "/dev/ttyUSB0", .match = PortMatch{.vendorID = 1027, .productID = 24577}},
        .framing = FramingRule::StartEnd{.start = "\\x02", .end = "\\r\\n"},
        .parse = {.pattern = "(?<value>-?\\d+(\\.\\d+)?) *(?<unit>g)", .stableStatuses = {"S"}},
        .triggers = {Trigger{.name = "Print", .command = "P\\r\\n", .intervalMs = 500}},
        .initCommands = {"@\\r\\n"},
    };
    scale.output.csv = CSVOutput{.folder = "/tmp/logs", .filePerDay = false};
    // Parsed from text, so the limit keeps both fraction digits: 1.50, not 1.5.
    scale.output.filter.minValue = Decimal::parsePlain("1.50");

    DeviceProfile gauge{
        .name = "Messschieber Ü",
        .enabled = false,
        .source = SourceKind::TCP{.host = "gauge.local", .port = 4001},
        .framing = FramingRule::IdleGap{.milliseconds = 40},
        .parse = {.pattern = "(?<value>.+)", .textValue = true},
    };
    // A default output has typing set, so leaving it out would not turn it off; it has to be
    // cleared.
    gauge.output.typing.reset();
    gauge.output.appleEvents = AppleEventsOutput{.app = SpreadsheetApp::numbers, .move = CellMove::right};
    return {scale, gauge};
}

} // namespace tavro::testing
