#include "TavroCore/ParseResult.hpp"

namespace tavro {

const tavro::Reading* ParseResult::reading() const
{
    const auto* result = std::get_if<Reading>(&value);
    return result ? &result->reading : nullptr;
}

const Text* ParseResult::deviceError() const
{
    const auto* result = std::get_if<DeviceError>(&value);
    return result ? &result->text : nullptr;
}

const Text* ParseResult::noMatch() const
{
    const auto* result = std::get_if<NoMatch>(&value);
    return result ? &result->text : nullptr;
}

void hashAppend(Hasher& hasher, const ParseResult::Reading& result)
{
    hashAppend(hasher, result.reading);
}

void hashAppend(Hasher& hasher, const ParseResult::DeviceError& result)
{
    hashAppend(hasher, result.text);
}

void hashAppend(Hasher& hasher, const ParseResult::NoMatch& result)
{
    hashAppend(hasher, result.text);
}

void hashAppend(Hasher&, const ParseResult::Ignored&)
{
}

void hashAppend(Hasher& hasher, const ParseResult& result)
{
    hashAppend(hasher, result.value);
}

} // namespace tavro
