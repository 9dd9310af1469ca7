/*
 * Checks, character for character, the weight lines and command replies of simulated scales and
 * gauges, without opening a terminal. Most tests are tables: expectPrintLines passes a Scale to a
 * model's printLine, while expectReplies passes a command to respond and then looks at the tare.
 * Every table row gets a fresh WeightState, so a tare set by one row can't reach the next. Tests
 * that need state to carry over between commands build the model and the WeightState themselves.
 * Expected lines have no line end, because a model reports its terminator separately.
 */
#include "ModelCases.hpp"
#include "TavroSimKit/MTSICSSim.hpp"
#include "TavroSimKit/SartoriusSim.hpp"

#include <gtest/gtest.h>

namespace tavro {
namespace {

using test::expectPrintLines;
using test::expectReplies;
using test::lines;
using test::Scale;

// Each of these differs from a default Scale in one member, so a row that uses one shows the
// effect of that condition alone.
const Scale unstable{.stable = false};
const Scale overload{.overload = true};
const Scale negative{.weight = -8.09};
// An empty SimReply means the model stays silent, which is a different result from answering with
// an error line such as ES.
const SimReply none = std::nullopt;

TEST(CommandModelTests, Generic)
{
    // The number is right-aligned in ten columns whatever its decimals: six spaces before 8.09,
    // four before 1.5000. Instability and overload leave no trace in this format.
    expectPrintLines("generic", {
        {{}, "      8.09 g"},
        {unstable, "      8.09 g"},
        {overload, "      8.09 g"},
        {negative, "     -8.09 g"},
        {{.weight = 1.5}, "    1.5000 kg", "kg", 4},
    });
    const auto value = lines({"      8.09 g"});
    // The third member says that the command must set the tare to the whole weight, here 8.09. PP
    // gets no reply although P does, so commands are matched whole and not by prefix.
    expectReplies("generic", {
        {"P", value},
        {"p", value},
        {"?", value},
        {"Z", lines({"OK"}), true},
        {"t", lines({"OK"}), true},
        {"PP", none},
        {"X", none},
    });
}

TEST(CommandModelTests, MTSICS)
{
    // The two-part status is followed by a space and a ten-column number. An overload replaces the
    // number altogether.
    expectPrintLines("mtsics", {
        {{}, "S S       8.09 g"},
        {unstable, "S D       8.09 g"},
        {overload, "S +"},
        {negative, "S S      -8.09 g"},
    });
    const auto value = lines({"S S       8.09 g"});
    expectReplies("mtsics", {
        {"S", value},
        {"S", lines({"S I"}), false, unstable},
        {"S", lines({"S +"}), false, overload},
        {"SI", lines({"S D       8.09 g"}), false, unstable},
        {"SI", lines({"S +"}), false, overload},
        {"SIR", value},
        {"SU", value},
        {"SIU", value},
        {"s", lines({"ES"})},
        {"Z", lines({"Z A"}), true},
        {"ZI", lines({"ZI S"}), true},
        {"T", lines({"T S     8.0912 g"}), true, {.weight = 8.0912}, "g", 4},
        {"TI", lines({"TI S       8.09 g"}), true},
        {"@", lines({"I4 A \"0123456789\""})},
        {"I4", lines({"I4 A \"0123456789\""})},
        {"C", lines({"C B", "C A"})},
        {"I1", lines({"I1 A \"01\" \"2.30\" \"2.22\" \"\" \"\""})},
        {"SI ", lines({"ES"})},
        {"XYZ", lines({"ES"})},
    });
}

TEST(CommandModelTests, MTSICSTareThenWeighGivesZero)
{
    MTSICSSim sim;
    // The zero settling time (third argument) lets T succeed at once, and the limit of 1e6 keeps
    // the weight clear of overload.
    WeightState state(8.0912, 0, 0, 1e6);
    EXPECT_EQ(sim.respond("T", state, "g", 4), test::lines({"T S     8.0912 g"}));
    EXPECT_EQ(state.tare(), 8.0912);
    // The same state goes through both calls, so SI sees the tare T stored: 8.0912 - 8.0912 is
    // exactly zero, printed with the four decimals asked for.
    EXPECT_EQ(sim.respond("SI", state, "g", 4), test::lines({"S S     0.0000 g"}));
}

TEST(CommandModelTests, MTSICSClearTareLeavesTheSettlingTimeAlone)
{
    MTSICSSim sim;
    // The weight counts as settled from the start despite the settling time of 60,000 ms, so a
    // later unstable reply could only come from something restarting that time.
    WeightState state(8.09, 0, 60'000, 1e6);
    state.setTareValue(3);
    EXPECT_EQ(sim.respond("TAC", state, "g", 2), test::lines({"TAC A"}));
    EXPECT_EQ(state.tare(), 0);
    // A restarted settling time of a minute would make this unstable.
    EXPECT_EQ(sim.respond("SI", state, "g", 2), test::lines({"S S       8.09 g"}));
}

TEST(CommandModelTests, PM)
{
    // The status takes two columns, S being padded with a space, so the ten-column number starts
    // at the same place whether the line opens with S or SD.
    expectPrintLines("pm", {
        {{}, "S       8.09 g"},
        {unstable, "SD      8.09 g"},
        {overload, "SI+"},
        {negative, "S      -8.09 g"},
    });
    const auto value = lines({"S       8.09 g"});
    // Unlike MT-SICS, this model accepts lower case. Z isn't one of its commands: it gets ES and
    // must leave the tare at zero.
    expectReplies("pm", {
        {"S", value},
        {"si", value},
        {"SIR", value},
        {"SI", lines({"SI+"}), false, overload},
        {"T", lines({"TA"}), true},
        {"ti", lines({"TA"}), true},
        {"Z", lines({"ES"})},
    });
}

TEST(CommandModelTests, Sartorius)
{
    // A line is always 14 characters here: sign, nine columns of number, a space and a
    // three-column unit. Longer units are cut, so ozt1 becomes ozt. A blank unit marks an unstable
    // weight, and High wins when the weight is both unstable and overloaded.
    expectPrintLines("sartorius16", {
        {{}, "+     8.09 g  "},
        {unstable, "+     8.09    "},
        {overload, "      High    "},
        {{.weight = 8.09, .stable = false, .overload = true}, "      High    "},
        {negative, "-     8.09 g  "},
        {{}, "+     8.09 kg ", "kg"},
        {{}, "+     8.09 ozt", "ozt1"},
    });
    // The same 14 characters follow N and five spaces, making 20. With CR LF the two formats come
    // to 16 and 22 bytes.
    expectPrintLines("sartorius22", {
        {{}, "N     +     8.09 g  "},
        {overload, "N           High    "},
    });
    // Commands need the ESC prefix and upper case. The three taring commands answer nothing, so
    // only the tare shows that they worked.
    expectReplies("sartorius16", {
        {"\x1BP", lines({"+     8.09 g  "})},
        {"\x1BT", none, true},
        {"\x1BU", none, true},
        {"\x1BV", none, true},
        {"\x1Bp", none},
        {"P", none},
    });
    expectReplies("sartorius22", {{"\x1BP", lines({"N     +     8.09 g  "})}});
    // The error line has the same 14 columns as a value line without its N prefix.
    EXPECT_EQ(SartoriusSim(true).errorLine().size(), 14u);
}

TEST(CommandModelTests, Ohaus)
{
    // The unit is right-aligned in five columns, but a longer one such as carats is kept whole and
    // lengthens the line. Overload isn't shown.
    expectPrintLines("ohaus", {
        {{}, "       8.09     g"},
        {unstable, "       8.09     g ?"},
        {overload, "       8.09     g"},
        {negative, "      -8.09     g"},
        {{}, "       8.09 grams", "grams"},
        {{}, "       8.09 carats", "carats"},
    });
    // This variant pads the end to five columns, with or without the question mark, so the line
    // length doesn't change with stability.
    expectPrintLines("ohausScout", {
        {{}, "       8.09     g     "},
        {unstable, "       8.09     g ?   "},
    });
    const auto value = lines({"       8.09     g"});
    // SP stays silent while the weight is unstable instead of reporting an error.
    expectReplies("ohaus", {
        {"IP", value},
        {"P", value},
        {"SP", value},
        {"SP", none, false, unstable},
        {"T", lines({"OK!"}), true},
        {"Z", lines({"OK!"}), true},
        {"PSN", lines({"0123456789"})},
        {"p", lines({"ES"})},
    });
}

TEST(CommandModelTests, Kern)
{
    // The minus sign has a fixed column of its own, apart from the ten-column number, so it
    // doesn't move with the digits.
    expectPrintLines("kern", {
        {{}, "        8.09 g  "},
        {unstable, "        8.09    "},
        {overload, "            Error"},
        {negative, " -      8.09 g  "},
    });
    // w prints in either state, s only when stable. Unknown characters are ignored without an
    // error line.
    expectReplies("kern", {
        {"w", lines({"        8.09 g  "})},
        {"w", lines({"        8.09    "}), false, unstable},
        {"s", lines({"        8.09 g  "})},
        {"s", none, false, unstable},
        {"t", none, true},
        {"W", none},
        {"1", none},
    });
}

TEST(CommandModelTests, AAndD)
{
    // The number is zero-padded to eight characters after its sign and the unit right-aligned in
    // three. Both are minimum widths: 1234567.50 and carat go out uncut.
    expectPrintLines("and", {
        {{}, "ST,+00008.09  g"},
        {unstable, "US,+00008.09  g"},
        {overload, "OL,+9999999E+19"},
        {negative, "ST,-00008.09  g"},
        {{.weight = 1234567.5}, "ST,+1234567.50  g"},
        {{}, "ST,+00008.09 kg", "kg"},
        {{}, "ST,+00008.09pcs", "pcs"},
        {{}, "ST,+00008.09carat", "carat"},
    });
    const auto value = lines({"ST,+00008.09  g"});
    // The taring commands are silent, yet an unknown command is not: it gets EC,E01.
    expectReplies("and", {
        {"Q", value},
        {"SI", value},
        {"SIR", value},
        {"S", value},
        {"\x1BP", value},
        {"T", none, true},
        {"Z", none, true},
        {"R", none, true},
        {"q", lines({"EC,E01"})},
    });
}

TEST(CommandModelTests, Radwag)
{
    // After the command come separate columns for the stability mark and the sign, then ten for
    // the number. The overload mark ^ takes precedence over ?, and the number is still printed.
    expectPrintLines("radwag", {
        {{}, "SI          8.09 g  "},
        {unstable, "SI ?        8.09 g  "},
        {overload, "SI ^        8.09 g  "},
        {{.stable = false, .overload = true}, "SI ^        8.09 g  "},
        {negative, "SI   -      8.09 g  "},
    });
    expectReplies("radwag", {
        {"SI", lines({"SI          8.09 g  "})},
        {"S", lines({"S          8.09 g  "})},
        {"S", lines({"S ?        8.09 g  "}), false, unstable},
        {"T", lines({"T OK"}), true},
        {"Z", lines({"Z OK"}), true},
        {"si", lines({"ES"})},
    });
}

TEST(CommandModelTests, Mitutoyo)
{
    // The sign comes from comparing with zero, not from the sign bit, so -0.0 prints as +0000.000.
    // Unit, instability and overload don't appear.
    expectPrintLines("mitutoyo", {
        {{.weight = 25.418}, "01A+0025.418", "g", 3},
        {{.weight = -0.5}, "01A-0000.500", "mm", 3},
        {{.weight = -0.0}, "01A+0000.000", "", 3},
        {{.weight = 25.418, .stable = false, .overload = true}, "01A+0025.418", "g", 3},
    });
    const auto value = lines({"01A+0025.418"});
    // Even x and DEL count as a request for the value, so no byte tried here is rejected or
    // changes the tare.
    expectReplies("mitutoyo", {
        {"1", value, false, {.weight = 25.418}, "g", 3},
        {"x", value, false, {.weight = 25.418}, "g", 3},
        {"\x7F", value, false, {.weight = 25.418}, "g", 3},
    });
}

} // namespace
} // namespace tavro
