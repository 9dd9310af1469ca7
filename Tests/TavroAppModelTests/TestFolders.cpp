#include "TestFolders.hpp"

#include "Support/TempFolder.hpp"
#include "TavroAppModel/AppLog.hpp"

#include <cstdlib>
#include <fstream>

namespace tavro::test {

namespace {

// Made before main() runs, so that nothing of the program ever sees the user's own folders.
const struct ProgramFolders {
    TempFolder folder{"tavro-appmodel"};
    ProgramFolders()
    {
        ::setenv("XDG_CONFIG_HOME", (folder.path() / "config").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (folder.path() / "state").c_str(), 1);
        ::unsetenv("QX_TAVRO_CONFIG");
        ::unsetenv("QX_TAVRO_SHOW_SETTINGS");
    }
} programFolders;

} // namespace

const std::filesystem::path& programFolder()
{
    return programFolders.folder.path();
}

std::vector<std::string> logLines()
{
    std::vector<std::string> lines;
    std::ifstream file(AppLog::url());
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    return lines;
}

void clearLog()
{
    std::filesystem::remove(AppLog::url());
}

std::string withoutTime(const std::string& line)
{
    const auto blank = line.find(' ');
    return blank == std::string::npos ? line : line.substr(blank + 1);
}

} // namespace tavro::test
