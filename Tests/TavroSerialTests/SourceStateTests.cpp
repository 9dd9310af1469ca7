/*
 * Checks that source states compare by case and by reason text, and that a default state is a
 * disconnect without a reason.
 */
#include "TavroSerial/SourceState.hpp"

#include <gtest/gtest.h>

namespace tavro {
namespace {

TEST(SourceState, EqualWhenSameCaseAndSameReason)
{
    using S = SourceState;
    EXPECT_EQ(S(S::Disconnected{}), S());
    EXPECT_NE(S(S::Disconnected{}), S(S::Disconnected{"Peer closed"}));
    // An empty reason is still a reason.
    EXPECT_NE(S(S::Disconnected{""}), S(S::Disconnected{}));
    EXPECT_EQ(S(S::Failed{"x"}), S(S::Failed{"x"}));
    EXPECT_NE(S(S::Failed{"x"}), S(S::Disconnected{"x"}));
    EXPECT_NE(S(S::Connecting{}), S(S::Connected{}));
}

} // namespace
} // namespace tavro
