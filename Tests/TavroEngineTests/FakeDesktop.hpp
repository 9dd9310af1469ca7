#pragma once

#include "TavroPlatform/KeyboardEvents.hpp"
#include "TavroPlatform/Pasteboard.hpp"
#include "TavroPlatform/ScriptRunner.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavro::test {

// A desktop without a display: the engine's default typer and spreadsheet bridge can be
// made, and refuse, but nothing here is ever typed, pasted or run.
struct NoKeyboard : KeyboardEvents {
    bool mayPostEvents() override { return false; }
    bool secureInputEnabled() override { return false; }
    bool modifiersHeld() override { return false; }
    std::optional<std::string> frontmostApplication() override { return std::nullopt; }
    std::uint64_t keyboardWindow() override { return 0; }
    KeysSent send(std::uint64_t, std::span<const KeyInput>) override { return {.windowLeft = true}; }
};

struct NoPasteboard final : Pasteboard {
    std::vector<PasteboardItem> contents() override { return {}; }
    void setText(std::string_view) override {}
    void restore(const std::vector<PasteboardItem>&) override {}
};

struct NoScripts final : ScriptRunner {
    ScriptOutcome run(std::string_view) override { return {.failure = "no script runner here"}; }
};

// The three together, for filling a Platform.
struct FakeDesktop {
    NoKeyboard keyboard;
    NoPasteboard pasteboard;
    NoScripts scripts;
};

} // namespace tavro::test
