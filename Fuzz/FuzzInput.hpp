#pragma once

// Harness inputs are written as lines, so that the seeds in Corpus/ read as what they
// stand for: a few header lines, then the bytes under test.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <string_view>
#include <vector>

namespace tavro::fuzz {

class InputLines {
public:
    InputLines(const std::uint8_t* data, std::size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}

    // Up to the next line feed, which is consumed; all that is left when there is none.
    std::string_view line()
    {
        const auto end = rest_.find('\n');
        const auto result = rest_.substr(0, end);
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
        return result;
    }

    std::string_view rest() const { return rest_; }
    std::span<const std::uint8_t> restBytes() const
    {
        return {reinterpret_cast<const std::uint8_t*>(rest_.data()), rest_.size()};
    }

private:
    std::string_view rest_;
};

// Chunk sizes that cover a stream of `total` bytes, empty chunks and single bytes among
// them, drawn from a generator seeded by the input so that a run can be repeated.
inline std::vector<std::size_t> randomChunks(std::size_t total, std::uint32_t seed)
{
    std::minstd_rand random(seed | 1);
    std::vector<std::size_t> chunks;
    for (std::size_t covered = 0; covered < total;) {
        const auto draw = random() % 8;
        const std::size_t size = draw == 0 ? 0 : draw < 4 ? draw : random() % 64;
        chunks.push_back(std::min(size, total - covered));
        covered += chunks.back();
    }
    return chunks;
}

// FNV-1a over the input: the seed of its random choices.
inline std::uint32_t seedOf(std::span<const std::uint8_t> bytes)
{
    std::uint32_t hash = 2166136261u;
    for (const auto byte : bytes) {
        hash = (hash ^ byte) * 16777619u;
    }
    return hash;
}

} // namespace tavro::fuzz
