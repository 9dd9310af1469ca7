/*
 * Feeds a framing rule into a Hasher: the whole-rule overload passes on its variant, whose index
 * is mixed in before the matching overload here adds that alternative's fields.
 */
#include "TavroCore/FramingRule.hpp"

namespace tavro {

void hashAppend(Hasher& hasher, const FramingRule::Terminator& rule)
{
    hashAppend(hasher, rule.terminator);
}

void hashAppend(Hasher& hasher, const FramingRule::StartEnd& rule)
{
    hashAll(hasher, rule.start, rule.end);
}

void hashAppend(Hasher& hasher, const FramingRule::FixedLength& rule)
{
    hashAppend(hasher, rule.length);
}

void hashAppend(Hasher& hasher, const FramingRule::IdleGap& rule)
{
    hashAppend(hasher, rule.milliseconds);
}

void hashAppend(Hasher& hasher, const FramingRule& rule)
{
    // Because the index goes in first, a FixedLength of 5 and an IdleGap of 5 mix different words.
    hashAppend(hasher, rule.value);
}

} // namespace tavro
