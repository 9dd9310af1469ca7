// The JSON reader on any text, and the writer on whatever the reader accepts: the written
// text reads back as the same value and is written again byte for byte.
#include "Fuzz/FuzzCheck.hpp"

#include "TavroCore/JsonReader.hpp"
#include "TavroCore/JsonWriter.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using namespace tavro;

namespace {

// A shallow limit, so that the refusal of deep nesting is tried as often as the rest.
constexpr std::size_t shallow = 3;

std::optional<JsonValue> read(std::string_view text, std::size_t maxDepth)
{
    try {
        return readJson(text, maxDepth);
    } catch (const JsonSyntaxError& error) {
        FUZZ_CHECK(error.byteOffset() <= text.size() && error.line() >= 1 && error.column() >= 1);
        FUZZ_CHECK(fuzz::isUtf8(error.what()));
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto value = read(text, jsonMaxDepth);
    const auto shallowValue = read(text, shallow);
    FUZZ_CHECK(!shallowValue || shallowValue == value);
    if (!value) {
        return 0;
    }
    const std::string written = writeJson(*value);
    FUZZ_CHECK(fuzz::isUtf8(written));
    const auto again = read(written, jsonMaxDepth);
    FUZZ_CHECK(again == value);
    FUZZ_CHECK(writeJson(*again) == written);
    return 0;
}
