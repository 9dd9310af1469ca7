/*
 * Checks how device template files are decoded, loaded, sorted and turned into profiles, and then
 * the template files delivered with the application. The first part writes small JSON files into
 * temporary folders or decodes text directly. The second loads the source folder once, shares that
 * list between its tests, and sends each example through escape decoding, framing and parsing to
 * compare the outcome with what the example declares. A final cross-check lets each template read
 * the examples of the others, because a foreign line taken for a different reading would mislead
 * automatic detection.
 */
#include "TavroCore/DeviceTemplate.hpp"
#include "TavroCore/DeviceTemplateCoding.hpp"
#include "TavroCore/Escapes.hpp"
#include "TavroCore/Framer.hpp"
#include "TavroCore/JsonReader.hpp"
#include "TavroCore/Parser.hpp"
#include "TavroCore/TemplateLibrary.hpp"

#include "Support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tavro {
namespace {

namespace fs = std::filesystem;

using test::TempFolder;
using test::writeText;

// A valid template file with the given id and further members.
std::string templateFile(const std::string& id, const std::string& members = "")
{
    // The delimiter j is needed because the pattern contains a parenthesis followed by a quote,
    // which would end a plain raw string early. The two backslashes reach the file as they are,
    // and JSON turns them into one. The id is pasted in unescaped, so it must hold no quotes or
    // backslashes.
    return R"({"id": ")" + id + R"(", "name": "N )" + id + R"j(", "parse": {"pattern": "(?<value>\\d+)"})j" +
           (members.empty() ? "" : ", " + members) + "}";
}

std::vector<std::string> idsOf(const std::vector<DeviceTemplate>& templates)
{
    std::vector<std::string> ids;
    for (const auto& deviceTemplate : templates) {
        ids.push_back(deviceTemplate.id.str());
    }
    return ids;
}

DeviceTemplate read(const std::string& text)
{
    // Goes past the library, which leaves out files it cannot decode; here the text itself is
    // under test.
    const auto document = readJson(text);
    return decode<DeviceTemplate>(document);
}

struct LoaderCase {
    const char* title;
    std::vector<std::pair<std::string, std::string>> files;
    // The ids of the templates that load, in the sorted order.
    std::vector<std::string> expected;
};

TEST(TemplateLibrary, LoadsEveryDecodableJsonFileAndSkipsTheRest)
{
    // Where a good b.json sits beside a bad file, the case shows that one failure does not end the
    // loading. Names are built as N plus the id and most files give no manufacturer, so the
    // expected ids stand in ascending order. Null counts as absent for the optional probe but not
    // for the required name, and a wrong kind of value in a nested object drops the whole
    // template.
    const LoaderCase cases[] = {
        {"no files", {}, {}},
        {"no json entry", {{"readme.txt", templateFile("a")}}, {}},
        {"extension in capitals is not taken",
         {{"scale.JSON", templateFile("upper")}, {"scale.json", templateFile("lower")}},
         {"lower"}},
        {"hidden entries are listed too", {{".hidden.json", templateFile("hidden")}}, {"hidden"}},
        {"probe null is no probe", {{"a.json", templateFile("a", R"("probe": null)")}}, {"a"}},
        {"probe of the wrong kind", {{"a.json", templateFile("a", R"("probe": 5)")}, {"b.json", templateFile("b")}},
         {"b"}},
        {"unknown framing type",
         {{"a.json", templateFile("a", R"("framing": {"type": "magic"})")}, {"b.json", templateFile("b")}},
         {"b"}},
        {"not JSON", {{"a.json", "{\"id\": "}, {"b.json", templateFile("b")}}, {"b"}},
        {"empty file", {{"a.json", ""}}, {}},
        {"missing id", {{"a.json", R"({"name": "N", "parse": {"pattern": "p"}})"}}, {}},
        {"null name", {{"a.json", R"({"id": "a", "name": null, "parse": {"pattern": "p"}})"}}, {}},
        {"missing parse", {{"a.json", R"({"id": "a", "name": "N"})"}}, {}},
        {"models not an array", {{"a.json", templateFile("a", R"("models": "XS")")}}, {}},
        {"bad value inside serial", {{"a.json", templateFile("a", R"("serial": {"parity": "None"})")}}, {}},
        {"trigger hot key without display",
         {{"a.json",
           templateFile("a", R"("triggers": [{"name": "P", "command": "P",
                                              "hotKey": {"keyCode": 1, "carbonModifiers": 0}}])")}},
         {}},
        {"example without line", {{"a.json", templateFile("a", R"("examples": [{"value": "1"}])")}}, {}},
        {"example stable not a truth value",
         {{"a.json", templateFile("a", R"("examples": [{"line": "1", "stable": "yes"}])")}},
         {}},
        {"not an object", {{"a.json", "[1, 2]"}}, {}},
        {"duplicate ids both load",
         {{"a.json", templateFile("same")}, {"b.json", templateFile("same")}},
         {"same", "same"}},
    };
    // Inside the loop this name hides the namespace test; the helpers still resolve through the
    // using declarations above.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.title);
        // A new folder for each case keeps files of earlier cases out of the result.
        const TempFolder folder("tavro-templates");
        for (const auto& [name, text] : test.files) {
            writeText(folder / name, text);
        }
        EXPECT_EQ(idsOf(TemplateLibrary::load(folder.path())), test.expected);
    }
}

TEST(TemplateLibrary, AFolderThatIsMissingOrNamedLikeAFileGivesNothingFromIt)
{
    const TempFolder folder("tavro-templates");
    EXPECT_TRUE(TemplateLibrary::load(folder.path() / "missing").empty());

    // A directory passes a check of the extension alone, so this shows that it yields no template
    // and does not keep b.json from loading.
    fs::create_directory(folder.path() / "folder.json");
    writeText(folder / "b.json", templateFile("b"));
    EXPECT_EQ(idsOf(TemplateLibrary::load(folder.path())), std::vector<std::string>{"b"});
}

TEST(TemplateLibrary, LocatesTheFirstBundleFolderAndReportsAMissingOneInsteadOfStopping)
{
    const TempFolder folder("tavro-templates");
    // Three candidates: a path that does not exist, an ordinary file with the right name, and a
    // real folder. Only the last may be chosen, so testing for mere existence would not be enough.
    const auto missing = folder.path() / "missing" / "QXTavro_TavroCore.bundle";
    const auto file = folder.path() / "file" / "QXTavro_TavroCore.bundle";
    const auto present = folder.path() / "present" / "QXTavro_TavroCore.bundle";
    // Only the parent is created, which leaves the bundle's own name free for the ordinary file.
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "not a folder";
    fs::create_directories(present);

    std::ostringstream report;
    // Candidates that fail before a good one are passed over silently; the report is for the case
    // in which none fits.
    EXPECT_EQ(TemplateLibrary::locateBundle({missing, file, present}, report), present);
    EXPECT_EQ(report.str(), "");

    // The stream is known to be empty here, so whatever it holds afterwards comes from this call.
    // The result is an empty optional, and the report must name each path that was tried.
    EXPECT_EQ(TemplateLibrary::locateBundle({missing, file}, report), std::nullopt);
    EXPECT_NE(report.str().find("unable to find bundle named QXTavro_TavroCore"), std::string::npos) << report.str();
    EXPECT_NE(report.str().find(missing.string()), std::string::npos) << report.str();
    EXPECT_NE(report.str().find(file.string()), std::string::npos) << report.str();
}

TEST(DeviceTemplateCoding, AFileWithOnlyTheRequiredKeysTakesTheDefaults)
{
    const auto deviceTemplate = read(R"j({"id": "x", "name": "Scale", "parse": {"pattern": "(?<value>\\d+)"}})j");

    // Members not named here take the defaults of the struct, so decoding must arrive at the same
    // ones. The checks after the comparison fix the values themselves, since a changed default in
    // the struct would alter both sides alike.
    const DeviceTemplate expected{
        .id = "x",
        .name = "Scale",
        .parse = {.pattern = "(?<value>\\d+)"},
    };
    EXPECT_EQ(deviceTemplate, expected);
    EXPECT_EQ(deviceTemplate.serial.summary(), "9600 8N1");
    EXPECT_EQ(deviceTemplate.serial.flowControl, FlowControl::none);
    EXPECT_TRUE(deviceTemplate.serial.dtr && deviceTemplate.serial.rts);
    // The terminator is kept in escape notation: four characters of text, not the bytes CR and LF.
    EXPECT_EQ(deviceTemplate.framing, FramingRule(FramingRule::Terminator{"\\r\\n"}));
    EXPECT_FALSE(deviceTemplate.probe);
    EXPECT_FALSE(deviceTemplate.simModel);
}

TEST(DeviceTemplateCoding, ReadsEveryFieldAndIgnoresUnknownKeys)
{
    // Unknown keys appear at two levels, colour inside serial and extra at the top, because nested
    // objects have to ignore them as well.
    const std::string members = R"("manufacturer": "M", "models": ["A", "B"], "notes": "n", "sources": ["serial"],
        "serial": {"baudRate": 2400, "dataBits": 7, "parity": "even", "colour": "red"},
        "framing": {"type": "terminator", "terminator": "\\r"},
        "triggers": [{"name": "Print", "command": "<ESC>P", "intervalMs": 500}],
        "initCommands": ["@\\r\\n"], "probe": "SI\\r\\n", "simModel": "mtsics",
        "examples": [{"line": "1\\r", "value": "1", "unit": "g", "stable": false, "kind": "number"}, {"line": "x"}],
        "extra": {"deep": [1, 2]})";
    const auto deviceTemplate = read(templateFile("x", members));

    EXPECT_EQ(deviceTemplate.manufacturer, Text("M"));
    EXPECT_EQ(deviceTemplate.models, (std::vector<Text>{"A", "B"}));
    EXPECT_EQ(deviceTemplate.notes, Text("n"));
    EXPECT_EQ(deviceTemplate.sources, std::vector<Text>{"serial"});
    // Settings that the file leaves out of serial keep their defaults, just as they do in this
    // initializer.
    EXPECT_EQ(deviceTemplate.serial, (SerialSettings{.baudRate = 2400, .dataBits = 7, .parity = Parity::even}));
    EXPECT_EQ(deviceTemplate.framing, FramingRule(FramingRule::Terminator{"\\r"}));
    ASSERT_EQ(deviceTemplate.triggers.size(), 1u);
    EXPECT_EQ(deviceTemplate.triggers[0].command, Text("<ESC>P"));
    EXPECT_EQ(deviceTemplate.triggers[0].intervalMs, 500);
    EXPECT_EQ(deviceTemplate.initCommands, std::vector<Text>{"@\\r\\n"});
    EXPECT_EQ(deviceTemplate.probe, Text("SI\\r\\n"));
    EXPECT_EQ(deviceTemplate.simModel, Text("mtsics"));
    // The first example is given by position: line, value, unit, stable, kind. The second has only
    // its line, so its other members must stay empty.
    EXPECT_EQ(deviceTemplate.examples,
              (std::vector<TemplateExample>{{"1\\r", Text("1"), Text("g"), false, Text("number")}, {.line = "x"}}));

    // The unknown keys change nothing: the same file without them reads equal, trigger id aside.
    auto without = read(templateFile("x", R"("manufacturer": "M", "models": ["A", "B"], "notes": "n", "sources": ["serial"],
        "serial": {"baudRate": 2400, "dataBits": 7, "parity": "even"},
        "framing": {"type": "terminator", "terminator": "\\r"},
        "triggers": [{"name": "Print", "command": "<ESC>P", "intervalMs": 500}],
        "initCommands": ["@\\r\\n"], "probe": "SI\\r\\n", "simModel": "mtsics",
        "examples": [{"line": "1\\r", "value": "1", "unit": "g", "stable": false, "kind": "number"}, {"line": "x"}])"));
    // Each trigger gets its own id when it is read, so two readings of the same text would differ
    // without this copy.
    without.triggers[0].id = deviceTemplate.triggers[0].id;
    EXPECT_EQ(without, deviceTemplate);
    EXPECT_EQ(Hash{}(without), Hash{}(deviceTemplate));
}

DeviceTemplate named(std::string manufacturer, std::string name, std::string id = "")
{
    // The id does not take part in sorting and serves here only as a label to recognize an entry
    // by.
    return DeviceTemplate{.id = std::move(id), .name = std::move(name), .manufacturer = std::move(manufacturer)};
}

TEST(TemplateLibrary, SortsByManufacturerThenNameInScalarOrderKeepingEqualOnesInPlace)
{
    struct SortCase {
        const char* title;
        std::vector<DeviceTemplate> input;
        std::vector<std::string> expected; // ids
    };
    // Digits compare as characters, so Balance 10 comes before Balance 2. In the last case both
    // spellings of the manufacturer are equal and the names decide; entries equal in both keep
    // their input order, so precomposed-a, second in the input, stays ahead of decomposed-a, the
    // fourth.
    const SortCase cases[] = {
        {"manufacturers by scalar value, the empty one first",
         {named("Sartorius", "x", "S"), named("ohaus", "x", "o"), named("", "x", "e"), named("Mettler Toledo", "x", "M")},
         {"e", "M", "S", "o"}},
        {"names by characters, not by number",
         {named("M", "Balance 2", "2"), named("M", "Balance 10", "10")},
         {"10", "2"}},
        {"capitals before small letters, letters beyond ASCII last, a prefix first",
         {named("", "\xC3\x89mile", "E-acute"), named("", "alpha", "alpha"), named("", "Zeta", "Zeta"),
          named("", "Zet", "Zet")},
         {"Zet", "Zeta", "alpha", "E-acute"}},
        {"canonically equivalent texts are equal and keep their order",
         {named("Cafe\xCC\x81", "b", "decomposed-b"), named("Caf\xC3\xA9", "a", "precomposed-a"),
          named("Caf\xC3\xA9", "b", "precomposed-b"), named("Cafe\xCC\x81", "a", "decomposed-a")},
         {"precomposed-a", "decomposed-a", "decomposed-b", "precomposed-b"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.title);
        // Sorting works in place and the case is const, so it gets a copy.
        auto templates = test.input;
        TemplateLibrary::sort(templates);
        EXPECT_EQ(idsOf(templates), test.expected);
    }
}

TEST(TemplateLibrary, LoadSortsTheFilesItReads)
{
    // The file names run against the expected order, so a listing sorted by file name cannot pass
    // by accident. The third file names no manufacturer and therefore comes first.
    const TempFolder folder("tavro-templates");
    writeText(folder / "1.json", R"({"id": "late", "name": "B", "manufacturer": "Z", "parse": {"pattern": "p"}})");
    writeText(folder / "2.json", R"({"id": "early", "name": "A", "manufacturer": "Z", "parse": {"pattern": "p"}})");
    writeText(folder / "3.json", R"({"id": "first", "name": "Z", "parse": {"pattern": "p"}})");
    EXPECT_EQ(idsOf(TemplateLibrary::load(folder.path())), (std::vector<std::string>{"first", "early", "late"}));
}

DeviceTemplate richTemplate()
{
    // Fills the members a profile takes over as well as those it does not, such as probe, models
    // and examples. The two triggers differ in hot key, interval and menu flag, so a field lost in
    // copying shows up.
    return DeviceTemplate{
        .id = "mettler-mtsics",
        .name = "MT-SICS balance",
        .manufacturer = "Mettler Toledo",
        .models = {"XS"},
        .notes = "notes",
        .sources = {"serial"},
        .serial = {.baudRate = 2400, .parity = Parity::odd},
        .framing = FramingRule::Terminator{"\\r"},
        .parse = {.pattern = "(?<value>\\d+)", .stableStatuses = {"S"}},
        .triggers = {{.name = "Weigh", .command = "SI\\r\\n", .hotKey = HotKeySpec{13, 0x1800, "⌃⌥W"}},
                     {.name = "Tare", .command = "T\\r\\n", .intervalMs = 1000, .showInMenu = false}},
        .initCommands = {"@\\r\\n"},
        .probe = Text("SI\\r\\n"),
        .simModel = Text("mtsics"),
        .examples = {{.line = "S S 1 g\\r\\n"}},
    };
}

TEST(DeviceTemplate, MakeProfileCopiesTheDeviceRulesWithNewIds)
{
    const auto deviceTemplate = richTemplate();
    const SourceKind source = SourceKind::TCP{"scale.local", 4001};
    const auto profile = deviceTemplate.makeProfile(std::nullopt, source);

    // The id is new in each profile, so it is taken from the result; the other members come from
    // the template or are defaults. Comparing whole profiles also catches a member that was set
    // without being asked for.
    auto expected = DeviceProfile{
        .id = profile.id,
        .name = "MT-SICS balance",
        .enabled = true,
        .templateID = Text("mettler-mtsics"),
        .source = source,
        .serial = deviceTemplate.serial,
        .framing = deviceTemplate.framing,
        .parse = deviceTemplate.parse,
        .output = OutputRule{},
        .triggers = deviceTemplate.triggers,
        .initCommands = deviceTemplate.initCommands,
    };
    // Fatal, because the loop below indexes both triggers.
    ASSERT_EQ(profile.triggers.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // Trigger ids are new as well. With them copied over, the comparison covers the rest of
        // each trigger.
        expected.triggers[i].id = profile.triggers[i].id;
    }
    EXPECT_EQ(profile, expected);
    EXPECT_TRUE(profile.output.typing);
    EXPECT_NE(profile.id, deviceTemplate.makeProfile(std::nullopt, source).id);

    const auto other = deviceTemplate.makeProfile(std::nullopt, source);
    // Two triggers each from the template and from two profiles made of it: the set has six
    // members only if no id was reused. A profile that kept the template's ids would leave fewer.
    const std::set<Uuid> triggerIDs{deviceTemplate.triggers[0].id, deviceTemplate.triggers[1].id,
                                    profile.triggers[0].id,        profile.triggers[1].id,
                                    other.triggers[0].id,          other.triggers[1].id};
    EXPECT_EQ(triggerIDs.size(), 6u);
}

TEST(DeviceTemplate, MakeProfileTakesTheGivenNameEvenWhenEmpty)
{
    const auto deviceTemplate = richTemplate();
    const SourceKind source = SourceKind::Serial{"/dev/ttyUSB0"};
    EXPECT_EQ(deviceTemplate.makeProfile(Text("Bench"), source).name, Text("Bench"));
    // An empty name is still a given name; only an absent one falls back to the template's.
    EXPECT_EQ(deviceTemplate.makeProfile(Text(""), source).name, Text(""));
    EXPECT_EQ(deviceTemplate.makeProfile(std::nullopt, source).name, Text("MT-SICS balance"));
}

TEST(DeviceTemplate, EqualityAndHashCoverTheDescriptiveFields)
{
    const auto base = richTemplate();
    // Changes are made to copies, which keep the trigger ids, so the altered field alone decides
    // each comparison.
    auto changed = base;
    changed.examples[0].stable = true;
    EXPECT_NE(changed, base);
    changed = base;
    changed.simModel.reset();
    EXPECT_NE(changed, base);
    changed = base;
    // An e with a combining accent and the single accented letter are different bytes but equal
    // text, and the hash has to follow equality.
    changed.notes = "Cafe\xCC\x81";
    auto precomposed = base;
    precomposed.notes = "Caf\xC3\xA9";
    EXPECT_EQ(changed, precomposed);
    EXPECT_EQ(Hash{}(changed), Hash{}(precomposed));
}

// --- the templates delivered with the application ---

const fs::path sourceFolder = TAVRO_TEMPLATES_SOURCE_DIR;

std::size_t jsonFilesIn(const fs::path& folder)
{
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // Uses the same exact extension as the loader but does not decode anything, so a file that
        // the loader drops shows up as a difference between the two counts.
        count += entry.path().extension() == ".json" ? 1 : 0;
    }
    return count;
}

const std::vector<DeviceTemplate>& delivered()
{
    // Loaded at the first call and kept until the program ends. The vector is const, so pointers
    // to its elements, as deliveredTemplate returns them, stay valid across tests.
    static const auto templates = TemplateLibrary::load(sourceFolder);
    return templates;
}

const DeviceTemplate* deliveredTemplate(std::string_view id)
{
    for (const auto& deviceTemplate : delivered()) {
        if (deviceTemplate.id.str() == id) {
            return &deviceTemplate;
        }
    }
    // Null for an id that is not delivered; callers check this before they use the pointer.
    return nullptr;
}

// The simulated instruments, by the ids of the simulator's model registry.
const std::vector<std::string> simulatedModels{"generic", "mtsics", "pm",     "toledo",   "sartorius16",
                                               "sartorius22", "ohaus", "ohausScout", "kern", "and",
                                               "radwag",  "mitutoyo", "uwave", "ph",     "scanner"};

TEST(DeliveredTemplates, EveryFileLoadsWithAUniqueIdAndTheIdsOthersNeed)
{
    // Without this check, an empty or wrong source folder would let the loops over delivered
    // templates pass without testing anything.
    ASSERT_GT(jsonFilesIn(sourceFolder), 0u);
    EXPECT_EQ(delivered().size(), jsonFilesIn(sourceFolder));

    std::set<std::string> ids;
    for (const auto& deviceTemplate : delivered()) {
        // insert reports false for an id that is already in the set, which is how a duplicate is
        // found.
        EXPECT_TRUE(ids.insert(deviceTemplate.id.str()).second) << deviceTemplate.id.str();
    }
    for (const char* id : {"generic-number", "mettler-mtsics", "sartorius-sbi16", "mitutoyo-digimatic"}) {
        EXPECT_TRUE(ids.contains(id)) << id;
    }
}

TEST(DeliveredTemplates, BuiltInFindsTheCopyBesideTheProgram)
{
    // The copy is compared with the source folder by ids in sorted order, so a template missing
    // from the copy or left over in it fails.
    ASSERT_TRUE(TemplateLibrary::bundleFolder()) << "the build copies the templates beside every program";
    EXPECT_EQ(idsOf(TemplateLibrary::builtIn()), idsOf(delivered()));
}

// A template for an instrument the simulator lacks names no model.
TEST(DeliveredTemplates, EverySimulatedInstrumentHasATemplate)
{
    std::set<std::string> covered;
    for (const auto& deviceTemplate : delivered()) {
        if (!deviceTemplate.simModel) {
            continue;
        }
        const auto model = deviceTemplate.simModel->str();
        // Checks one direction, that each model named by a template is known, and names the
        // culprit. The comparison of the sets after the loop covers the other direction, a known
        // model without a template.
        EXPECT_NE(std::find(simulatedModels.begin(), simulatedModels.end(), model), simulatedModels.end())
            << deviceTemplate.id.str() << " names no simulated model: " << model;
        covered.insert(model);
    }
    EXPECT_EQ(covered, std::set<std::string>(simulatedModels.begin(), simulatedModels.end()));
}

TEST(DeliveredTemplates, PatternsCompileAndProbesEndTheirCommand)
{
    for (const auto& deviceTemplate : delivered()) {
        SCOPED_TRACE(deviceTemplate.id.str());
        const Parser parser(deviceTemplate.parse);
        // The message is evaluated only when the check fails, which is exactly when there is an
        // error to dereference.
        EXPECT_FALSE(parser.compileError()) << *parser.compileError();
        // The parser must report an ignore or error pattern exactly when the template has one, so
        // a pattern cannot go missing unnoticed.
        EXPECT_EQ(parser.hasIgnore(), deviceTemplate.parse.ignorePattern.has_value());
        EXPECT_EQ(parser.hasError(), deviceTemplate.parse.errorPattern.has_value());
        EXPECT_FALSE(deviceTemplate.name.empty());
        EXPECT_FALSE(deviceTemplate.notes.empty());
        EXPECT_FALSE(deviceTemplate.examples.empty());
        if (deviceTemplate.probe) {
            // A line-based instrument keeps an unfinished command and would garble the next probe.
            const auto probe = Escapes::decode(deviceTemplate.probe->str());
            // An ESC byte with one more byte is a complete command without a line end. Other
            // probes have to end in CR or CR LF; a line feed with no CR before it does not count.
            const bool escapeCommand = probe.size() == 2 && probe[0] == 0x1B;
            EXPECT_TRUE(escapeCommand || (!probe.empty() && probe.back() == '\r') ||
                        (probe.size() >= 2 && probe[probe.size() - 2] == '\r' && probe.back() == '\n'))
                << Escapes::visible(probe);
        }
    }
}

TEST(DeliveredTemplates, ListeningTemplatesShareOneCapture)
{
    const DeviceTemplate* first = nullptr;
    for (const auto& deviceTemplate : delivered()) {
        if (deviceTemplate.probe) {
            continue;
        }
        // The first template without a probe becomes the yardstick. Comparing the others with it
        // is enough, since settings equal to the same one are equal to each other.
        if (!first) {
            first = &deviceTemplate;
        }
        EXPECT_EQ(deviceTemplate.serial, first->serial) << deviceTemplate.id.str() << " and " << first->id.str();
    }
}

TEST(DeliveredTemplates, CarryTheCommandsTheDocumentationScenesSend)
{
    // Commands are listed in escape notation, as the templates store them, and compared as text.
    // Another spelling of the same bytes would not match.
    const std::pair<const char*, std::vector<std::string>> needs[] = {
        {"mettler-mtsics", {"SI\\r\\n", "T\\r\\n"}},
        {"sartorius-sbi16", {"<ESC>P"}},
        {"mitutoyo-digimatic", {"1"}},
    };
    for (const auto& [id, commands] : needs) {
        const auto* deviceTemplate = deliveredTemplate(id);
        // Fatal, because the pointer is dereferenced below. It ends the whole test, so the entries
        // after a missing template are not looked at.
        ASSERT_TRUE(deviceTemplate) << id;
        for (const auto& command : commands) {
            EXPECT_TRUE(std::any_of(deviceTemplate->triggers.begin(), deviceTemplate->triggers.end(),
                                    [&](const Trigger& trigger) { return trigger.command.str() == command; }))
                << id << " lacks " << command;
        }
    }
}

// A fixed instant handed to the parser in place of the current time, which keeps the runs
// repeatable.
const auto at = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));

// An example's line is the escape-notation text of one whole message as the instrument
// sends it, line end or markers included (a checksum after the end marker too). It is
// decoded, cut by the template's framing and must give exactly one frame; an idle-gap
// template, whose framer cuts nothing, gets its frame from the flush.
std::vector<Bytes> framesOf(const DeviceTemplate& deviceTemplate, const TemplateExample& example)
{
    // A new framer for each example, so bytes left over from one cannot run into the next.
    Framer framer(deviceTemplate.framing);
    auto frames = framer.feed(Escapes::decode(example.line.str()));
    // Other framings are not flushed on purpose: an example that lacks its end marker then gives
    // no frame, and the caller's count of one fails.
    if (std::holds_alternative<FramingRule::IdleGap>(deviceTemplate.framing.value)) {
        if (auto rest = framer.flush()) {
            frames.push_back(std::move(*rest));
        }
    }
    return frames;
}

std::string describe(const ParseResult& result)
{
    // Tests the kinds of result one after another; what is none of the first three is an ignored
    // line.
    if (const auto* reading = result.reading()) {
        return "reading " + reading->text.str();
    }
    if (const auto* text = result.deviceError()) {
        return "deviceError " + text->str();
    }
    if (const auto* text = result.noMatch()) {
        return "noMatch " + text->str();
    }
    return "ignored";
}

// The result an example declares: kind "number" (also when absent) or "text" is a reading
// whose text is value, with the unit and stability given; "error" a device error;
// "ignored" an ignored line.
void expectDeclaredResult(const ParseResult& result, const TemplateExample& example)
{
    // An example without a kind counts as a number.
    const auto kind = example.kind.value_or("number").str();
    if (kind == "error") {
        EXPECT_TRUE(result.deviceError()) << describe(result);
        return;
    }
    if (kind == "ignored") {
        EXPECT_TRUE(result.isIgnored()) << describe(result);
        return;
    }
    // A fatal check returns from this function only, and it needs a void function. The calling
    // test goes on with its next example.
    ASSERT_TRUE(kind == "number" || kind == "text") << "unknown kind " << kind;
    const auto* reading = result.reading();
    ASSERT_TRUE(reading) << describe(result);
    EXPECT_EQ(reading->isText, kind == "text");
    ASSERT_TRUE(example.value) << "a reading example names its value";
    EXPECT_EQ(reading->text.str(), example.value->str());
    // Both sides are compared as they stand, so an example without a unit demands a reading
    // without one.
    EXPECT_EQ(reading->unit, example.unit);
    // Stability is compared only when the example states it; leaving it out means that either
    // answer will do.
    if (example.stable) {
        EXPECT_EQ(reading->stable, *example.stable);
    }
}

TEST(DeliveredTemplates, EveryExampleParsesAsDeclared)
{
    for (const auto& deviceTemplate : delivered()) {
        // One parser serves all examples of a template, while each example gets its own framer in
        // framesOf.
        const Parser parser(deviceTemplate.parse);
        for (const auto& example : deviceTemplate.examples) {
            SCOPED_TRACE(deviceTemplate.id.str() + ": " + example.line.str());
            const auto frames = framesOf(deviceTemplate, example);
            // Fatal because frames[0] follows. None means that the framing found no complete
            // message, and several mean that the example holds more than one.
            ASSERT_EQ(frames.size(), 1u);
            expectDeclaredResult(parser.parse(frames[0], "Example", at), example);
        }
    }
}

// Automatic detection takes any reading as a hit, so a template may read another protocol's
// value line only as the very reading that line stands for.
TEST(DeliveredTemplates, NoTemplateReadsAnotherProtocolsValueLineAsADifferentReading)
{
    for (const auto& reader : delivered()) {
        const Parser parser(reader.parse);
        for (const auto& writer : delivered()) {
            if (writer.id == reader.id) {
                continue;
            }
            for (const auto& example : writer.examples) {
                const auto kind = example.kind.value_or("number").str();
                // Error and ignored examples stand for no reading, so there is nothing to compare
                // a foreign reading with.
                if (kind != "number" && kind != "text") {
                    continue;
                }
                Framer framer(reader.framing);
                auto frames = framer.feed(Escapes::decode(example.line.str()));
                // Unlike framesOf, this flushes whatever the framing rule is: the reader's end
                // marker may not occur in a foreign line, and the bytes it leaves waiting should
                // be tried as well.
                if (auto rest = framer.flush()) {
                    frames.push_back(std::move(*rest));
                }
                for (const auto& frame : frames) {
                    const auto result = parser.parse(frame, "", at);
                    const auto* reading = result.reading();
                    // Not understanding a foreign line is fine, whether it is ignored, unmatched
                    // or taken for a device error. Only a reading counts as a hit.
                    if (!reading) {
                        continue;
                    }
                    // The value alone is not enough. A reader that took the number 12.3 with unit
                    // g as the text "12.3 g" would differ in kind, text and unit. Stability again
                    // counts only when the example declares it.
                    const bool same = reading->isText == (kind == "text") && example.value && reading->text == *example.value && reading->unit == example.unit
                        && (!example.stable || reading->stable == *example.stable);
                    EXPECT_TRUE(same) << reader.id.str() << " reads " << writer.id.str() << "'s "
                                      << example.line.str() << " as " << describe(result);
                }
            }
        }
    }
}

TEST(DeliveredTemplates, TheMTSICSTemplateReadsTheEditorsSampleLine)
{
    const auto* deviceTemplate = deliveredTemplate("mettler-mtsics");
    ASSERT_TRUE(deviceTemplate);
    // Handed to the parser directly, without framing, so the line carries no line end.
    const std::string line = "S S     12.3456 g";
    const auto result = Parser(deviceTemplate->parse).parse(Bytes(line.begin(), line.end()), "", at);
    ASSERT_TRUE(result.reading());
    // Compared as text, so all four decimals have to survive the parsing.
    EXPECT_EQ(result.reading()->text.str(), "12.3456");
    EXPECT_TRUE(result.reading()->stable);
}

} // namespace
} // namespace tavro
