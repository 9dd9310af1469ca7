/*
 * Covers the models that only print, the registry that finds models by id, and the number
 * formatting they rely on. Print-only models are checked for silence as well as for their output.
 * The registry tests fix the order of the ids, the exact spelling a lookup needs, and each model's
 * line end, error line and command style. The last test switches the process to a comma locale to
 * show that the output doesn't follow it.
 */
#include "ModelCases.hpp"
#include "Support/CommaLocale.hpp"
#include "TavroCore/ToledoContinuous.hpp"
#include "TavroSimKit/MTSICSSim.hpp"
#include "TavroSimKit/PHSim.hpp"
#include "TavroSimKit/ScannerSim.hpp"
#include "TavroSimKit/ToledoSim.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <set>

namespace tavro {
namespace {

using test::expectPrintLines;
using test::Scale;

TEST(PrintModelTests, NoneAnswersAnyCommand)
{
    for (const auto* id : {"toledo", "uwave", "ph", "scanner"}) {
        // A row with only a command expects no reply and an untouched tare, so T and Z must do
        // nothing here.
        test::expectReplies(id, {{"P"}, {"SI"}, {"\x1BP"}, {"1"}, {"T"}, {"Z"}});
        const auto sim = SimModels::named(id);
        EXPECT_FALSE(sim->singleCharCommands()) << id;
    }
}

TEST(PrintModelTests, ToledoPrintsOneStatusWordFrame)
{
    const ToledoSim sim;
    struct Case {
        Scale scale;
        std::string unit;
        int decimals;
        double tare;
        bool unitKg;
    };
    // Of these units only lower-case lb clears the kilogram flag; g, an empty unit and LB all
    // leave it set.
    const Case cases[] = {
        {{}, "g", 2, 0, true},
        {{.weight = 12.5, .stable = false}, "kg", 1, 0, true},
        {{.weight = 3}, "lb", 0, 1, false},
        {{}, "", 2, 0, true},
        {{}, "LB", 2, 0, true},
        // Overload has no place in the frame.
        {{.weight = -4.25, .overload = true}, "g", 2, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << ", unit «" << c.unit << "»");
        const auto state = c.scale.make();
        state->setTareValue(c.tare);
        // The frame carries the net weight and the tare separately: the third case sends 3 - 1 = 2
        // with a tare of 1.
        const auto expected = ToledoContinuous::encode(c.scale.weight - c.tare, c.decimals, c.unitKg, !c.scale.stable,
                                                       true, c.tare);
        EXPECT_EQ(sim.printBytes(*state, c.unit, c.decimals), expected);
        EXPECT_EQ(expected.size(), 18u);
    }
    // The output is a binary frame from printBytes, so the text line is empty, and so is the
    // terminator, which would otherwise separate the frames.
    EXPECT_EQ(sim.printLine(*Scale{}.make(), "g", 2), "");
    EXPECT_EQ(sim.terminator(), "");
    EXPECT_EQ(sim.errorLine(), "");
}

TEST(PrintModelTests, UWave)
{
    // Eleven characters after the sign are a minimum, filled with zeros; the last value needs
    // fifteen and isn't cut. Instability and overload leave no mark.
    expectPrintLines("uwave", {
        {{.weight = 25.418}, "+0000025.418", "mm", 3},
        {{.weight = -1.5}, "-00000001.50", "mm", 2},
        {{.weight = 0, .stable = false, .overload = true}, "+00000000.00"},
        {{.weight = 123456789012.5}, "+123456789012.50"},
    });
}

TEST(PrintModelTests, PHReportHasEightLines)
{
    // The eighth line has no line end, since printLine leaves out the terminator even though it
    // writes the seven inner ones itself.
    const auto report = std::string("<pH>\r\nNormal\r\n24-Jul-05\r\n10:56 AM\r\nPROBE\r\n7.012 pH\r\n0.5 mV\r\n")
        + "25.0 \u00B0C ATC";
    // The second row shows that the report ignores stability, unit and decimals: asked for mV with
    // none, it still says 7.012 pH.
    expectPrintLines("ph", {
        {{.weight = 7.0123}, report},
        {{.weight = 7.0123, .stable = false}, report, "mV", 0},
    });
}

TEST(PrintModelTests, ScannerSendsEachOfItsThreeCodes)
{
    const ScannerSim sim;
    const auto state = Scale{}.make();
    const std::set<std::string> codes{"4006381333931", "9783161484100", "ABC-123"};
    std::set<std::string> seen;
    // The order of the codes isn't fixed, so the loop draws until all three have turned up. If
    // they are equally likely, the chance of missing one in 300 draws is far below one in 10^50.
    for (int i = 0; i < 300 && seen.size() < codes.size(); ++i) {
        const auto code = sim.printLine(*state, "g", 2);
        EXPECT_TRUE(codes.contains(code)) << code;
        seen.insert(code);
    }
    EXPECT_EQ(seen, codes);
}

TEST(PrintModelTests, RegistryListsEveryModelInOrder)
{
    const std::vector<std::string> ids{"generic", "mtsics", "pm", "toledo", "sartorius16", "sartorius22", "ohaus",
                                       "ohausScout", "kern", "and", "radwag", "mitutoyo", "uwave", "ph", "scanner"};
    std::vector<std::string> listed;
    for (const auto& model : SimModels::all()) {
        listed.emplace_back(model->id());
    }
    EXPECT_EQ(listed, ids);

    // The cast shows that the id leads to the right class. The temporary pointer lives until the
    // end of the statement, long enough for the check.
    EXPECT_NE(dynamic_cast<MTSICSSim*>(SimModels::named("mtsics").get()), nullptr);
    EXPECT_NE(dynamic_cast<PHSim*>(SimModels::named("ph").get()), nullptr);
    // A lookup needs the whole id in its exact case: a prefix, an empty string or a trailing space
    // gives null.
    for (const auto* unknown : {"MTSICS", "sartorius", "", "mtsics "}) {
        EXPECT_EQ(SimModels::named(unknown), nullptr) << unknown;
    }
}

TEST(PrintModelTests, LineEndsAndErrorLines)
{
    struct Case {
        const char* id;
        const char* terminator;
        const char* errorLine;
        bool singleChar;
    };
    // Terminators are held as escape text, a backslash and a letter, hence the doubled
    // backslashes; they aren't control bytes yet.
    const Case cases[] = {
        {"generic", "\\r\\n", "ERROR", false},
        {"mtsics", "\\r\\n", "ES", false},
        {"pm", "\\r\\n", "ES", false},
        {"toledo", "", "", false},
        {"sartorius16", "\\r\\n", "   Err 101    ", false},
        {"sartorius22", "\\r\\n", "   Err 101    ", false},
        {"ohaus", "\\r\\n", "ES", false},
        {"ohausScout", "\\r\\n", "ES", false},
        {"kern", "\\r\\n", "            Error", true},
        {"and", "\\r\\n", "EC,E01", false},
        {"radwag", "\\r\\n", "ES", false},
        {"mitutoyo", "\\r", "911", true},
        {"uwave", "\\r", "ST1 01 02 0999999073 99", false},
        {"ph", "\\r\\n", "Error", false},
        {"scanner", "", "", false},
    };
    for (const auto& c : cases) {
        const auto sim = SimModels::named(c.id);
        ASSERT_NE(sim, nullptr) << c.id;
        EXPECT_EQ(sim->terminator(), c.terminator) << c.id;
        EXPECT_EQ(sim->errorLine(), c.errorLine) << c.id;
        EXPECT_EQ(sim->singleCharCommands(), c.singleChar) << c.id;
    }
}

TEST(PrintModelTests, FmtWritesCFormatDigitsWhateverTheLocale)
{
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // 2.5 and 0.125 are exact in binary and so true ties, which go to the even digit: 2 and 0.12.
    // A negative value that rounds to zero keeps its sign, and negative decimals count as none.
    const Case cases[] = {
        {8.09, 2, "8.09"},
        {8.0912, 4, "8.0912"},
        {-1.5, 2, "-1.50"},
        {1234567.5, 2, "1234567.50"},
        {2.5, 0, "2"}, // the binary value's correct rounding, as printf does
        {0.125, 2, "0.12"},
        {-0.0, 2, "-0.00"},
        {-0.001, 2, "-0.00"},
        {1e20, 1, "100000000000000000000.0"},
        {3.14159, -1, "3"},
    };
    test::CommaLocale locale;
    // Without this check the test would pass under a point locale and prove nothing.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "needs a German locale or localedef";
    for (const auto& c : cases) {
        EXPECT_EQ(SimModels::fmt(c.value, c.decimals), c.text) << c.value << " with " << c.decimals;
    }
    // The padded formats are tried as well, since they must keep the point and count their width
    // correctly under the same locale.
    expectPrintLines("and", {{{.weight = -1.5}, "ST,-00001.50  g"}});
    expectPrintLines("uwave", {{{.weight = 1.5}, "+0000001.500", "", 3}});
}

} // namespace
} // namespace tavro
