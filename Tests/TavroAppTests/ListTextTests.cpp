#include "TavroApp/Editor/ListText.hpp"

#include <gtest/gtest.h>

namespace tavro {
namespace {

using Texts = std::vector<Text>;

TEST(ListText, StatusListsDropEmptyPiecesBeforeTrimming)
{
    const struct {
        const char* typed;
        Texts list;
    } cases[] = {
        {"S, SD", {"S", "SD"}},
        {"S,,SD,", {"S", "SD"}},
        {"S, ,SD", {"S", "", "SD"}}, // blanks only: an empty entry
        {"", {}},
        {",", {}},
        {"\tS\u00a0, S", {"S", "S"}}, // tab and no-break space are blanks; repeats stay
        {" a b ", {"a b"}},
    };
    for (const auto& [typed, list] : cases) {
        EXPECT_EQ(ListText::statusList(typed), list) << typed;
    }
}

TEST(ListText, ApplicationListsDropWhatIsEmptyAfterTrimming)
{
    const struct {
        const char* typed;
        Texts list;
    } cases[] = {
        {" com.a , ,,com.b, ", {"com.a", "com.b"}},
        {"com.a,com.a", {"com.a", "com.a"}},
        {"", {}},
    };
    for (const auto& [typed, list] : cases) {
        EXPECT_EQ(ListText::applicationList(typed), list) << typed;
    }
}

TEST(ListText, ListsShowJoinedAndOptionalTextsKeepBlanks)
{
    EXPECT_EQ(ListText::joined({"S", "", "SD"}), "S, , SD");
    EXPECT_EQ(ListText::joined({}), "");
    EXPECT_EQ(ListText::optionalText(""), std::nullopt);
    EXPECT_EQ(ListText::optionalText(" "), Text(" "));
}

} // namespace
} // namespace tavro
