#include "TavroCore/Text.hpp"

#include "TavroCore/Unicode.hpp"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>


namespace tavro {

std::string nfc(std::string_view text)
{
    if (isAscii(text)) {
        return std::string(text);
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) {
        return std::string(text);
    }
    const auto source = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    const auto normalized = normalizer->normalize(source, status);
    if (U_FAILURE(status)) {
        return std::string(text);
    }
    std::string result;
    normalized.toUTF8String(result);
    return result;
}

bool operator==(const Text& lhs, const Text& rhs)
{
    if (lhs.value_ == rhs.value_) {
        return true;
    }
    if (isAscii(lhs.value_) && isAscii(rhs.value_)) {
        return false;
    }
    return nfc(lhs.value_) == nfc(rhs.value_);
}

void hashAppend(Hasher& hasher, const Text& text)
{
    hasher.bytes(nfc(text.str()));
}

} // namespace tavro
