#pragma once

#include "TavroCore/Decimal.hpp"
#include "TavroCore/Enumeration.hpp"
#include "TavroCore/JsonValue.hpp"
#include "TavroCore/Text.hpp"
#include "TavroPlatform/Uuid.hpp"

#include <concepts>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavro {

// The JSON forms of the model's field types, for the writers of stored records. Records
// are written completely: every field, except an optional without a value, whose key is
// left out (putOptional); lists are always written, an empty one as [].

inline JsonValue encodeText(const Text& text)
{
    return JsonValue(text.str());
}

template <std::integral T>
    requires(!std::same_as<T, bool>)
JsonValue encodeInteger(T value)
{
    return JsonValue(JsonNumber::of(value));
}

// The decimal's own digits in plain notation: "1.50" stays "1.50".
JsonValue encodeDecimal(const Decimal& value);

// Upper-case hexadecimal digits in 8-4-4-4-12 groups.
inline JsonValue encodeUuid(const Uuid& value)
{
    return JsonValue(value.text());
}

template <class E>
JsonValue encodeEnumeration(E value)
{
    return JsonValue(rawValue(value));
}

template <class T, class Encode>
JsonValue encodeArray(const std::vector<T>& elements, Encode&& encode)
{
    JsonValue::Array array;
    array.reserve(elements.size());
    for (const auto& element : elements) {
        array.push_back(std::invoke(encode, element));
    }
    return JsonValue(std::move(array));
}

// Sets key only when value holds one.
template <class T, class Encode>
void putOptional(JsonValue::Object& object, std::string key, const std::optional<T>& value, Encode&& encode)
{
    if (value) {
        object.insert_or_assign(std::move(key), std::invoke(encode, *value));
    }
}

} // namespace tavro
