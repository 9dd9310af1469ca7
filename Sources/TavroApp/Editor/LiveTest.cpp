#include "TavroApp/Editor/LiveTest.hpp"

#include "TavroCore/Escapes.hpp"

#include <chrono>

namespace tavro {

LiveTest::Outcome LiveTest::run(const ParseRule& rule, std::string_view testLine,
                                const std::deque<MonitorEntry>& monitor)
{
    const Parser& current = parser(rule);
    const auto now = std::chrono::system_clock::now();
    const auto row = [&](Bytes frame) {
        ParseResult result = current.parse(frame, Text(), now);
        return Row{std::move(frame), std::move(result)};
    };
    Outcome outcome{.compileError = current.compileError()};
    if (!testLine.empty()) {
        outcome.testLine = row(Escapes::decode(testLine));
    }
    for (Bytes& frame : recentFrames(monitor)) {
        outcome.frames.push_back(row(std::move(frame)));
    }
    return outcome;
}

std::vector<Bytes> LiveTest::recentFrames(const std::deque<MonitorEntry>& monitor)
{
    std::vector<Bytes> frames;
    for (auto entry = monitor.rbegin(); entry != monitor.rend() && frames.size() < frameLimit; ++entry) {
        if ((entry->kind == MonitorKind::reading || entry->kind == MonitorKind::dropped) && !entry->bytes.empty()) {
            frames.push_back(entry->bytes);
        }
    }
    return frames;
}

const Parser& LiveTest::parser(const ParseRule& rule)
{
    if (!parser_ || parser_->rule() != rule) {
        parser_.emplace(rule, searchBudget);
    }
    return *parser_;
}

} // namespace tavro
