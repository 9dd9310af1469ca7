#pragma once

#include "TavroCore/FramingRule.hpp"
#include "TavroCore/Hash.hpp"
#include "TavroCore/OutputRule.hpp"
#include "TavroCore/ParseRule.hpp"
#include "TavroCore/SerialSettings.hpp"
#include "TavroCore/SourceKind.hpp"
#include "TavroCore/Text.hpp"
#include "TavroCore/Trigger.hpp"
#include "TavroPlatform/Uuid.hpp"

#include <optional>
#include <vector>

namespace tavro {

// One configured instrument, complete: where its bytes come from, how they become
// readings, and where the readings go. Made with at least name, source and parse:
//   DeviceProfile{.name = "Bench scale", .source = SourceKind::Serial{"/dev/ttyUSB0"}, .parse = {...}}
struct DeviceProfile {
    Uuid id = Uuid::random();
    Text name;
    bool enabled = true;
    std::optional<Text> templateID;
    SourceKind source;
    SerialSettings serial;
    FramingRule framing;
    ParseRule parse;
    OutputRule output;
    std::vector<Trigger> triggers;
    // Commands in the escape notation, sent in order every time the device connects.
    std::vector<Text> initCommands;

    friend bool operator==(const DeviceProfile&, const DeviceProfile&) = default;
};

void hashAppend(Hasher& hasher, const DeviceProfile& profile);

} // namespace tavro
