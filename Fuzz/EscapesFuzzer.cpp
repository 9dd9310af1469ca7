// The escape notation on any text a user may type, and the display forms of any bytes a
// device may send.
#include "Fuzz/FuzzCheck.hpp"

#include "TavroCore/Escapes.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

using namespace tavro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::span<const std::uint8_t> bytes(data, size);

    // Decoding: an escape is never shorter than its byte, and text without a backslash or
    // "<" has nothing to decode, so it comes back byte for byte, ill-formed UTF-8 included.
    const Bytes decoded = Escapes::decode(text);
    FUZZ_CHECK(decoded.size() <= text.size());
    if (text.find_first_of("\\<") == std::string_view::npos) {
        FUZZ_CHECK(decoded == Bytes(bytes.begin(), bytes.end()));
    }

    // The display forms are text of the expected length.
    const std::string shown = Escapes::visible(bytes);
    FUZZ_CHECK(fuzz::isUtf8(shown));
    FUZZ_CHECK(Escapes::hex(bytes).size() == (size == 0 ? 0 : 3 * size - 1));
    const std::string latin1 = Escapes::latin1(bytes);
    FUZZ_CHECK(fuzz::isUtf8(latin1));
    FUZZ_CHECK(latin1.size() == size + static_cast<std::size_t>(std::count_if(bytes.begin(), bytes.end(),
                                                                            [](std::uint8_t b) { return b >= 0x80; })));

    // The display form of bytes below 0xA0 decodes back to them, as long as no byte shows as
    // a backslash or "<" that could join what follows into an escape.
    Bytes displayable;
    for (const auto byte : bytes) {
        const auto folded = static_cast<std::uint8_t>(byte % 0xA0);
        if (folded != '\\' && folded != '<') {
            displayable.push_back(folded);
        }
    }
    FUZZ_CHECK(Escapes::decode(Escapes::visible(displayable)) == displayable);
    return 0;
}
