/*
 * Checks what the site renderer does when it cannot render: its exit status, its message and what
 * it leaves on disk. run() is called within the test process and prints to a string stream. Status
 * 2 goes with the usage text, status 1 with a line that begins with "Fehler: ". The tests work
 * inside a TempFolder, so that leftovers can be listed.
 */
#include "Support/TempFolder.hpp"
#include "TavroApp/Site/SiteRenderer.hpp"
#include "TavroCore/TemplateLibrary.hpp"
#include "TavroPlatform/Environment.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>

namespace tavro {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

TEST(SiteRenderer, WithoutAFolderItPrintsTheUsageAndMakesNothing)
{
    test::TempFolder parent;
    // The last case does name a folder, but in front of the option, where it does not count.
    const std::vector<std::vector<std::string>> cases{
        {"qx_tavro"},
        {"qx_tavro", "--render-site"},
        {"qx_tavro", (parent / "out").string(), "--render-site"},
    };
    for (const auto& arguments : cases) {
        std::ostringstream out;
        EXPECT_EQ(SiteRenderer::run(arguments, {.out = &out, .temporaryParent = parent.path()}), 2);
        EXPECT_EQ(out.str(), "Aufruf: qx_tavro --render-site ORDNER\n");
    }
    EXPECT_THAT(test::namesIn(parent.path()), IsEmpty());
}

// TMPDIR for the life of the object.
class TemporaryFolderVariable {
public:
    // The old value is read before the body replaces it; no value means that the variable was not
    // set.
    explicit TemporaryFolderVariable(const std::filesystem::path& folder) : previous_(environmentVariable("TMPDIR"))
    {
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    // Restores the old state, so that the next turn of a loop and later tests find the environment
    // unchanged.
    ~TemporaryFolderVariable() { previous_ ? ::setenv("TMPDIR", previous_->c_str(), 1) : ::unsetenv("TMPDIR"); }

private:
    std::optional<std::string> previous_;
};

// The system's temporary folder is looked up only when a render needs one: a TMPDIR that
// is missing or a file leaves the usage case alone and makes a render fail with a message.
TEST(SiteRenderer, AnUnusableSystemTemporaryFolderIsAnErrorNotACrash)
{
    // Made before TMPDIR changes, since this folder needs a usable temporary folder itself.
    test::TempFolder parent;
    test::writeText(parent / "file", "");
    for (const auto& unusable : {parent / "missing", parent / "file"}) {
        const TemporaryFolderVariable variable(unusable);
        std::ostringstream usage;
        // No temporaryParent is given, so only the system's folder could serve.
        EXPECT_EQ(SiteRenderer::run({"qx_tavro", "--render-site"}, {.out = &usage}), 2);
        EXPECT_EQ(usage.str(), "Aufruf: qx_tavro --render-site ORDNER\n");

        std::ostringstream out;
        EXPECT_EQ(SiteRenderer::run({"qx_tavro", "--render-site", (parent / "out").string()}, {.out = &out}), 1);
        EXPECT_THAT(out.str(), StartsWith("Fehler: ")) << unusable;
        // One newline means one message, with no further line before or after it.
        EXPECT_EQ(std::ranges::count(out.str(), '\n'), 1) << out.str();
    }
    // "out" is made although both renders fail; "missing" is not created.
    EXPECT_THAT(test::namesIn(parent.path()), ElementsAre("file", "out"));
}

TEST(SiteRenderer, AMissingTemplateIsReportedAndLeavesNothingRunningOrBehind)
{
    test::TempFolder parent;
    auto templates = TemplateLibrary::builtIn();
    // Takes out a single template, so the message has to name exactly this one.
    std::erase_if(templates, [](const DeviceTemplate& candidate) { return candidate.id == Text("sartorius-sbi16"); });
    std::ostringstream out;
    const int status = SiteRenderer::run({"qx_tavro", "--render-site", (parent / "out").string()},
                                         {.out = &out,
                                          .templates = [&] { return templates; },
                                          .temporaryParent = parent.path()});
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out.str(), "Fehler: Vorlage sartorius-sbi16 fehlt\n");
    // The output folder is made first; no picture, no temporary folder, no simulator stays.
    EXPECT_THAT(test::namesIn(parent.path()), ElementsAre("out"));
    EXPECT_THAT(test::namesIn(parent / "out"), IsEmpty());
}

} // namespace
} // namespace tavro
