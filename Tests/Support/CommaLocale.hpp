#pragma once

#include "Support/TempFolder.hpp"

#include <optional>

namespace tavro::test {

// Makes LC_NUMERIC a locale whose decimal point is a comma, as a German desktop session
// does once the application has called setlocale; restores the C locale after. Builds
// such a locale with localedef when no German one is installed. Check localeconv() for
// the comma: a machine without either gives none.
class CommaLocale {
public:
    CommaLocale();
    ~CommaLocale();
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

private:
    // Where the built locale lives.
    std::optional<TempFolder> folder_;
};

} // namespace tavro::test
