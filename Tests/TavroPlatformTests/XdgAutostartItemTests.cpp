/*
 * Checks how the autostart entry is built, switched on and off, and reported when it fails. The
 * first tests look only at the strings that execValue and entryFile return. The later ones give an
 * entry path inside a temporary folder to an item and compare what isEnabled says with the file on
 * disk. That file is the only state: the test edits it directly between calls, so isEnabled has to
 * read it afresh.
 */
#include "Support/TempFolder.hpp"
#include "TavroPlatform/XdgAutostartItem.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>

namespace tavro {
namespace {

using ::testing::HasSubstr;

TEST(XdgAutostartItem, ExecValueQuotesThePathAndEscapesItTwice)
{
    const struct {
        const char* program;
        const char* exec;
    } cases[] = {
        {"/usr/bin/qx_tavro", R"("/usr/bin/qx_tavro")"},
        {"/opt/qx Tavro/qx_tavro", R"("/opt/qx Tavro/qx_tavro")"},
        // A field code would be replaced by the session: a literal "%" is doubled.
        {"/opt/100%/qx_tavro", R"("/opt/100%%/qx_tavro")"},
        // Inside the quotes " ` $ \ take a backslash; then every backslash is escaped again.
        {R"(/opt/a"b`c$d\e/qx_tavro)", R"("/opt/a\\"b\\`c\\$d\\\\e/qx_tavro")"},
        {"/opt/line\nbreak", R"("/opt/line\nbreak")"},
    };
    // A lone backslash in the path ends up as four: two from the quoting, each doubled by the
    // second escape. A real line break becomes one backslash and an "n", since only the second
    // escape touches it; left raw, it would end the Exec line early.
    for (const auto& [program, exec] : cases) {
        EXPECT_EQ(XdgAutostartItem::execValue(program), exec) << program;
    }
}

TEST(XdgAutostartItem, EntryFileTellsDevelopmentBuildsApart)
{
    EXPECT_EQ(XdgAutostartItem::entryFile("/home/ada/.config", false), "/home/ada/.config/autostart/qx-tavro.desktop");
    EXPECT_EQ(XdgAutostartItem::entryFile("/home/ada/.config", true),
              "/home/ada/.config/autostart/qx-tavro-dev.desktop");
}

TEST(XdgAutostartItem, RegisteringWritesAnEntryThatHiddenSwitchesOff)
{
    test::TempFolder folder;
    const auto file = XdgAutostartItem::entryFile(folder.path(), false);
    XdgAutostartItem item(file, "/opt/qx Tavro/qx_tavro", "qx Tavro");
    EXPECT_FALSE(item.isEnabled());

    item.registerItem();
    EXPECT_TRUE(item.isEnabled());
    EXPECT_EQ(test::readText(file), "[Desktop Entry]\n"
                                    "Type=Application\n"
                                    "Name=qx Tavro\n"
                                    "Exec=\"/opt/qx Tavro/qx_tavro\"\n"
                                    "Terminal=false\n"
                                    "X-GNOME-Autostart-enabled=true\n");

    // The spaces around "=" are deliberate: they must not hide the key.
    // X-GNOME-Autostart-enabled=true is still in the file, so Hidden has to win over it.
    test::writeText(file, test::readText(file) + "Hidden = true\n");
    EXPECT_FALSE(item.isEnabled());
    // Registering again must undo the Hidden line, not merely find that the file exists.
    item.registerItem();
    EXPECT_TRUE(item.isEnabled());

    item.unregisterItem();
    EXPECT_FALSE(item.isEnabled());
    EXPECT_FALSE(std::filesystem::exists(file));
    item.unregisterItem(); // already gone
}

TEST(XdgAutostartItem, FailuresNameTheFileAndTheReason)
{
    test::TempFolder folder;
    // The configuration folder is a file, so the autostart folder cannot be made.
    test::writeText(folder / "config", "");
    XdgAutostartItem item(XdgAutostartItem::entryFile(folder / "config", false), "/usr/bin/qx_tavro", "qx Tavro");
    try {
        item.registerItem();
        FAIL() << "registered";
    } catch (const LoginItemError& error) {
        // The action keeps its {path} placeholder unfilled; the path and the errno value travel
        // beside it.
        EXPECT_EQ(error.action(), "Could not create the folder {path}");
        EXPECT_EQ(error.path(), folder / "config" / "autostart");
        EXPECT_EQ(error.error(), ENOTDIR);
        EXPECT_THAT(error.what(), HasSubstr("autostart"));
    }
    // A path that leads through a regular file reads as "not enabled" and must not throw.
    EXPECT_FALSE(item.isEnabled());
}

} // namespace
} // namespace tavro
