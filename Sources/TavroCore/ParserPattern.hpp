#pragma once

#include "TavroCore/Text.hpp"

#include <unicode/regex.h>

#include <cstdint>
#include <memory>
#include <mutex>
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

// A matcher borrowed from a pattern's spares (or newly made) and returned when done.
class MatcherLease {
public:
    MatcherLease() = default;
    explicit MatcherLease(const ParserPattern& pattern);
    MatcherLease(MatcherLease&&) = default;
    MatcherLease& operator=(MatcherLease&&) = delete;
    ~MatcherLease();

    // The matcher set to line, which must outlive the lease's use of it.
    icu::RegexMatcher* reset(const icu::UnicodeString& line, std::int32_t timeLimit);

    const icu::RegexMatcher& operator*() const { return *matcher_; }

private:
    const ParserPattern* pattern_ = nullptr;
    std::unique_ptr<icu::RegexMatcher> matcher_;
};

struct Search {
    Outcome outcome = Outcome::failed;
    MatcherLease matcher;
};

// The first match anywhere in line. Failed when ICU gives up, above all on the time limit.
// The matcher refers to line, which must outlive it.
Search search(const ParserPattern& pattern, const icu::UnicodeString& line, std::int32_t timeLimit);

} // namespace tavro
