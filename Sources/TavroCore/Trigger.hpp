#pragma once

#include "TavroCore/Hash.hpp"
#include "TavroCore/Text.hpp"
#include "TavroPlatform/Uuid.hpp"

#include <cstdint>
#include <optional>

namespace tavro {

// A global keyboard shortcut in the stored numbering: the key code and a modifier mask
// of command 256, shift 512, option 2048 and control 4096, added together.
struct HotKeySpec {
    std::uint32_t keyCode = 0;
    std::uint32_t carbonModifiers = 0;
    // As shown to the user: the modifier symbols in the order ⌃ ⌥ ⇧ ⌘, then the key.
    Text display;

    friend bool operator==(const HotKeySpec&, const HotKeySpec&) = default;
};

// A command sent to a device on demand: from the menu, by hot key or by interval.
struct Trigger {
    Uuid id = Uuid::random();
    Text name;
    // The bytes to send, in the escape notation.
    Text command;
    std::optional<HotKeySpec> hotKey;
    // Repeat period; absent or below 50 ms means no repetition.
    std::optional<std::int64_t> intervalMs;
    bool showInMenu = true;

    friend bool operator==(const Trigger&, const Trigger&) = default;
};

void hashAppend(Hasher& hasher, const HotKeySpec& hotKey);
void hashAppend(Hasher& hasher, const Trigger& trigger);

} // namespace tavro
