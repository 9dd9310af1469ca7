#pragma once

#include "Fuzz/FuzzCheck.hpp"

#include "TavroCore/JsonReader.hpp"
#include "TavroCore/JsonWriter.hpp"

#include <functional>
#include <string>

namespace tavro::fuzz {

// What is written of a value reads back as an equal value, which is written again byte for
// byte, through the writer and the reader that the files go through.
template <class T, class Encode, class Decode>
void checkReadsBack(const T& value, Encode&& encode, Decode&& decode)
{
    const JsonValue document = std::invoke(encode, value);
    const std::string written = writeJson(document);
    FUZZ_CHECK(isUtf8(written));
    // A failure to read it back throws, which ends the run as a fault.
    const JsonValue reread = readJson(written);
    const T again = std::invoke(decode, reread);
    FUZZ_CHECK(again == value);
    FUZZ_CHECK(writeJson(std::invoke(encode, again)) == written);
}

} // namespace tavro::fuzz
