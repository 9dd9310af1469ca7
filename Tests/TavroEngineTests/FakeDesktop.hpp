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
    std::optional<std::string> frontmostApplication() override { return std::nullopt; }
    KeysSent send(std::optional<std::uint64_t>, WhileUserHolds, std::span<const KeyInput>) override
    {
        return {.halt = KeysHalt::noWindow};
    }
    bool sameProgram(std::uint64_t, std::uint64_t) override { return false; }
};

struct NoPasteboard final : Pasteboard {
    std::vector<PasteboardItem> contents() override { return {}; }
    void setText(std::string_view) override {}
    std::vector<std::uint64_t> textFetchedBy() override { return {}; }
    bool servesOwnContents() override { return false; }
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
