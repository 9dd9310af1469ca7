#pragma once

// What every harness needs besides libFuzzer: a check that stops the run when a property
// breaks, so that libFuzzer keeps the input that broke it.

#include "TavroCore/Utf8.hpp"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace tavro::fuzz {

[[noreturn]] inline void propertyBroken(const char* property, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, property);
    std::abort();
}

// Well-formed UTF-8: nothing in it needs repair.
inline bool isUtf8(std::string_view text)
{
    return repairedUtf8(text) == text;
}

} // namespace tavro::fuzz

// Stops the run, naming the property, when it does not hold.
#define FUZZ_CHECK(property) \
    ((property) ? void() : ::tavro::fuzz::propertyBroken(#property, __FILE__, __LINE__))
