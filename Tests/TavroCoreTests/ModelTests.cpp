/*
 * Fixes the defaults, the text forms and the equality rules of the data model. Most tests start
 * from a minimal profile, change one thing in a copy and check whether the two still compare
 * equal. Hash is tested together with equality, because equal values with different hashes would
 * be lost in unordered containers. The enumeration test ties every listed case to its string form
 * and back again.
 */
#include "TavroCore/DeviceProfile.hpp"
#include "TavroCore/Reading.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

namespace tavro {
namespace {

// For literals in the tests: value() throws if the text does not parse, so a typing mistake cannot
// pass as an empty value.
Decimal decimal(std::string_view text)
{
    return Decimal::parsePlain(text).value();
}

// Sets just the name, the source and the pattern and leaves the rest to the defaults. Each call
// creates a new id, so two results are never equal; a test that needs equal profiles has to copy
// one.
DeviceProfile minimalProfile()
{
    return DeviceProfile{.name = "Scale", .source = SourceKind::Serial{"/dev/ttyUSB0"}, .parse = {.pattern = "(?<value>\\d+)"}};
}

TEST(DeviceProfile, MinimalProfileTakesEveryDefault)
{
    const auto profile = minimalProfile();
    EXPECT_TRUE(profile.enabled);
    EXPECT_FALSE(profile.templateID);
    EXPECT_EQ(profile.serial, SerialSettings{});
    EXPECT_EQ(profile.serial.summary(), "9600 8N1");
    EXPECT_EQ(profile.serial.flowControl, FlowControl::none);
    EXPECT_TRUE(profile.serial.dtr);
    EXPECT_TRUE(profile.serial.rts);
    EXPECT_EQ(profile.serial.interCharDelayMs, 0);

    // get_if gives null when the framing holds another case, so the pointer is checked before its
    // text is read.
    const auto* terminator = std::get_if<FramingRule::Terminator>(&profile.framing.value);
    ASSERT_TRUE(terminator);
    EXPECT_EQ(terminator->terminator.str(), "\\r\\n"); // four characters, decoded later

    ASSERT_TRUE(profile.output.typing);
    EXPECT_EQ(profile.output.typing->template_.str(), "{value}{enter}");
    EXPECT_EQ(profile.output.typing->decimalSeparator, DecimalOut::system);
    EXPECT_FALSE(profile.output.typing->fractionDigits);
    EXPECT_TRUE(profile.output.typing->onlyWhenFrontmost.empty());
    EXPECT_EQ(profile.output.typing->method, TypingMethod::unicodeEvents);
    EXPECT_EQ(profile.output.typing->perChunkDelayMs, 2);
    EXPECT_FALSE(profile.output.csv);
    EXPECT_FALSE(profile.output.appleEvents);
    // Comparing the entire rule also catches a default that appears in one of its other fields.
    EXPECT_EQ(profile.output.filter, (FilterRule{.onlyStable = true}));
    EXPECT_FALSE(profile.output.filter.minValue);
    EXPECT_TRUE(profile.triggers.empty());
    EXPECT_TRUE(profile.initCommands.empty());

    // In a UUID the upper four bits of byte 6 hold the version, and 4 marks a random one; for
    // example 0x4A >> 4 is 4.
    EXPECT_EQ(profile.id.bytes()[6] >> 4, 4);
    EXPECT_NE(minimalProfile(), minimalProfile()) << "each profile gets its own id";
    // The extra parentheses keep the preprocessor from taking the commas inside the braces as
    // separators between macro arguments. The two triggers differ in nothing that is written here,
    // so they are unequal through a value made anew for each.
    EXPECT_NE((Trigger{.name = "Print", .command = "P"}), (Trigger{.name = "Print", .command = "P"}));
}

TEST(SerialSettings, SummaryShowsSpeedDataParityAndStopBitsOnly)
{
    struct Case {
        SerialSettings settings;
        const char* summary;
    };
    // The parts are baud rate, data bits, the initial of the parity and stop bits, so 2400, 7,
    // even and 2 give 2400 7E2. Values are shown as stored, without a range check, as -5 0N9
    // shows.
    const Case cases[] = {
        {{}, "9600 8N1"},
        {{.baudRate = 2400, .dataBits = 7, .parity = Parity::even, .stopBits = 2}, "2400 7E2"},
        {{.baudRate = 19200, .parity = Parity::odd}, "19200 8O1"},
        {{.baudRate = -5, .dataBits = 0, .stopBits = 9}, "-5 0N9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.settings.summary(), c.summary);
    }

    // Each entry changes one field that the summary leaves out: the text must stay the same while
    // the settings compare unequal.
    const SerialSettings others[] = {
        {.flowControl = FlowControl::rtsCts}, {.dtr = false}, {.rts = false}, {.interCharDelayMs = 5}};
    for (const auto& other : others) {
        EXPECT_EQ(other.summary(), SerialSettings{}.summary());
        EXPECT_NE(other, SerialSettings{});
    }
}

// Takes the string forms in the order in which allCases lists the cases, so a reordered, renamed
// or added case fails here.
template <class E>
void expectRoundTrips(std::initializer_list<std::string_view> raws)
{
    const auto cases = allCases<E>();
    // Also guards the indexing below, since both lists are walked with one counter.
    ASSERT_EQ(cases.size(), raws.size());
    std::size_t i = 0;
    for (auto raw : raws) {
        EXPECT_EQ(rawValue(cases[i]), raw);
        EXPECT_EQ(fromRawValue<E>(raw), cases[i]);
        ++i;
    }
}

TEST(Enumerations, ListCasesInOrderAndRoundTripTheirStrings)
{
    expectRoundTrips<Parity>({"none", "even", "odd"});
    expectRoundTrips<FlowControl>({"none", "rtsCts", "xonXoff"});
    expectRoundTrips<DecimalOut>({"system", "dot", "comma"});
    expectRoundTrips<TypingMethod>({"unicodeEvents", "paste"});
    expectRoundTrips<SpreadsheetApp>({"excel", "numbers"});
    expectRoundTrips<CellMove>({"down", "right", "none"});

    // Matching is exact: other capitals, a missing text or a blank at either end give no value
    // instead of a near match.
    for (const char* bad : {"RTSCTS", "rtscts", "", " rtsCts", "rtsCts "}) {
        EXPECT_FALSE(fromRawValue<FlowControl>(bad)) << bad;
    }
    EXPECT_FALSE(fromRawValue<Parity>("None"));
}

TEST(Equality, TextsCompareByCanonicalEquivalence)
{
    const Text precomposed = "Waage W\xC3\xA4gen";  // ä as U+00E4
    const Text decomposed = "Waage Wa\xCC\x88gen"; // a followed by U+0308
    EXPECT_EQ(precomposed, decomposed);
    EXPECT_EQ(Hash{}(precomposed), Hash{}(decomposed));
    EXPECT_NE(precomposed.str(), decomposed.str()) << "stored as typed";
    EXPECT_NE(Text("Scale"), Text("scale"));
    EXPECT_NE(Text("Scale"), Text("Scale "));

    auto a = minimalProfile();
    // A copy keeps the id, so the two profiles differ in the spelling of their names and in
    // nothing else.
    auto b = a;
    a.name = precomposed;
    b.name = decomposed;
    EXPECT_EQ(a, b);
    EXPECT_EQ(Hash{}(a), Hash{}(b));
}

TEST(Equality, DecimalsCompareByValue)
{
    // Both stand for the same number although one was written with a trailing zero, so equality
    // and hash must ignore the number of digits.
    FilterRule a{.minValue = decimal("1.5")};
    FilterRule b{.minValue = decimal("1.50")};
    EXPECT_EQ(a, b);
    EXPECT_EQ(Hash{}(a), Hash{}(b));
    b.minValue = decimal("1.51");
    EXPECT_NE(a, b);
}

TEST(Equality, EveryFieldCountsDownToOptionalsListsAndCases)
{
    // An absent match and a present but empty one are different states, and equality has to keep
    // them apart.
    const SourceKind withoutMatch = SourceKind::Serial{"/dev/ttyUSB0"};
    const SourceKind withEmptyMatch = SourceKind::Serial{"/dev/ttyUSB0", PortMatch{}};
    EXPECT_NE(withoutMatch, withEmptyMatch);
    EXPECT_TRUE(PortMatch{}.isEmpty());
    EXPECT_FALSE(PortMatch{.serialNumber = ""}.isEmpty());
    // Both hold the text host; the kind of source alone must make them unequal. The same goes for
    // the two framing rules with the number 5 below.
    EXPECT_NE(SourceKind(SourceKind::TCP{"host", 0}), SourceKind(SourceKind::Serial{"host"}));

    EXPECT_NE(FramingRule(FramingRule::FixedLength{5}), FramingRule(FramingRule::IdleGap{5}));

    auto profile = minimalProfile();
    profile.triggers = {Trigger{.name = "A", .command = "a"}, Trigger{.name = "B", .command = "b"}};
    auto reordered = profile;
    // The triggers move with their ids, so the lists hold the same elements and differ in order
    // alone.
    std::swap(reordered.triggers[0], reordered.triggers[1]);
    EXPECT_NE(profile, reordered);

    auto noTyping = profile;
    noTyping.output.typing.reset();
    EXPECT_NE(profile, noTyping);

    // Four profiles go in, but the last repeats the first, which leaves three.
    std::unordered_set<DeviceProfile, Hash> set{profile, reordered, noTyping, profile};
    EXPECT_EQ(set.size(), 3u);
}

TEST(Equality, ReadingsIncludeTimeAndText)
{
    const auto now = std::chrono::system_clock::now();
    const Reading reading{.value = decimal("1.5"), .text = "1.5", .fractionDigits = 1, .stable = true,
                          .raw = {'1', '.', '5'}, .receivedAt = now, .deviceName = "Scale", .isText = false};
    auto later = reading;
    later.receivedAt = now + std::chrono::microseconds(1);
    EXPECT_NE(reading, later);

    auto moreDigits = reading;
    // The value alone makes no difference, as 1.5 equals 1.50. The text set two lines below does,
    // because it is compared as written.
    moreDigits.value = decimal("1.50");
    EXPECT_EQ(reading, moreDigits);
    moreDigits.text = "1.50";
    EXPECT_NE(reading, moreDigits);

    EXPECT_EQ(reading, Reading(reading));
    EXPECT_EQ(Hash{}(reading), Hash{}(Reading(reading)));
}

} // namespace
} // namespace tavro
