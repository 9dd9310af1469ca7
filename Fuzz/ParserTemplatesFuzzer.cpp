// Every delivered device template on whatever an instrument may send: the bytes go through
// the template's framing, and each frame, and the whole input as one frame, through its
// parse rule.
#include "Fuzz/ParseResultChecks.hpp"

#include "TavroCore/Framer.hpp"
#include "TavroCore/Parser.hpp"
#include "TavroCore/TemplateLibrary.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace tavro;

namespace {

struct CompiledTemplate {
    FramingRule framing;
    Parser parser;
};

const std::vector<CompiledTemplate>& compiledTemplates()
{
    static const auto compiled = [] {
        std::vector<CompiledTemplate> result;
        for (const auto& deviceTemplate : TemplateLibrary::load(TAVRO_TEMPLATES_SOURCE_DIR)) {
            result.push_back({deviceTemplate.framing, Parser(deviceTemplate.parse)});
        }
        if (result.empty()) {
            std::fprintf(stderr, "no device templates in %s\n", TAVRO_TEMPLATES_SOURCE_DIR);
            std::abort();
        }
        return result;
    }();
    return compiled;
}

void parse(const Parser& parser, std::span<const std::uint8_t> frame)
{
    const Text device = "Waage";
    const auto at = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));
    const ParseResult result = parser.parse(frame, device, at);
    fuzz::checkParseResult(result, frame, device, at);
    // Parsing changes nothing, not even in the matchers a parser keeps for reuse.
    FUZZ_CHECK(parser.parse(frame, device, at) == result);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    for (const auto& compiled : compiledTemplates()) {
        Framer framer(compiled.framing);
        auto frames = framer.feed(bytes);
        if (auto rest = framer.flush()) {
            frames.push_back(std::move(*rest));
        }
        for (const auto& frame : frames) {
            parse(compiled.parser, frame);
        }
        parse(compiled.parser, bytes);
    }
    return 0;
}
