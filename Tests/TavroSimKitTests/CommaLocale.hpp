#pragma once

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tavro::test {

// Makes LC_NUMERIC a locale whose decimal point is a comma, as on a German desktop once
// the application has called setlocale; restores the C locale after. Builds the locale
// with localedef when no German one is installed.
class CommaLocale {
public:
    CommaLocale()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
            if (std::setlocale(LC_NUMERIC, name)) {
                return;
            }
        }
        folder_ = std::filesystem::temp_directory_path() / ("tavro-sim-locale-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        std::ofstream(folder_ / "comma.def") << "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"\"\n"
                                                "grouping -1\nEND LC_NUMERIC\n";
        const auto command = "localedef -c -i '" + (folder_ / "comma.def").string() + "' -f UTF-8 '"
            + (folder_ / "comma.UTF-8").string() + "' >/dev/null 2>&1";
        [[maybe_unused]] const int status = std::system(command.c_str());
        ::setenv("LOCPATH", folder_.c_str(), 1);
        std::setlocale(LC_NUMERIC, "comma.UTF-8");
    }

    ~CommaLocale()
    {
        std::setlocale(LC_NUMERIC, "C");
        if (!folder_.empty()) {
            ::unsetenv("LOCPATH");
            std::filesystem::remove_all(folder_);
        }
    }

    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

private:
    std::filesystem::path folder_;
};

} // namespace tavro::test
