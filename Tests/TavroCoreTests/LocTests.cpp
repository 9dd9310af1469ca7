/*
 * Checks how a language is chosen, how a text is looked up for it and how placeholders are then
 * filled in. The English text is itself the key, so a lookup without a German row gives the key
 * back; chooseLanguage supplies the optional language and fill works on the text that lookup
 * returns. The last test walks the German table and holds every row to rules on placeholders,
 * blanks and ellipses, so a new row is checked without a new case.
 */
#include "TavroCore/Loc.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace tavro {
namespace {

using Values = std::map<std::string, std::string>;

TEST(LocChooseLanguage, FirstEntryWithSupportedPrefixDecides)
{
    struct Case {
        std::vector<std::string> preferred;
        std::optional<std::string> expected;
    };
    // Entries are tried in order and unsupported ones are skipped: in the first row fr-FR does not
    // count, and de-CH decides before en-US is reached. Without a match the result is nullopt
    // rather than a default language.
    const Case cases[] = {
        {{"fr-FR", "de-CH", "en-US"}, "de"},
        {{"en-GB", "de-DE"}, "en"},
        {{"fr-FR", "it-IT"}, std::nullopt},
        {{}, std::nullopt},
        {{"de-AT"}, "de"},
        {{"de_DE.UTF-8"}, "de"},
        {{"en"}, "en"},
        // Case-sensitive and only the first two characters count.
        {{"DE"}, std::nullopt},
        {{"fr-DE"}, std::nullopt},
        {{"DE-de", "En", "en_US"}, "en"},
        // Entries too short for the prefix, and the locales of a bare system.
        {{"", "d", "e", "C", "POSIX"}, std::nullopt},
        {{"d", "de"}, "de"},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, since the rows share one assertion.
        SCOPED_TRACE(testing::PrintToString(c.preferred));
        EXPECT_EQ(Loc::chooseLanguage(c.preferred), c.expected);
    }
}

TEST(LocLookup, GermanRowsEnglishKeysAndMissingRows)
{
    struct Case {
        std::string key;
        std::optional<std::string> language;
        std::string expected;
    };
    // Stands for a process in which no supported language was found; such a lookup reads like
    // English.
    const std::optional<std::string> none;
    // Any language other than de, such as fr, shows the key. The rows with a changed first letter
    // or a trailing blank show that nothing is trimmed or folded before the comparison. The three
    // keys that begin with none exist because German needs keine, keiner or keins depending on the
    // noun, where English has one word.
    const Case cases[] = {
        {"Devices", "de", "Geräte"},
        {"Devices", "en", "Devices"},
        {"Devices", none, "Devices"},
        {"Devices", "fr", "Devices"},
        {" (copy)", "de", " (Kopie)"},
        // Keys compare exactly; texts without a row read the same in German.
        {"Connected", "de", "Connected"},
        {"devices", "de", "devices"},
        {"Devices ", "de", "Devices "},
        {"Typing", "de", "Typing"},
        {"Spreadsheet", "de", "Spreadsheet"},
        {"", "de", ""},
        // Qualified keys: German drops the qualifier, English shows the key as it stands.
        {"none", "de", "keine"},
        {"none (handshake)", "de", "keiner"},
        {"none (shortcut)", "de", "keins"},
        {"none (handshake)", "en", "none (handshake)"},
        {"Start (label)", "de", "Start"},
        {"Start (label)", "en", "Start (label)"},
        {"Serial / USB (short)", "de", "Seriell / USB"},
        {"Serial / USB", "de", "Serielle Schnittstelle / USB"},
        // Backslashes are plain characters, never escapes.
        {"e.g. SIR\\r\\n", "en", "e.g. SIR\\r\\n"},
        {"e.g. SIR\r\n", "de", "e.g. SIR\r\n"},
        {"connecting\u2026", "de", "verbinde \u2026"},
        {"connecting...", "de", "connecting..."},
        {" \u2192 output", "de", " \u2192 Ausgabe"},
        {"X display with XTEST missing", "de", "X-Display mit XTEST fehlt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + " / " + c.language.value_or("(none)"));
        EXPECT_EQ(Loc::lookup(c.key, c.language), c.expected);
    }
}

TEST(LocLookup, KeysWithSpecialCharactersHaveGermanRows)
{
    // Written with escapes so that a look-alike character in the table (three dots for an
    // ellipsis, a hyphen for a dash, one blank for six) shows up as a missing row.
    const std::string keys[] = {
        "Searching\u2026",
        "Export\u2026",
        "\u2013 select \u2013",
        " \u2013 Settings",
        " \u2013 Monitor",
        " \u2192 output",
        "\u26A0\uFE0E Typing needs an X display with XTEST\u2026",
        "Stopped after \u201C{typed}\u201D: window or menu of this program active",
        "Stopped after \u201C{typed}\u201D: another window active",
        "e.g. SIR\\r\\n",
        "Send command, e.g. SI\\r\\n or <ESC>P",
        "Notation: \\r \\n \\t, <CR> <LF> <STX> <ETX> <ESC>, \\xHH",
        "Test line, e.g. S S      100.00 g",
        "Required: (?<value>\u2026). Optional: (?<unit>\u2026), (?<status>\u2026), (?<sign>\u2026), (?<id>\u2026)",
    };
    for (const auto& key : keys) {
        SCOPED_TRACE(key);
        // Asks the table directly, because lookup returns the key itself for a missing row and
        // could not show that the row is absent.
        EXPECT_TRUE(Loc::germanTable().contains(key));
    }
    EXPECT_EQ(Loc::lookup("Searching\u2026", "de"), "Suche läuft \u2026");
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the German text begins with the same warning sign, variation selector and blank.
    EXPECT_EQ(Loc::lookup("\u26A0\uFE0E Typing needs an X display with XTEST\u2026", "de").rfind("\u26A0\uFE0E ", 0),
              0u);
}

TEST(LocFill, ReplacesNamedPlaceholders)
{
    struct Case {
        std::string text;
        Values values;
        std::string expected;
    };
    // The text is read once from left to right, and inserted values go straight to the result. In
    // {a}b} the value of a is an opening brace, which gives {b}, and that is not filled again
    // although b has a value. In {{reason}} the first brace starts no known name and stays, then
    // {reason} becomes x, and the last brace is copied: {x}. Replacing one name after another over
    // the entire text would fail the rows whose values contain other placeholders.
    const Case cases[] = {
        {"Error: {reason}", {{"reason", "Timeout"}}, "Error: Timeout"},
        {"{label}: not connected", {}, "{label}: not connected"},
        // A name that does not occur changes nothing.
        {"disconnected ({reason})", {{"reason", "x"}, {"extra", "y"}}, "disconnected (x)"},
        // An inserted value is never searched again, whatever names it holds.
        {"Opening {path}", {{"path", "/dev/cu.{a}"}}, "Opening /dev/cu.{a}"},
        {"{n}{n}", {{"n", "{n}"}}, "{n}{n}"},
        {"{n}", {{"n", "x{n}"}}, "x{n}"},
        {"Output {name}: {value}{errors}",
         {{"name", "Scale {value}"}, {"value", "3.5 g"}, {"errors", ""}},
         "Output Scale {value}: 3.5 g"},
        {"Output {name}: {value}{errors}",
         {{"name", "{errors}"}, {"value", "{name}"}, {"errors", " Errors: {value}"}},
         "Output {errors}: {name} Errors: {value}"},
        {"Start {app}, {devices} devices, configuration {path}, {templates} templates",
         {{"app", "qx Tavro"}, {"devices", "2"}, {"path", "/home/ada/{templates}/config.json"}, {"templates", "17"}},
         "Start qx Tavro, 2 devices, configuration /home/ada/{templates}/config.json, 17 templates"},
        // A value that opens or closes a brace completes no placeholder with the text around it.
        {"{a}b}", {{"a", "{"}, {"b", "x"}}, "{b}"},
        {"{a{b}", {{"a", "y"}, {"b", "}"}}, "{a}"},
        {"[{a}][{b}]", {{"a", "}{"}, {"b", ""}}, "[}{][]"},
        // Every occurrence, several names.
        {"The first time {app} writes, may {app} go on?", {{"app", "qx Tavro"}},
         "The first time qx Tavro writes, may qx Tavro go on?"},
        {"Output {name}: {value}{errors}", {{"name", "CSV"}, {"value", "1.5"}, {"errors", ""}}, "Output CSV: 1.5"},
        // Literal and case-sensitive: braces that form no placeholder of the map stay.
        {"{Reason} { reason } {reason", {{"reason", "x"}}, "{Reason} { reason } {reason"},
        {"{{reason}}", {{"reason", "x"}}, "{x}"},
        {"a{}b", {{"", "X"}}, "aXb"},
        {"", {{"reason", "x"}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Loc::fill(c.text, c.values), c.expected);
    }
}

TEST(LocFill, FillsTheTranslatedText)
{
    struct Case {
        std::string key;
        std::optional<std::string> language;
        Values values;
        std::string expected;
    };
    // A placeholder without a value stays visible in the translated text too, as the rows for
    // {label} show.
    const Case cases[] = {
        {"Error: {reason}", "de", {{"reason", "Timeout"}}, "Fehler: Timeout"},
        {"Error: {reason}", "en", {{"reason", "Timeout"}}, "Error: Timeout"},
        {"{label}: not connected", "de", {}, "{label}: nicht verbunden"},
        {"{label}: not connected", "en", {}, "{label}: not connected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + " / " + c.language.value_or("(none)"));
        // The lookup has to come first, because the keys in the table contain the unfilled
        // placeholders: after filling, Error: Timeout would match no row and stay English.
        EXPECT_EQ(Loc::fill(Loc::lookup(c.key, c.language), c.values), c.expected);
    }
}

TEST(LocFill, PublicLookupFillsInEitherLanguage)
{
    // The process's language depends on its environment; the filled name shows either way.
    EXPECT_EQ(Loc::loc("{label}: not connected", {{"label", "Scale"}}).rfind("Scale: ", 0), 0u);
    // This key has no German row, so the result is the same whatever language the process has
    // picked.
    EXPECT_EQ(Loc::loc("Typing"), "Typing");
}

// Collects the names without their braces. As a set, the result ignores order and repetition, so a
// translation may move a placeholder or use it twice but may not drop, add or rename one.
std::set<std::string> placeholderNames(const std::string& text)
{
    // Static, so the pattern is compiled once and not again for both texts of every row.
    static const std::regex placeholder(R"(\{([A-Za-z0-9_]+)\})");
    std::set<std::string> names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator(); ++it) {
        // Group 1 is the name alone; group 0 would include the braces.
        names.insert((*it)[1].str());
    }
    return names;
}

TEST(LocGermanTable, EveryRowKeepsPlaceholdersBlanksAndEllipsisSpacing)
{
    const std::string ellipsis = "\u2026";
    const auto& table = Loc::germanTable();
    // An empty table would let the loop below pass without checking anything.
    ASSERT_FALSE(table.empty());
    for (const auto& [key, german] : table) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(german.empty());
        // A name spelled differently in the translation would never be filled and would show up as
        // literal braces.
        EXPECT_EQ(placeholderNames(german), placeholderNames(key));
        // A leading blank separates the text from what is put before it, as in " (copy)", so both
        // languages must have it or both lack it.
        EXPECT_EQ(german.starts_with(' '), key.starts_with(' '));
        if (key.ends_with(ellipsis)) {
            // German sets a blank before the ellipsis where the English key has none: Searching…
            // becomes Suche läuft ….
            EXPECT_TRUE(german.ends_with(" " + ellipsis)) << german;
        }
        EXPECT_FALSE(german.ends_with("...")) << german;
        // Qualifiers tell apart keys that share one English word. They belong to the key, and a
        // German text that still had one would show it to the user.
        for (const char* qualifier : {"(short)", "(handshake)", "(shortcut)", "(label)"}) {
            EXPECT_EQ(german.find(qualifier), std::string::npos) << german;
        }
    }
}

} // namespace
} // namespace tavro
