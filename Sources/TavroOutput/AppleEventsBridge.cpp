/*
 * Turns a reading into an AppleScript and runs it. emit() formats the value, script() picks the
 * text for the application, and the runner's outcome becomes the answer, passed to done before
 * emit() returns. Both scripts take the value through literal().
 */
#include "TavroOutput/AppleEventsBridge.hpp"

#include "TavroCore/Loc.hpp"
#include "TavroCore/OutputFormatter.hpp"
#include "TavroPlatform/UserLocale.hpp"

namespace tavro {

namespace {

// Backslashes doubled first, then quotes escaped, so the value is exactly one literal.
std::string escaped(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    // One pass over the input, so a backslash added before a quote is not itself doubled: a"b\c
    // becomes a\"b\\c.
    for (const char c : value) {
        if (c == '\\' || c == '"') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

std::string literal(std::string_view value)
{
    return "\"" + escaped(value) + "\"";
}

std::string excelScript(std::string_view value, CellMove move)
{
    std::string moveLine;
    switch (move) {
    case CellMove::down: moveLine = "select (get offset active cell row offset 1 column offset 0)"; break;
    case CellMove::right: moveLine = "select (get offset active cell row offset 0 column offset 1)"; break;
    case CellMove::none: break;
    }
    // The value is set before the selection moves, since the move changes which cell is active.
    // With CellMove::none the move line holds only blanks, which AppleScript skips.
    return "tell application \"Microsoft Excel\"\n"
           "    set value of active cell to " + literal(value) + "\n"
           "    " + moveLine + "\n"
           "end tell";
}

std::string numbersScript(std::string_view value, CellMove move)
{
    constexpr std::string_view selectNext = "set selection range of t to range (name of nextCell)";
    std::string moveLines;
    switch (move) {
    case CellMove::down:
        moveLines = "set nextCell to cell ((address of row of c) + 1) of column (address of column of c) of t\n" +
                    std::string(selectNext);
        break;
    case CellMove::right:
        moveLines = "set nextCell to cell (address of row of c) of column ((address of column of c) + 1) of t\n" +
                    std::string(selectNext);
        break;
    case CellMove::none: break;
    }
    // t is the first table with a selected range and c the first cell of that range, so a
    // selection of several cells gets the value once. The next cell is counted from c: from row 3,
    // column 2, down gives row 4, column 2 and right gives row 3, column 3.
    return "tell application \"Numbers\"\n"
           "    tell front document\n"
           "        tell active sheet\n"
           "            set t to first table whose class of selection range is range\n"
           "            set c to first cell of selection range of t\n"
           "            set value of c to " + literal(value) + "\n"
           "            " + moveLines + "\n"
           "        end tell\n"
           "    end tell\n"
           "end tell";
}

std::string shortName(SpreadsheetApp app)
{
    return app == SpreadsheetApp::excel ? "Excel" : "Numbers";
}

} // namespace

// The name is looked up once, here, so name() returns the same text for the bridge's whole life.
AppleEventsBridge::AppleEventsBridge(ScriptRunner& runner) : runner_(runner), name_(Loc::loc("Spreadsheet")) {}

std::string AppleEventsBridge::name() const
{
    return name_;
}

void AppleEventsBridge::emit(const Reading& reading, const DeviceProfile& profile, std::int64_t, Done done)
{
    const auto& output = profile.output.appleEvents;
    // A profile without spreadsheet output counts as delivered, so the queue records no error for
    // it.
    if (!output) {
        done(std::nullopt);
        return;
    }
    const auto& typing = profile.output.typing;
    // Without a typing output there is no digit count to borrow, and the formatter is given none.
    const auto digits = typing ? typing->fractionDigits : std::nullopt;
    const std::string value = OutputFormatter::value(reading, digits, decimalSeparator());
    const ScriptOutcome outcome = runner_.run(script(output->app, value, output->move));
    if (outcome.failure) {
        // OutputQueue puts name() in front, so the full reason reads "Spreadsheet: Excel: " and
        // then the failure.
        done(shortName(output->app) + ": " + *outcome.failure);
        return;
    }
    done(std::nullopt);
}

std::string AppleEventsBridge::script(SpreadsheetApp app, std::string_view value, CellMove move)
{
    return app == SpreadsheetApp::excel ? excelScript(value, move) : numbersScript(value, move);
}

} // namespace tavro
