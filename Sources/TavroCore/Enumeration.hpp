#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace tavro {

// String-valued enumerations: each specialises EnumerationCases with its cases in
// declaration order, paired with the string stored for them.
//
//   template <> struct EnumerationCases<Parity> {
//       static constexpr std::array cases{std::pair{Parity::none, std::string_view("none")}, ...};
//   };
template <class E>
struct EnumerationCases;

template <class E>
constexpr std::string_view rawValue(E value)
{
    for (const auto& [candidate, raw] : EnumerationCases<E>::cases) {
        if (candidate == value) {
            return raw;
        }
    }
    return {};
}

// The case whose stored string is exactly the given text (letter case and blanks count).
template <class E>
constexpr std::optional<E> fromRawValue(std::string_view raw)
{
    for (const auto& [candidate, candidateRaw] : EnumerationCases<E>::cases) {
        if (candidateRaw == raw) {
            return candidate;
        }
    }
    return std::nullopt;
}

template <class E>
constexpr auto allCases()
{
    std::array<E, EnumerationCases<E>::cases.size()> result{};
    for (std::size_t i = 0; i < result.size(); ++i) {
        result[i] = EnumerationCases<E>::cases[i].first;
    }
    return result;
}

} // namespace tavro
