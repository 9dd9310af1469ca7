/*
 * Folds values into a Hasher's 64-bit running state, one word at a time, so the result depends on
 * the order of the calls. Byte strings are first reduced to a word by FNV-1a.
 */
#include "TavroCore/Hash.hpp"

namespace tavro {

namespace {
constexpr std::uint64_t fnvPrime = 0x100000001B3ull;
}

void Hasher::mix(std::uint64_t word)
{
    // splitmix64 finaliser on the running state, so that small integers spread well.
    std::uint64_t z = state_ ^ (word + 0x9E3779B97F4A7C15ull + (state_ << 6) + (state_ >> 2));
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    state_ = z ^ (z >> 31);
}

void Hasher::bytes(std::string_view data)
{
    std::uint64_t h = 0xCBF29CE484222325ull;
    // Read as unsigned char, so a byte from 0x80 up is not sign-extended into the upper bits of h.
    for (unsigned char c : data) {
        h = (h ^ c) * fnvPrime;
    }
    mix(data.size());
    mix(h);
}

void hashAppend(Hasher& hasher, const Uuid& uuid)
{
    const auto& bytes = uuid.bytes();
    hasher.bytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace tavro
