#include "Support/TempFolder.hpp"
#include "TavroApp/Site/SiteRenderer.hpp"
#include "TavroCore/TemplateLibrary.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace tavro {
namespace {

using ::testing::IsEmpty;

TEST(SiteRenderer, WithoutAFolderItPrintsTheUsageAndMakesNothing)
{
    test::TempFolder parent;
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

TEST(SiteRenderer, AMissingTemplateIsReportedAndLeavesNothingRunningOrBehind)
{
    test::TempFolder parent;
    auto templates = TemplateLibrary::builtIn();
    std::erase_if(templates, [](const DeviceTemplate& candidate) { return candidate.id == Text("sartorius-sbi16"); });
    std::ostringstream out;
    const int status = SiteRenderer::run({"qx_tavro", "--render-site", (parent / "out").string()},
                                         {.out = &out,
                                          .templates = [&] { return templates; },
                                          .temporaryParent = parent.path()});
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out.str(), "Fehler: Vorlage sartorius-sbi16 fehlt\n");
    // The output folder is made first; no picture, no temporary folder, no simulator stays.
    EXPECT_THAT(test::namesIn(parent.path()), ::testing::ElementsAre("out"));
    EXPECT_THAT(test::namesIn(parent / "out"), IsEmpty());
}

} // namespace
} // namespace tavro
