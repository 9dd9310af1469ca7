/*
 * Renders a ParseResult as one line of text in failed expectations; GoogleTest finds the function
 * by argument-dependent lookup, so it has to stay in the namespace of the type.
 */
#pragma once

#include "TavroCore/ParseResult.hpp"

#include <ostream>

namespace tavro {

// How GoogleTest shows a parse result in a failed expectation.
inline void PrintTo(const ParseResult& result, std::ostream* out)
{
    // Each accessor gives null unless the result holds its case, so whatever passes all three
    // tests is printed as ignored.
    if (const auto* reading = result.reading()) {
        *out << "reading «" << reading->text.str() << "» (" << reading->fractionDigits << " digits, unit "
             << reading->unit.value_or("-").str() << ", status " << reading->status.value_or("-").str() << ", id "
             << reading->id.value_or("-").str() << ", " << (reading->stable ? "stable" : "unstable")
             << (reading->isText ? ", text" : "") << ")";
    } else if (const auto* text = result.deviceError()) {
        *out << "deviceError «" << text->str() << "»";
    } else if (const auto* text = result.noMatch()) {
        *out << "noMatch «" << text->str() << "»";
    } else {
        *out << "ignored";
    }
}

} // namespace tavro
