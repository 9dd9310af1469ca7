#pragma once

#include "TavroCore/Text.hpp"

#include <unicode/regex.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavro {

// A compiled ICU expression with the numbers of its named groups; immutable once built
// but for its spare matchers, so parsers on several threads can share it.
struct ParserPattern {
    std::unique_ptr<icu::RegexPattern> pattern;
    // Numbers of the named groups; -1 when the pattern has no such group.
    std::int32_t value = -1;
    std::int32_t unit = -1;
    std::int32_t status = -1;
    std::int32_t sign = -1;
    std::int32_t id = -1;

    // Making a matcher costs more than most matches, so finished ones wait here for the
    // next parse, on whichever thread it runs.
    mutable std::mutex spareMutex;
    mutable std::vector<std::unique_ptr<icu::RegexMatcher>> spareMatchers;
};

// The compiled expression, or null with the reason ("Regex: ..." and ICU's error name)
// in failure.
std::shared_ptr<const ParserPattern> compilePattern(const Text& source, std::uint32_t flags, std::string& failure);

enum class Outcome { found, notFound, failed };

// The time that the searches of one frame may take together. ICU calls back once every
// 10,000 backtracking steps; the clock starts at the first call, so a quick search never
// reads it, and a search may overrun the budget by one such stretch.
class SearchBudget {
public:
    explicit SearchBudget(std::chrono::steady_clock::duration length) : length_(length) {}

    // False once the budget is spent.
    bool allowsMore();

private:
    std::chrono::steady_clock::duration length_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
};

// A matcher borrowed from a pattern's spares (or newly made) and returned when done.
class MatcherLease {
public:
    MatcherLease() = default;
    explicit MatcherLease(const ParserPattern& pattern);
    MatcherLease(MatcherLease&&) = default;
    MatcherLease& operator=(MatcherLease&&) = delete;
    ~MatcherLease();

    // The matcher set to line, which must outlive the lease's use of it, and to stop when
    // the budget is spent; the budget must outlive the searches too.
    icu::RegexMatcher* reset(const icu::UnicodeString& line, SearchBudget& budget);

    const icu::RegexMatcher& operator*() const { return *matcher_; }

private:
    const ParserPattern* pattern_ = nullptr;
    std::unique_ptr<icu::RegexMatcher> matcher_;
};

struct Search {
    Outcome outcome = Outcome::failed;
    MatcherLease matcher;
};

// The first match anywhere in line. Failed when ICU gives up, above all when the budget is
// spent. The matcher refers to line, which must outlive it.
Search search(const ParserPattern& pattern, const icu::UnicodeString& line, SearchBudget& budget);

} // namespace tavro
