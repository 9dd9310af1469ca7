#include "TavroCore/OutputRule.hpp"

namespace tavro {

void hashAppend(Hasher& hasher, const TypingOutput& output)
{
    hashAll(hasher, output.template_, output.decimalSeparator, output.fractionDigits, output.onlyWhenFrontmost,
            output.method, output.perChunkDelayMs);
}

void hashAppend(Hasher& hasher, const CSVOutput& output)
{
    hashAll(hasher, output.folder, output.filePerDay, output.decimalSeparator);
}

void hashAppend(Hasher& hasher, const AppleEventsOutput& output)
{
    hashAll(hasher, output.app, output.move);
}

void hashAppend(Hasher& hasher, const FilterRule& filter)
{
    hashAll(hasher, filter.onlyStable, filter.onlyOnChange, filter.minIntervalMs, filter.minValue, filter.maxValue,
            filter.skipZero);
}

void hashAppend(Hasher& hasher, const OutputRule& output)
{
    hashAll(hasher, output.typing, output.csv, output.appleEvents, output.filter);
}

} // namespace tavro
