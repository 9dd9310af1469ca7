// Frames on which a badly written pattern backtracks without end. The parser gives up when
// one frame's searches together have taken its budget (250 ms), so no such frame holds up
// a device's thread for longer. Each case runs the pattern as error, ignore and main
// expression at once; many groups make every backtracking step dear, and ICU looks at the
// clock only between such steps.
#include "TavroCore/Parser.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace tavro {
namespace {

struct Runaway {
    const char* name;
    std::string pattern;
    std::string line;
};

const std::string sixteenGroups = "(?:(a)(a)(a)(a)(a)(a)(a)(a)(a)(a)(a)(a)(a)(a)(a)(a)|a)+";

const Runaway runaways[] = {
    {"nested plus", "(a+)+", std::string(40, 'a')},
    {"nested star, full frame", "((((a*)*)*)*)*", std::string(4096, 'a')},
    {"alternation", "(a|aa)+", std::string(4096, 'a')},
    {"sixteen groups", sixteenGroups, std::string(4096, 'a')},
    {"nested optional twenty deep", "((((((((((((((((((((a|a?)+)+)+)+)+)+)+)+)+)+)+)+)+)+)+)+)+)+)+)",
     std::string(40, 'a')},
};

void runawayFrame(benchmark::State& state)
{
    const auto& runaway = runaways[state.range(0)];
    const Parser parser(ParseRule{.pattern = Text("(?<value>" + runaway.pattern + "b)"),
                                  .ignorePattern = Text(runaway.pattern + "c"),
                                  .errorPattern = Text(runaway.pattern + "d")});
    const Bytes frame(runaway.line.begin(), runaway.line.end());
    const auto now = std::chrono::system_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(parser.parse(frame, "Waage", now));
    }
    state.SetLabel(runaway.name);
}
BENCHMARK(runawayFrame)->DenseRange(0, std::size(runaways) - 1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace tavro
