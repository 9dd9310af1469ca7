#pragma once

#include "TavroCore/Decimal.hpp"
#include "TavroCore/DecodingError.hpp"
#include "TavroCore/Enumeration.hpp"
#include "TavroCore/JsonValue.hpp"
#include "TavroCore/Text.hpp"
#include "TavroPlatform/Uuid.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tavro {

// One value of a JSON document being read into the model, with its coding path so that
// every failure names where it happened. All reads throw DecodingError:
// - a value of the wrong JSON kind: typeMismatch;
// - the right kind but unusable (out of range, not a case of the enumeration, no UUID):
//   dataCorrupted;
// - a required key that is missing: keyNotFound; present but null: valueNotFound.
// A missing key and a null value are the same to the optional reads: both give nullopt,
// and the caller supplies the default with value_or. Keys the caller never asks for are
// ignored. Records read their keys in field order, so the first failure is the one reported:
//
//   const DecodingNode root(document);
//   settings.baudRate = root.optionalInt64("baudRate").value_or(9600);
//   rule.pattern = root.requiredText("pattern");
//   profile.triggers = root.optionalArray("triggers", decode<Trigger>).value_or(std::vector<Trigger>{});
class DecodingNode {
public:
    // Implicit, so that a document's root reads as decode<DeviceProfile>(document).
    DecodingNode(const JsonValue& value, CodingPath path = {}) : value_(&value), path_(std::move(path)) {}
    // A node only refers to its value: reading from a temporary would dangle.
    DecodingNode(JsonValue&&, CodingPath = {}) = delete;

    const JsonValue& value() const { return *value_; }
    const CodingPath& path() const { return path_; }

    // This value as one type.
    std::string string() const;
    Text text() const;
    bool boolean() const;
    // A number with an integral value in the type's range; 5, 5.0, 5e0 and 500e-2 are all
    // five, 5.5 is no integer.
    std::int64_t int64() const;
    std::uint32_t uint32() const;
    // Any JSON number within Decimal's bounds (38 digits, exponent -128...127), digits
    // kept, never through floating point.
    Decimal decimal() const;
    // 36 characters in 8-4-4-4-12 groups, hexadecimal digits in either case.
    Uuid uuid() const;
    // Exactly one of the enumeration's stored strings, letter case included.
    template <class E>
    E enumeration() const;
    // Checks only that this is an object.
    const JsonValue::Object& object() const;
    // Each element through read(const DecodingNode&), its index added to the path.
    template <class Read>
    auto array(Read&& read) const
    {
        using Element = std::decay_t<std::invoke_result_t<Read&, const DecodingNode&>>;
        const auto* elements = value_->array();
        if (!elements) {
            failKind("an array");
        }
        std::vector<Element> result;
        result.reserve(elements->size());
        for (std::size_t i = 0; i < elements->size(); ++i) {
            result.push_back(std::invoke(read, child(i, (*elements)[i])));
        }
        return result;
    }

    // Members of this value, which must be an object.
    // Missing or null: nullopt.
    std::optional<DecodingNode> member(std::string_view key) const;
    // Missing: keyNotFound; null: valueNotFound.
    DecodingNode requiredMember(std::string_view key) const;

    // A member through read(const DecodingNode&), which may be a member function such as
    // &DecodingNode::text or a function such as decode<Trigger>.
    template <class Read>
    auto optional(std::string_view key, Read&& read) const
    {
        using Result = std::decay_t<std::invoke_result_t<Read&, const DecodingNode&>>;
        const auto node = member(key);
        return node ? std::optional<Result>(std::invoke(read, *node)) : std::optional<Result>();
    }
    template <class Read>
    auto required(std::string_view key, Read&& read) const
    {
        return std::invoke(read, requiredMember(key));
    }

    // The common member reads.
    std::optional<std::string> optionalString(std::string_view key) const { return optional(key, &DecodingNode::string); }
    std::string requiredString(std::string_view key) const { return required(key, &DecodingNode::string); }
    std::optional<Text> optionalText(std::string_view key) const { return optional(key, &DecodingNode::text); }
    Text requiredText(std::string_view key) const { return required(key, &DecodingNode::text); }
    std::optional<bool> optionalBool(std::string_view key) const { return optional(key, &DecodingNode::boolean); }
    bool requiredBool(std::string_view key) const { return required(key, &DecodingNode::boolean); }
    std::optional<std::int64_t> optionalInt64(std::string_view key) const { return optional(key, &DecodingNode::int64); }
    std::int64_t requiredInt64(std::string_view key) const { return required(key, &DecodingNode::int64); }
    std::optional<std::uint32_t> optionalUInt32(std::string_view key) const { return optional(key, &DecodingNode::uint32); }
    std::uint32_t requiredUInt32(std::string_view key) const { return required(key, &DecodingNode::uint32); }
    std::optional<Decimal> optionalDecimal(std::string_view key) const { return optional(key, &DecodingNode::decimal); }
    std::optional<Uuid> optionalUuid(std::string_view key) const { return optional(key, &DecodingNode::uuid); }
    Uuid requiredUuid(std::string_view key) const { return required(key, &DecodingNode::uuid); }
    template <class E>
    std::optional<E> optionalEnumeration(std::string_view key) const
    {
        return optional(key, &DecodingNode::enumeration<E>);
    }
    template <class Read>
    auto optionalArray(std::string_view key, Read&& read) const
    {
        return optional(key, [&](const DecodingNode& node) { return node.array(read); });
    }
    template <class Read>
    auto requiredArray(std::string_view key, Read&& read) const
    {
        return required(key, [&](const DecodingNode& node) { return node.array(read); });
    }

    // Fails at this node's path.
    [[noreturn]] void fail(DecodingError::Kind kind, std::string description) const;
    // typeMismatch: "expected <expected>, found <the kind at hand>".
    [[noreturn]] void failKind(std::string_view expected) const;

private:
    DecodingNode child(CodingKey step, const JsonValue& value) const;
    CodingPath pathWith(CodingKey step) const;

    const JsonValue* value_;
    CodingPath path_;
};

// Reads one model type from a node; each type that has a JSON form specialises it, e.g.
//   template <> Trigger decode<Trigger>(const DecodingNode& node);
template <class T>
T decode(const DecodingNode& node) = delete;

// A text for error descriptions: the JSON literal of text, cut after a few dozen bytes.
std::string quotedForError(std::string_view text);

template <class E>
E DecodingNode::enumeration() const
{
    const auto raw = string();
    if (const auto value = fromRawValue<E>(raw)) {
        return *value;
    }
    std::string expected;
    for (const auto& [ignored, candidate] : EnumerationCases<E>::cases) {
        expected += expected.empty() ? "" : ", ";
        expected += '"';
        expected += candidate;
        expected += '"';
    }
    fail(DecodingError::Kind::dataCorrupted, quotedForError(raw) + " is not one of " + expected);
}

} // namespace tavro
