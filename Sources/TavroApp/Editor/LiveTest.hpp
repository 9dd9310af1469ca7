#pragma once

#include "TavroCore/ParseResult.hpp"
#include "TavroCore/Parser.hpp"
#include "TavroEngine/MonitorEntry.hpp"

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro {

// The recognition tab's live test: a test line and the device's recent frames parsed with
// the rule being edited. The rule is compiled once and kept until it changes, and each
// frame gets a short search budget, so that a pathological pattern costs the window a few
// milliseconds per frame and not a quarter of a second.
class LiveTest {
public:
    // Sane patterns on device lines finish long before the budget is even looked at.
    static constexpr std::chrono::milliseconds searchBudget{5};
    // Frames shown besides the test line.
    static constexpr std::size_t frameLimit = 8;

    struct Row {
        Bytes frame;
        ParseResult result;
    };
    struct Outcome {
        std::optional<std::string> compileError;
        // Present while the test line is not empty.
        std::optional<Row> testLine;
        // Newest first.
        std::vector<Row> frames;
    };

    // testLine is in the escape notation.
    Outcome run(const ParseRule& rule, std::string_view testLine, const std::deque<MonitorEntry>& monitor);

    // The frames of the newest monitor entries of kinds reading and dropped that carry
    // bytes, at most frameLimit, newest first.
    static std::vector<Bytes> recentFrames(const std::deque<MonitorEntry>& monitor);

private:
    const Parser& parser(const ParseRule& rule);

    std::optional<Parser> parser_;
};

} // namespace tavro
