#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace tavro {

// A JSON number kept as its own text, so digits survive a read and a write unchanged
// ("1.50" stays "1.50", "0.1" stays "0.1"); nothing passes through floating point. The
// text always follows the JSON number grammar.
class JsonNumber {
public:
    // Exactly the JSON number grammar ("-12.50e3"); empty for anything else.
    static std::optional<JsonNumber> fromText(std::string_view text);

    template <std::integral T>
        requires(!std::same_as<T, bool>)
    static JsonNumber of(T value)
    {
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        return JsonNumber(std::string(buffer, result.ptr));
    }

    const std::string& text() const { return text_; }

    // By text: 1.0 and 1 are different numbers here.
    friend bool operator==(const JsonNumber&, const JsonNumber&) = default;

private:
    explicit JsonNumber(std::string text) : text_(std::move(text)) {}

    std::string text_;
};

// One JSON value. Object keys are held in ascending byte order, which is the order the
// writer puts them in.
class JsonValue {
public:
    enum class Kind { null, boolean, number, string, array, object };

    using Array = std::vector<JsonValue>;
    using Object = std::map<std::string, JsonValue, std::less<>>;

    JsonValue() = default;
    JsonValue(std::nullptr_t) {}
    JsonValue(bool value) : value_(value) {}
    JsonValue(JsonNumber value) : value_(std::move(value)) {}
    JsonValue(std::string value) : value_(std::move(value)) {}
    JsonValue(std::string_view value) : value_(std::string(value)) {}
    JsonValue(const char* value) : value_(std::string(value)) {}
    JsonValue(Array value) : value_(std::move(value)) {}
    JsonValue(Object value) : value_(std::move(value)) {}
    // An int or a double would otherwise turn silently into a boolean; use JsonNumber.
    template <class T>
        requires(std::is_arithmetic_v<T> && !std::same_as<T, bool>)
    JsonValue(T) = delete;

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    bool isNull() const { return kind() == Kind::null; }

    // The value when it is of that kind, else nullptr.
    const bool* boolean() const { return std::get_if<bool>(&value_); }
    const JsonNumber* number() const { return std::get_if<JsonNumber>(&value_); }
    const std::string* string() const { return std::get_if<std::string>(&value_); }
    const Array* array() const { return std::get_if<Array>(&value_); }
    Array* array() { return std::get_if<Array>(&value_); }
    const Object* object() const { return std::get_if<Object>(&value_); }
    Object* object() { return std::get_if<Object>(&value_); }

    // The member with this key of an object; nullptr when there is none or this is no object.
    const JsonValue* find(std::string_view key) const;

    friend bool operator==(const JsonValue&, const JsonValue&) = default;

private:
    // Alternatives in the order of Kind.
    std::variant<std::nullptr_t, bool, JsonNumber, std::string, Array, Object> value_;
};

// "null", "a boolean", "a number", "a string", "an array", "an object": for error texts.
std::string_view describeKind(JsonValue::Kind kind);

} // namespace tavro
