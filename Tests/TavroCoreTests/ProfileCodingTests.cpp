/*
 * Checks the mapping between stored JSON text and DeviceProfile in both directions. Reading runs
 * from readJson to decode and writing from encode to writeJson, and two small helpers wrap these
 * paths so that the tests work on whole documents. A table pairs each document with either an edit
 * of the default profile or the failure it must give. The later tests cover the message text, ids
 * made while reading, the round trip of sample profiles, the loss of unknown keys and the exact
 * text written.
 */
#include "TavroCore/JsonReader.hpp"
#include "TavroCore/JsonWriter.hpp"
#include "TavroCore/ProfileCoding.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <variant>

namespace tavro {
namespace {

using Kind = DecodingError::Kind;

// Unwraps the parse result at once, so it is meant for literals that are valid plain decimals.
Decimal decimal(std::string_view text)
{
    return Decimal::parsePlain(text).value();
}

// Lets exceptions from either step through, which the failure rows and the message test depend on.
DeviceProfile read(const std::string& text)
{
    const auto document = readJson(text);
    return decode<DeviceProfile>(document);
}

// Besides giving the text under test, this serves to show profiles in the messages of failed
// comparisons.
std::string write(const DeviceProfile& profile)
{
    return writeJson(encode(profile));
}

// A profile document with the one required key and the given members.
std::string withParse(const std::string& members)
{
    // The raw string closes the parse object but leaves the outer one open for the members. An
    // empty argument gives {"parse": {"pattern": "p"}}, and "name": "" gives {"parse": {"pattern":
    // "p"}, "name": ""}.
    return R"({"parse": {"pattern": "p"})" + (members.empty() ? "" : ", " + members) + "}";
}

// The profile that a document without any key but "parse" gives, keeping the id read.
DeviceProfile defaultsWithId(const Uuid& id)
{
    // Fields not named here keep the member defaults of DeviceProfile, so a row passes only while
    // the defaults used in decoding agree with those of the struct.
    return DeviceProfile{.id = id, .name = "Device", .source = SourceKind::Serial{}, .parse = {.pattern = "p"}};
}

// What a document that cannot be decoded must report: the kind and the path in each case, the
// description where a row gives one.
struct Failure {
    Kind kind;
    // Written as pathText gives it: keys joined by points, indices in brackets, as in
    // triggers[1].hotKey.display, and empty for the document itself.
    const char* path;
    const char* description = nullptr; // checked when given
};

// Turns the defaults into the profile that a document should give.
using Edit = std::function<void(DeviceProfile&)>;

// One row of the table; the title identifies it in failure messages.
struct Case {
    const char* title;
    std::string document;
    // An Edit means that reading must succeed, a Failure that it must throw.
    std::variant<Edit, Failure> expected;
};

TEST(ProfileCoding, ReadsTolerantlyAndFailsOnTheFirstBadValue)
{
    // Integers are judged by value and not by notation: 96e2 reads as 9600, 7.0 as 7 and 20e-1 as
    // 2, while 9600.5 fails. When several values are bad, field order decides and not the order in
    // the text: with a null parse, a wrong parity and a wrong enabled, the last one is reported.
    const Case cases[] = {
        {"only parse with only pattern", withParse(""), Edit([](DeviceProfile&) {})},
        {"unknown keys anywhere", R"({"comment": 1, "parse": {"pattern": "p", "comment": [1]},
            "source": {"type": "serial", "comment": {}, "host": "ignored", "port": "ignored"},
            "output": {"comment": null}, "triggers": [{"comment": "x"}]})",
         Edit([](DeviceProfile& p) {
             // An output object without a typing key means no typing at all, whereas a missing or
             // null output keeps the default typing.
             p.output.typing.reset();
             // The document gives the trigger no id, so the one made while reading is taken over.
             // The other fields go back to the defaults of Trigger, so a wrong value in them still
             // shows.
             p.triggers = {Trigger{.id = p.triggers.at(0).id}};
         })},
        {"null takes the default", withParse(R"("name": null, "enabled": null, "source": null, "serial": {"parity": null},
            "framing": null, "output": null, "triggers": null, "initCommands": null, "templateID": null)"),
         Edit([](DeviceProfile&) {})},
        {"empty name stays empty", withParse(R"("name": "")"), Edit([](DeviceProfile& p) { p.name = ""; })},
        {"empty output types nothing", withParse(R"("output": {})"),
         Edit([](DeviceProfile& p) { p.output = OutputRule{.typing = std::nullopt}; })},
        {"typing object takes its defaults", withParse(R"("output": {"typing": {}})"), Edit([](DeviceProfile&) {})},
        {"tcp source alone", withParse(R"("source": {"type": "tcp"})"),
         Edit([](DeviceProfile& p) { p.source = SourceKind::TCP{}; })},
        {"empty port match is a match", withParse(R"("source": {"type": "serial", "match": {}})"),
         Edit([](DeviceProfile& p) { p.source = SourceKind::Serial{.match = PortMatch{}}; })},
        {"idle gap alone", withParse(R"("framing": {"type": "idleGap"})"),
         Edit([](DeviceProfile& p) { p.framing = FramingRule::IdleGap{100}; })},
        {"terminator alone", withParse(R"("framing": {"type": "terminator"})"), Edit([](DeviceProfile&) {})},
        {"zero length", withParse(R"("framing": {"type": "fixedLength", "length": 0})"),
         Edit([](DeviceProfile& p) { p.framing = FramingRule::FixedLength{0}; })},
        {"integral numbers in other notations", withParse(R"("serial": {"baudRate": 96e2, "dataBits": 7.0, "stopBits": 20e-1})"),
         Edit([](DeviceProfile& p) { p.serial = {.baudRate = 9600, .dataBits = 7, .stopBits = 2}; })},
        {"int64 limits", withParse(R"("source": {"type": "tcp", "port": -9223372036854775808},
            "serial": {"baudRate": 9223372036854775807})"),
         Edit([](DeviceProfile& p) {
             // Reading checks that the number fits into 64 bits, not that it makes sense as a
             // port.
             p.source = SourceKind::TCP{.port = INT64_MIN};
             // The largest value accepted; 9223372036854775808, one more, is among the failures
             // below.
             p.serial.baudRate = INT64_MAX;
         })},
        {"filter limits keep their digits", withParse(R"("output": {"filter": {"minValue": 0.1, "maxValue": 1.50e3}})"),
         Edit([](DeviceProfile& p) {
             // The document has an output object without typing, so typing is absent here too.
             // 1.50e3 equals 1500 because decimals compare by value.
             p.output = OutputRule{.typing = std::nullopt, .filter = {.minValue = decimal("0.1"), .maxValue = decimal("1500")}};
         })},
        {"hot key limits", withParse(R"("triggers": [{"name": "T", "command": "t",
            "hotKey": {"keyCode": 4294967295, "carbonModifiers": 0, "display": "X"}}])"),
         Edit([](DeviceProfile& p) {
             // 4294967295 is the upper end of the key code range; the failure rows try the
             // neighbours outside it, -1 and 4294967296.
             p.triggers = {Trigger{.id = p.triggers.at(0).id, .name = "T", .command = "t",
                                   .hotKey = HotKeySpec{4294967295u, 0, "X"}}};
         })},
        {"UUID in lower case", withParse(R"("id": "6f1c2a3b-0d4e-4f5a-8b6c-7d8e9f0a1b2c")"),
         Edit([](DeviceProfile& p) { p.id = Uuid::parse("6F1C2A3B-0D4E-4F5A-8B6C-7D8E9F0A1B2C").value(); })},

        {"no parse", R"({"name": "Scale"})", Failure{Kind::keyNotFound, "parse", R"(required key "parse" is missing)"}},
        {"null parse", R"({"parse": null})", Failure{Kind::valueNotFound, "parse", R"(required key "parse" is null)"}},
        {"no pattern", R"({"parse": {}})", Failure{Kind::keyNotFound, "parse.pattern"}},
        {"document is no object", "[]", Failure{Kind::typeMismatch, "", "expected an object, found an array"}},
        {"first failure in field order", R"({"parse": null, "serial": {"parity": "Even"}, "enabled": "yes"})",
         Failure{Kind::typeMismatch, "enabled", "expected true or false, found a string"}},
        {"malformed UUID", withParse(R"("id": "6F1C2A3B0D4E4F5A8B6C7D8E9F0A1B2C")"),
         Failure{Kind::dataCorrupted, "id", R"("6F1C2A3B0D4E4F5A8B6C7D8E9F0A1B2C" is not a UUID)"}},
        {"source type in other case", withParse(R"("source": {"type": "Serial"})"),
         Failure{Kind::dataCorrupted, "source.type", "unbekannte Quelle Serial"}},
        {"source type empty", withParse(R"("source": {"type": ""})"),
         Failure{Kind::dataCorrupted, "source.type", "unbekannte Quelle "}},
        {"source type unknown", withParse(R"("source": {"type": "usb"})"),
         Failure{Kind::dataCorrupted, "source.type", "unbekannte Quelle usb"}},
        {"source without type", withParse(R"("source": {"path": "/dev/x"})"), Failure{Kind::keyNotFound, "source.type"}},
        {"port as text", withParse(R"("source": {"type": "tcp", "port": "80"})"),
         Failure{Kind::typeMismatch, "source.port", "expected an integer, found a string"}},
        {"parity in other case", withParse(R"("serial": {"parity": "Even"})"),
         Failure{Kind::dataCorrupted, "serial.parity", R"("Even" is not one of "none", "even", "odd")"}},
        {"fraction in an integer", withParse(R"("serial": {"baudRate": 9600.5})"),
         Failure{Kind::dataCorrupted, "serial.baudRate", "9600.5 is not an integer"}},
        {"integer past int64", withParse(R"("serial": {"dataBits": 9223372036854775808})"),
         Failure{Kind::dataCorrupted, "serial.dataBits"}},
        {"framing type in other case", withParse(R"("framing": {"type": "Terminator"})"),
         Failure{Kind::dataCorrupted, "framing.type", "unbekannter Rahmentyp Terminator"}},
        {"start without end", withParse(R"("framing": {"type": "startEnd", "start": "\\x02"})"),
         Failure{Kind::keyNotFound, "framing.end"}},
        {"fixed length without length", withParse(R"("framing": {"type": "fixedLength"})"),
         Failure{Kind::keyNotFound, "framing.length"}},
        {"typing method in other case", withParse(R"("output": {"typing": {"method": "Paste"}})"),
         Failure{Kind::dataCorrupted, "output.typing.method"}},
        {"decimal past its bounds", withParse(R"("output": {"filter": {"minValue": 1e200}})"),
         Failure{Kind::dataCorrupted, "output.filter.minValue"}},
        {"triggers as object", withParse(R"("triggers": {})"),
         Failure{Kind::typeMismatch, "triggers", "expected an array, found an object"}},
        {"command as number", withParse(R"("initCommands": ["A\r\n", 5])"),
         Failure{Kind::typeMismatch, "initCommands[1]", "expected a string, found a number"}},
        {"hot key without display", withParse(R"("triggers": [{}, {"hotKey": {"keyCode": 1, "carbonModifiers": 256}}])"),
         Failure{Kind::keyNotFound, "triggers[1].hotKey.display"}},
        {"negative key code", withParse(R"("triggers": [{"hotKey": {"keyCode": -1, "carbonModifiers": 256, "display": "A"}}])"),
         Failure{Kind::dataCorrupted, "triggers[0].hotKey.keyCode", "-1 is outside the range 0...4294967295"}},
        {"key code past 32 bits", withParse(R"("triggers": [{"hotKey": {"keyCode": 4294967296, "carbonModifiers": 0, "display": "A"}}])"),
         Failure{Kind::dataCorrupted, "triggers[0].hotKey.keyCode"}},
    };

    for (const auto& c : cases) {
        // All rows run through the same source lines, so only the title tells which one failed.
        SCOPED_TRACE(c.title);
        if (const auto* edit = std::get_if<Edit>(&c.expected)) {
            // An exception is recorded as a failure with its message, and the plain defaults stand
            // in so that profile still gets a value.
            DeviceProfile profile = [&] {
                try {
                    return read(c.document);
                } catch (const std::exception& error) {
                    ADD_FAILURE() << error.what();
                    return defaultsWithId({});
                }
            }();
            // The id is taken from the profile read, since a document without one gets a new id
            // each time. The row that does give an id overwrites this in its edit, so its id is
            // really compared.
            auto expected = defaultsWithId(profile.id);
            expected.triggers = profile.triggers; // only so that an edit can take the trigger ids read
            (*edit)(expected);
            // Both sides are shown as stored text, where the differing key is easy to find.
            EXPECT_TRUE(profile == expected) << "read:\n" << write(profile) << "expected:\n" << write(expected);
            continue;
        }
        const auto& failure = std::get<Failure>(c.expected);
        // Only a DecodingError is examined. An exception of another type leaves the loop and ends
        // the test, so the remaining rows do not run.
        try {
            read(c.document);
            ADD_FAILURE() << "read without failure";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), failure.kind) << error.what();
            EXPECT_EQ(pathText(error.path()), failure.path) << error.what();
            if (failure.description) {
                // The bare description is compared because what() also carries the path.
                EXPECT_EQ(error.description(), failure.description);
            }
        }
    }
}

// The message is the description followed by the path in parentheses. Catching std::runtime_error
// also shows that code which knows only the standard type gets the full text.
TEST(ProfileCoding, ErrorMessageNamesTheKeyPath)
{
    try {
        read(withParse(R"("triggers": [{"hotKey": {"keyCode": 1.5, "carbonModifiers": 0, "display": "A"}}])"));
        FAIL();
    } catch (const std::runtime_error& error) {
        // Compares the characters; EXPECT_EQ on two C strings would compare pointers.
        EXPECT_STREQ(error.what(), "1.5 is not an integer (at triggers[0].hotKey.keyCode)");
    }
}

// A profile or trigger without an id gets a fresh one at each reading, so two readings of the same
// text differ. Once written, the ids are part of the text and stay the same.
TEST(ProfileCoding, MissingIdsAreNewAtEveryReadingUntilWritten)
{
    const auto document = withParse(R"("triggers": [{"name": "Print"}])");
    const auto first = read(document);
    const auto second = read(document);
    EXPECT_NE(first.id, second.id);
    EXPECT_NE(first.triggers.at(0).id, second.triggers.at(0).id);

    // Goes through text on purpose: the ids made for the first profile must be found there and not
    // replaced by new ones.
    const auto stored = read(write(first));
    EXPECT_EQ(stored.id, first.id);
    EXPECT_EQ(stored.triggers.at(0).id, first.triggers.at(0).id);
}

// Picks values away from the defaults, such as 2400 baud for 9600 and a chunk delay of 0 for 2. A
// key lost in writing or reading would fall back to its default and break the comparison. A field
// added to the profile needs a value here to be covered in the same way.
DeviceProfile richSerialProfile()
{
    // The name holds quotes, a backslash, a tab and a UTF-8 letter to exercise string escaping.
    // Doubled backslashes, as in \\x02, give the escape as visible characters and not the control
    // byte.
    return DeviceProfile{
        .id = Uuid::parse("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D").value(),
        .name = "Waage \"Labor\" \\ W\xC3\xA4gen\t1",
        .enabled = false,
        .templateID = "mettler-mtsics",
        .source = SourceKind::Serial{"/dev/ttyUSB0", PortMatch{.vendorID = 0x0403, .productID = 0x6001, .serialNumber = "A1\xE2\x82\xAC"}},
        .serial = {.baudRate = 2400, .dataBits = 7, .parity = Parity::even, .stopBits = 2,
                   .flowControl = FlowControl::xonXoff, .dtr = false, .rts = false, .interCharDelayMs = 5},
        .framing = FramingRule::StartEnd{"\\x02", "\\x03"},
        .parse = {.pattern = R"(^(?<status>S|SD) +(?<value>-?\d+\.\d+) (?<unit>\w+)$)",
                  .stableStatuses = {"S"},
                  .unstableStatuses = {"SD", ""},
                  .ignorePattern = "^ES$",
                  .errorPattern = "^E[0-9]",
                  .decimalSeparator = ",",
                  .caseInsensitive = true,
                  .unstableWhenUnitMissing = true,
                  .textValue = true,
                  .decoder = "toledoContinuous"},
        .output = {.typing = TypingOutput{.template_ = "{value}{tab}{unit}{enter}",
                                          .decimalSeparator = DecimalOut::comma,
                                          .fractionDigits = 3,
                                          .onlyWhenFrontmost = {"org.libreoffice", "gedit"},
                                          .method = TypingMethod::paste,
                                          .perChunkDelayMs = 0},
                   .csv = CSVOutput{.folder = "~/Messungen", .filePerDay = false, .decimalSeparator = DecimalOut::dot},
                   .appleEvents = AppleEventsOutput{.app = SpreadsheetApp::numbers, .move = CellMove::none},
                   .filter = {.onlyStable = false, .onlyOnChange = true, .minIntervalMs = 250,
                              .minValue = decimal("-0.015"), .maxValue = decimal("1.50"), .skipZero = true}},
        .triggers = {Trigger{.name = "Print", .command = "P\\r\\n",
                             .hotKey = HotKeySpec{35, 256 + 512, "\xE2\x87\xA7\xE2\x8C\x98P"}, .intervalMs = 1000,
                             .showInMenu = false},
                     Trigger{.name = "Zero", .command = "Z\\r\\n"}},
        .initCommands = {"@\\r\\n", "SIR\\r\\n"},
    };
}

// The counterpart of the rich profile: typing is absent and must not come back as the default,
// while the CSV output is present with nothing but defaults and must not vanish.
DeviceProfile tcpProfileWithoutTyping()
{
    // The idle gap of 0 differs from the default of 100, so a zero treated like a missing value
    // would show.
    return DeviceProfile{
        .name = "Gateway",
        .source = SourceKind::TCP{"192.0.2.10", 4001},
        .framing = FramingRule::IdleGap{0},
        .parse = {.pattern = "(?<value>.+)", .textValue = true},
        .output = {.typing = std::nullopt, .csv = CSVOutput{}},
    };
}

TEST(ProfileCoding, WritingAndReadingBackGivesAnEqualProfile)
{
    auto emptyMatch = tcpProfileWithoutTyping();
    // A match without any field set is distinct from no match and must survive as such.
    emptyMatch.source = SourceKind::Serial{"/dev/ttyACM0", PortMatch{}};
    // A negative length comes back unchanged, as coding does not judge the range.
    emptyMatch.framing = FramingRule::FixedLength{-3};

    for (const auto& profile : {richSerialProfile(), tcpProfileWithoutTyping(), emptyMatch}) {
        SCOPED_TRACE(profile.name.str());
        const auto text = write(profile);
        const auto back = read(text);
        EXPECT_TRUE(back == profile) << "read back:\n" << write(back);
        // Equal bytes also show that decimals kept their digits, which == does not see.
        EXPECT_EQ(write(back), text);
    }

    // Equality after a round trip says little about the form in the text, so the written document
    // itself is searched here: absent typing is a missing key, and an empty match is an empty
    // object.
    const auto noTyping = readJson(write(tcpProfileWithoutTyping()));
    EXPECT_EQ(noTyping.find("output")->find("typing"), nullptr);
    EXPECT_EQ(*readJson(write(emptyMatch)).find("source")->find("match"), JsonValue(JsonValue::Object{}));
}

// A profile has no place for keys it does not know, so reading a document and writing it again
// drops them.
TEST(ProfileCoding, UnknownKeysAreGoneAfterTheNextWrite)
{
    // Puts the unknown key at three depths: the document, the output and the filter.
    const auto text = write(read(withParse(R"("comment": "x", "output": {"comment": "y", "filter": {"comment": 1}})")));
    // Searching for the bare word is enough because neither the keys nor the default values
    // written contain it.
    EXPECT_EQ(text.find("comment"), std::string::npos);
}

// Pins the stored text byte for byte: keys sorted by name, two blanks per level, a newline at the
// end. Empty lists are written, while absent optionals such as csv, match, ignorePattern or hotKey
// leave no key. A new field or a changed default shows up here.
TEST(ProfileCoding, WritesTheExactStoredForm)
{
    // The id is given in lower case and expected in upper case in the text.
    DeviceProfile profile{
        .id = Uuid::parse("6f1c2a3b-0d4e-4f5a-8b6c-7d8e9f0a1b2c").value(),
        .name = "Bench scale",
        .templateID = "generic-number",
        .source = SourceKind::Serial{"/dev/ttyUSB0"},
        .parse = {.pattern = R"((?<value>-?\d+(\.\d+)?) *(?<unit>g))"},
        .triggers = {Trigger{.id = Uuid::parse("11111111-2222-4333-8444-555555555555").value(), .name = "Print",
                             .command = "P\\r\\n"}},
    };
    // The trailing zero must appear in the output; a detour through a binary floating-point number
    // would write 1.5.
    profile.output.filter.minValue = decimal("1.50");
    profile.output.filter.maxValue = decimal("0.1");

    // The json delimiter is needed because the pattern line contains a closing parenthesis
    // followed by a quote, which would end a plain raw string. Since nothing is unescaped here,
    // \\r\\n is the JSON form of a backslash and a letter, not of line-end bytes.
    EXPECT_EQ(write(profile), R"json({
  "enabled": true,
  "framing": {
    "terminator": "\\r\\n",
    "type": "terminator"
  },
  "id": "6F1C2A3B-0D4E-4F5A-8B6C-7D8E9F0A1B2C",
  "initCommands": [],
  "name": "Bench scale",
  "output": {
    "filter": {
      "maxValue": 0.1,
      "minIntervalMs": 0,
      "minValue": 1.50,
      "onlyOnChange": false,
      "onlyStable": true,
      "skipZero": false
    },
    "typing": {
      "decimalSeparator": "system",
      "method": "unicodeEvents",
      "onlyWhenFrontmost": [],
      "perChunkDelayMs": 2,
      "template": "{value}{enter}"
    }
  },
  "parse": {
    "caseInsensitive": false,
    "decimalSeparator": ".",
    "pattern": "(?<value>-?\\d+(\\.\\d+)?) *(?<unit>g)",
    "stableStatuses": [],
    "textValue": false,
    "unstableStatuses": [],
    "unstableWhenUnitMissing": false
  },
  "serial": {
    "baudRate": 9600,
    "dataBits": 8,
    "dtr": true,
    "flowControl": "none",
    "interCharDelayMs": 0,
    "parity": "none",
    "rts": true,
    "stopBits": 1
  },
  "source": {
    "path": "/dev/ttyUSB0",
    "type": "serial"
  },
  "templateID": "generic-number",
  "triggers": [
    {
      "command": "P\\r\\n",
      "id": "11111111-2222-4333-8444-555555555555",
      "name": "Print",
      "showInMenu": true
    }
  ]
}
)json");
}

} // namespace
} // namespace tavro
