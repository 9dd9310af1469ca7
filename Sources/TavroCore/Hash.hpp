/*
 * Computes hashes for unordered containers by walking a value's parts. Hash starts a fresh Hasher
 * and calls hashAppend, whose overloads take containers apart and call hashAppend again for what
 * they hold, until integers and byte strings reach the Hasher. A type joins in by having its own
 * hashAppend overload, which must feed only what its equality compares, or equal keys could land
 * in different buckets.
 */
#pragma once

#include <chrono>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "TavroPlatform/Uuid.hpp"

namespace tavro {

// Accumulates a 64-bit hash. Values feed their fields in declaration order through
// hashAppend; only agreement with equality matters, the numbers are never stored.
class Hasher {
public:
    void mix(std::uint64_t word);
    void bytes(std::string_view data);
    std::uint64_t value() const { return state_; }

private:
    std::uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

template <class T>
    requires std::integral<T>
void hashAppend(Hasher& hasher, T value)
{
    // A negative value wraps modulo 2^64, so -1 mixes as 0xFFFFFFFFFFFFFFFF whatever the width of
    // T.
    hasher.mix(static_cast<std::uint64_t>(value));
}

template <class E>
    requires std::is_enum_v<E>
void hashAppend(Hasher& hasher, E value)
{
    hasher.mix(static_cast<std::uint64_t>(value));
}

inline void hashAppend(Hasher& hasher, const std::string& value)
{
    hasher.bytes(value);
}

void hashAppend(Hasher& hasher, const Uuid& uuid);

template <class T>
void hashAppend(Hasher& hasher, const std::optional<T>& value);
template <class T>
void hashAppend(Hasher& hasher, const std::vector<T>& values);
template <class... T>
void hashAppend(Hasher& hasher, const std::variant<T...>& value);
template <class Clock, class Duration>
void hashAppend(Hasher& hasher, const std::chrono::time_point<Clock, Duration>& time);

// The comma fold runs left to right, so the order of the arguments is part of the hash.
template <class... T>
void hashAll(Hasher& hasher, const T&... values)
{
    (hashAppend(hasher, values), ...);
}

template <class T>
void hashAppend(Hasher& hasher, const std::optional<T>& value)
{
    // The presence word separates an empty optional, which mixes just 0, from one holding the
    // integer 0, which mixes 1 and then 0.
    hasher.mix(value.has_value());
    if (value) {
        hashAppend(hasher, *value);
    }
}

template <class T>
void hashAppend(Hasher& hasher, const std::vector<T>& values)
{
    // The size marks where one list ends and the next begins: {1},{2,3} feeds 1,1,2,2,3 while
    // {1,2},{3} feeds 2,1,2,1,3.
    hasher.mix(values.size());
    for (const auto& value : values) {
        hashAppend(hasher, value);
    }
}

template <class... T>
void hashAppend(Hasher& hasher, const std::variant<T...>& value)
{
    hasher.mix(value.index());
    std::visit([&hasher](const auto& alternative) { hashAppend(hasher, alternative); }, value);
}

template <class Clock, class Duration>
void hashAppend(Hasher& hasher, const std::chrono::time_point<Clock, Duration>& time)
{
    // The count is in ticks of the time's own Duration, so one instant held in seconds and in
    // milliseconds feeds different words.
    hasher.mix(static_cast<std::uint64_t>(time.time_since_epoch().count()));
}

// Hash functor for unordered containers keyed by model values.
struct Hash {
    template <class T>
    std::size_t operator()(const T& value) const
    {
        Hasher hasher;
        hashAppend(hasher, value);
        return static_cast<std::size_t>(hasher.value());
    }
};

} // namespace tavro
