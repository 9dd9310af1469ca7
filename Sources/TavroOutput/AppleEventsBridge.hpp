#pragma once

#include "TavroCore/OutputRule.hpp"
#include "TavroOutput/OutputSink.hpp"
#include "TavroPlatform/ScriptRunner.hpp"

#include <string>
#include <string_view>

namespace tavro {

// Writes a delivered reading's value into the active cell of Excel or the selected cell of
// Numbers by a short AppleScript, then moves the selection down or right if the profile
// asks for it. The script runs synchronously on the main thread.
class AppleEventsBridge final : public OutputSink {
public:
    // runner must outlive the bridge.
    explicit AppleEventsBridge(ScriptRunner& runner);

    // "Spreadsheet", through the text table.
    std::string name() const override;

    // The value has the typing output's fraction digits and the user's locale's decimal
    // separator. Delivered only when the script ran to its end; otherwise the reason is
    // "Excel: " or "Numbers: " and the runner's failure.
    void emit(const Reading& reading, const DeviceProfile& profile, std::int64_t counter, Done done) override;

    // The script text for the application: lines joined by LF, none after the last. value
    // is not yet escaped; it becomes the content of one string literal.
    static std::string script(SpreadsheetApp app, std::string_view value, CellMove move);

private:
    ScriptRunner& runner_;
    std::string name_;
};

} // namespace tavro
