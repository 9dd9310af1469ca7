#include "TavroCore/ParserPattern.hpp"

namespace tavro {

namespace {

std::int32_t groupNumber(const icu::RegexPattern& pattern, const char* name)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t number = pattern.groupNumberFromName(name, -1, status);
    return U_SUCCESS(status) ? number : -1;
}

std::string describe(UErrorCode status, const UParseError& where)
{
    std::string text = "Regex: ";
    text += u_errorName(status);
    if (where.line > 1) {
        text += " (line " + std::to_string(where.line) + ", position " + std::to_string(where.offset) + ")";
    } else if (where.offset > 0) {
        text += " (position " + std::to_string(where.offset) + ")";
    }
    return text;
}

UBool U_CALLCONV keepSearching(const void* budget, std::int32_t)
{
    // The context is the budget handed over as mutable in MatcherLease::reset.
    return static_cast<SearchBudget*>(const_cast<void*>(budget))->allowsMore();
}

} // namespace

bool SearchBudget::allowsMore()
{
    const auto now = std::chrono::steady_clock::now();
    if (!deadline_) {
        deadline_ = now + length_;
    }
    return now < *deadline_;
}

std::shared_ptr<const ParserPattern> compilePattern(const Text& source, std::uint32_t flags, std::string& failure)
{
    UParseError where{};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> pattern(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(source.str()), flags, where, status));
    if (U_FAILURE(status) || !pattern) {
        failure = describe(status, where);
        return nullptr;
    }
    auto compiled = std::make_shared<ParserPattern>();
    compiled->value = groupNumber(*pattern, "value");
    compiled->unit = groupNumber(*pattern, "unit");
    compiled->status = groupNumber(*pattern, "status");
    compiled->sign = groupNumber(*pattern, "sign");
    compiled->id = groupNumber(*pattern, "id");
    compiled->pattern = std::move(pattern);
    return compiled;
}

MatcherLease::MatcherLease(const ParserPattern& pattern) : pattern_(&pattern)
{
    std::lock_guard lock(pattern.spareMutex);
    if (!pattern.spareMatchers.empty()) {
        matcher_ = std::move(pattern.spareMatchers.back());
        pattern.spareMatchers.pop_back();
    }
}

MatcherLease::~MatcherLease()
{
    if (matcher_) {
        std::lock_guard lock(pattern_->spareMutex);
        pattern_->spareMatchers.push_back(std::move(matcher_));
    }
}

icu::RegexMatcher* MatcherLease::reset(const icu::UnicodeString& line, SearchBudget& budget)
{
    UErrorCode status = U_ZERO_ERROR;
    if (matcher_) {
        matcher_->reset(line);
    } else {
        matcher_.reset(pattern_->pattern->matcher(line, status));
    }
    if (matcher_ && U_SUCCESS(status)) {
        matcher_->setMatchCallback(keepSearching, &budget, status);
    }
    if (U_FAILURE(status)) {
        matcher_.reset();
    }
    return matcher_.get();
}

Search search(const ParserPattern& pattern, const icu::UnicodeString& line, SearchBudget& budget)
{
    MatcherLease lease(pattern);
    icu::RegexMatcher* matcher = lease.reset(line, budget);
    if (!matcher) {
        return {};
    }
    UErrorCode status = U_ZERO_ERROR;
    const bool found = matcher->find(status);
    if (U_FAILURE(status)) {
        return {};
    }
    return {found ? Outcome::found : Outcome::notFound, std::move(lease)};
}

} // namespace tavro
