/*
 * Switches number formatting to a decimal comma for the object's lifetime. Installed German
 * locales are tried first; failing that, one is compiled into a temporary folder and found through
 * LOCPATH, which must be set before setlocale looks it up.
 */
#include "Support/CommaLocale.hpp"

#include <clocale>
#include <cstdlib>

namespace tavro::test {

CommaLocale::CommaLocale()
{
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
        if (std::setlocale(LC_NUMERIC, name)) {
            return;
        }
    }
    // Only LC_NUMERIC is defined.
    folder_.emplace("tavro-locale");
    writeText(*folder_ / "comma.def", "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"\"\n"
                                      "grouping -1\nEND LC_NUMERIC\n");
    const auto command = "localedef -c -i '" + (*folder_ / "comma.def").string() + "' -f UTF-8 '"
                         + (*folder_ / "comma.UTF-8").string() + "' >/dev/null 2>&1";
    [[maybe_unused]] const int status = std::system(command.c_str()); // warns about the missing categories
    ::setenv("LOCPATH", folder_->path().c_str(), 1);
    std::setlocale(LC_NUMERIC, "comma.UTF-8");
}

CommaLocale::~CommaLocale()
{
    std::setlocale(LC_NUMERIC, "C");
    // The folder exists only if the constructor built a locale, and so set LOCPATH.
    if (folder_) {
        ::unsetenv("LOCPATH");
    }
}

} // namespace tavro::test
