#include "TavroCore/ParseRule.hpp"

namespace tavro {

void hashAppend(Hasher& hasher, const ParseRule& rule)
{
    hashAll(hasher, rule.pattern, rule.stableStatuses, rule.unstableStatuses, rule.ignorePattern, rule.errorPattern,
            rule.decimalSeparator, rule.caseInsensitive, rule.unstableWhenUnitMissing, rule.textValue, rule.decoder);
}

} // namespace tavro
