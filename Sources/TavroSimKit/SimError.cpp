/*
 * Composes the exception's whole message before the base class is constructed, so what() returns
 * finished text while code_ keeps the bare number.
 */
#include "TavroSimKit/SimError.hpp"

#include "TavroPlatform/SystemError.hpp"

#include <charconv>

namespace tavro {

namespace {

std::string describe(std::string_view step, int code)
{
    // The longest int, -2147483648, takes 11 characters, so to_chars cannot run out of room.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, code).ptr;
    std::string text(step);
    text += ": ";
    text += systemErrorText(code);
    text += " (";
    text += SimError::domain;
    text += " error ";
    text.append(digits, end);
    text += ")";
    return text;
}

} // namespace

SimError::SimError(std::string_view step, int code) : std::runtime_error(describe(step, code)), code_(code) {}

} // namespace tavro
