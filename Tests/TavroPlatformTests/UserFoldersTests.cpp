/*
 * Feeds UserFolders::resolve a made-up environment and the text of a user-dirs file, then compares
 * the four resulting folders, so neither the real environment nor the disk plays a part in the
 * expected values.
 */
#include "TavroPlatform/UserFolders.hpp"

#include <gtest/gtest.h>

#include <map>

namespace tavro {
namespace {

TEST(UserFolders, FollowTheXdgRules)
{
    struct Case {
        std::map<std::string, std::string> environment;
        // Holds the file's contents, not its path; nullopt stands for having no such text.
        std::optional<std::string> userDirs;
        UserFolders expected;
    };
    // "$HOME/Dokumente" expands to /home/ada/Dokumente and an absolute path is taken as it is, but
    // a bare "$HOME" does not count as a documents folder and falls back to /home/ada/Documents.
    const Case cases[] = {
        {{{"HOME", "/home/ada"}}, std::nullopt,
         {"/home/ada", "/home/ada/.config", "/home/ada/Documents", "/home/ada/.local/state"}},
        {{{"HOME", "/home/ada"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_STATE_HOME", "/state"}}, std::nullopt,
         {"/home/ada", "/cfg", "/home/ada/Documents", "/state"}},
        // Relative and empty values count as unset.
        {{{"HOME", "/home/ada"}, {"XDG_CONFIG_HOME", "cfg"}, {"XDG_STATE_HOME", ""}}, std::nullopt,
         {"/home/ada", "/home/ada/.config", "/home/ada/Documents", "/home/ada/.local/state"}},
        {{{"HOME", "/home/ada"}}, "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
         {"/home/ada", "/home/ada/.config", "/home/ada/Dokumente", "/home/ada/.local/state"}},
        {{{"HOME", "/home/ada"}}, "XDG_DOCUMENTS_DIR=\"/data/docs\"\n",
         {"/home/ada", "/home/ada/.config", "/data/docs", "/home/ada/.local/state"}},
        {{{"HOME", "/home/ada"}}, "XDG_DOCUMENTS_DIR=\"$HOME\"\n",
         {"/home/ada", "/home/ada/.config", "/home/ada/Documents", "/home/ada/.local/state"}},
    };
    for (const auto& c : cases) {
        const auto folders = UserFolders::resolve(
            [&](const char* name) -> std::optional<std::string> {
                const auto found = c.environment.find(name);
                // Keeps an unset variable (nullopt) apart from one set to an empty string, which
                // the XDG_STATE_HOME case relies on.
                return found == c.environment.end() ? std::nullopt : std::optional(found->second);
            },
            c.userDirs);
        EXPECT_EQ(folders.home, c.expected.home);
        EXPECT_EQ(folders.configHome, c.expected.configHome);
        EXPECT_EQ(folders.documents, c.expected.documents);
        EXPECT_EQ(folders.stateHome, c.expected.stateHome);
    }
}

} // namespace
} // namespace tavro
