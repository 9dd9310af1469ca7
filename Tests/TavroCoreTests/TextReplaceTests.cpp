#include "TavroCore/TextReplace.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tavro {
namespace {

TEST(TextReplace, ReplaceAll)
{
    struct Case {
        std::string text;
        std::string needle;
        std::string replacement;
        std::string expected;
    };
    const Case cases[] = {
        {"1.50", ".", ",", "1,50"},
        {"1.234.567", ".", "", "1234567"},
        {"no match", ".", ",", "no match"},
        {"", ".", ",", ""},
        {".a.", ".", "<>", "<>a<>"},
        // Left to right, without overlapping.
        {"aaaaa", "aa", "b", "bba"},
        // The inserted text is not searched again.
        {"ab", "a", "aa", "aab"},
        {"{x}", "{x}", "{x}{x}", "{x}{x}"},
        // An empty needle would match everywhere and never advance: it changes nothing.
        {"abc", "", "X", "abc"},
        {"", "", "X", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\" / \"" + c.needle + "\"");
        EXPECT_EQ(replaceAll(c.text, c.needle, c.replacement), c.expected);
    }
}

} // namespace
} // namespace tavro
