/*
 * Checks that random UUIDs have the right format, differ and survive a round trip through text,
 * and that parsing accepts either case but no deviation in form.
 */
#include "TavroPlatform/Uuid.hpp"

#include <gtest/gtest.h>

#include <set>

namespace tavro {
namespace {

TEST(Uuid, RandomIsVersion4WithUpperCaseText)
{
    std::set<Uuid> seen;
    for (int i = 0; i < 100; ++i) {
        const auto uuid = Uuid::random();
        EXPECT_EQ(uuid.bytes()[6] >> 4, 4);
        // The top two bits must be 10, so the digit at this place in the text is 8, 9, A or B.
        EXPECT_EQ(uuid.bytes()[8] & 0xC0, 0x80);
        const auto text = uuid.text();
        EXPECT_EQ(text.size(), 36u);
        EXPECT_EQ(text.find_first_of("abcdef"), std::string::npos) << text;
        EXPECT_EQ(Uuid::parse(text), uuid);
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(Uuid, ParsesEitherCaseAndRejectsMalformedText)
{
    const auto upper = Uuid::parse("6F1C2A3B-0D4E-4F5A-8B6C-7D8E9F0A1B2C");
    ASSERT_TRUE(upper);
    EXPECT_EQ(Uuid::parse("6f1c2a3b-0d4e-4f5a-8b6c-7d8e9f0a1b2c"), upper);
    EXPECT_EQ(upper->text(), "6F1C2A3B-0D4E-4F5A-8B6C-7D8E9F0A1B2C");

    // In turn: empty, no dashes, a digit short, a digit too many, a wrong separator, a letter
    // outside A to F, and a leading space, which is not trimmed.
    for (const char* bad : {"", "6F1C2A3B0D4E4F5A8B6C7D8E9F0A1B2C", "6F1C2A3B-0D4E-4F5A-8B6C-7D8E9F0A1B2",
                            "6F1C2A3B-0D4E-4F5A-8B6C-7D8E9F0A1B2CC", "6F1C2A3B_0D4E-4F5A-8B6C-7D8E9F0A1B2C",
                            "GF1C2A3B-0D4E-4F5A-8B6C-7D8E9F0A1B2C", " 6F1C2A3B-0D4E-4F5A-8B6C-7D8E9F0A1B2C"}) {
        EXPECT_FALSE(Uuid::parse(bad)) << bad;
    }
}

} // namespace
} // namespace tavro
