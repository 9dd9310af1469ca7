// The road of one reading: framer, parser, filter and formatter together, on realistic
// lines. A 115200-baud line carries about 600 balance lines a second; the whole road
// should manage at least a million a second on one core.
#include "TavroCore/Filter.hpp"
#include "TavroCore/Framer.hpp"
#include "TavroCore/OutputTemplate.hpp"
#include "TavroCore/Parser.hpp"
#include "TavroCore/ToledoContinuous.hpp"

#include <benchmark/benchmark.h>

#include <string_view>

namespace tavro {
namespace {

// Runs one fixed chunk of bytes through the whole chain on every iteration, with the cases
// differing only in framing rule, parse rule and chunk. Framer, filter state and counter are made
// once before the loop and carry over between iterations. A frame without a reading, or with one
// the filter holds back, is counted but never rendered.
Bytes bytesOf(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

void runLines(benchmark::State& state, const FramingRule& framing, const ParseRule& parse, const Bytes& chunk)
{
    Framer framer(framing);
    const Parser parser(parse);
    // Kept per device, as the typer does.
    const OutputTemplate typing("{value}{enter}");
    FilterState filter;
    const FilterRule filterRule{.onlyStable = true};
    // One timestamp serves every frame, so the clock is not read inside the timed loop.
    const auto now = std::chrono::system_clock::now();
    std::int64_t counter = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        for (const auto& frame : framer.feed(chunk)) {
            ++frames;
            const auto result = parser.parse(frame, "Waage", now);
            const auto* reading = result.reading();
            // The null check must come first, because the filter call dereferences the reading.
            if (!reading || !filter.decide(*reading, filterRule, now).isEmit()) {
                continue;
            }
            auto tokens = typing.render(*reading, std::nullopt, DecimalOut::comma, ++counter, now);
            benchmark::DoNotOptimize(tokens);
        }
    }
    // Counts the frames the framer gave out, including those that were not rendered.
    state.SetItemsProcessed(frames);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void balanceLine(benchmark::State& state)
{
    // For the sample line the groups give status S, value 12.3456 and unit g. S is listed as
    // stable, which the onlyStable filter asks for.
    const ParseRule parse{.pattern = "^S (?<status>[SD]) +(?<value>-?[0-9.]+) +(?<unit>\\S+)",
                          .stableStatuses = {"S"},
                          .ignorePattern = Text("^S [IL]"),
                          .errorPattern = Text("^(ES|ET|EL)$")};
    runLines(state, FramingRule{}, parse, bytesOf("S S     12.3456 g\r\n"));
}
BENCHMARK(balanceLine);

void statusWordFrame(benchmark::State& state)
{
    const ParseRule parse{.pattern = "(?<value>.*)", .decoder = Text("toledoContinuous")};
    runLines(state, FramingRule::StartEnd{"<STX>", "<CR>"}, parse,
             ToledoContinuous::encode(1.2345, 4, true, false, false, 0));
}
BENCHMARK(statusWordFrame);

void barcode(benchmark::State& state)
{
    // The 13 digits fit the 4 to 64 characters allowed.
    const ParseRule parse{.pattern = "^(?<value>[0-9A-Za-z\\-]{4,64})$", .textValue = true};
    runLines(state, FramingRule{}, parse, bytesOf("4006381333931\r\n"));
}
BENCHMARK(barcode);

} // namespace
} // namespace tavro
