#pragma once

#include "TavroPlatform/ScriptRunner.hpp"

#include <chrono>
#include <optional>
#include <string>

namespace tavro {

// Runs scripts through the "osascript" program, the script going in on its standard input.
// The program is looked up in PATH at every run (absolute folders only: a relative or
// empty entry would run whatever lies in the current folder) and started directly, without
// a shell. Without the program every run fails with a reason that says so.
class OsaScriptRunner final : public ScriptRunner {
public:
    struct Options {
        // The folder list to search, as in PATH; absent reads PATH at each run.
        std::optional<std::string> searchPath;
        // A program that has not finished by then is killed and the run fails, so a hung
        // script cannot freeze the caller for good. Two minutes is what an Apple Event
        // waits for its answer by default.
        std::chrono::milliseconds timeout = std::chrono::minutes(2);
    };

    OsaScriptRunner() = default;
    explicit OsaScriptRunner(Options options) : options_(std::move(options)) {}

    // Fails when the program is missing or cannot be started, when it does not finish in
    // time, and when it ends with a nonzero status or by a signal; the failure then holds
    // what the program wrote to its standard error, trimmed.
    ScriptOutcome run(std::string_view source) override;

private:
    Options options_;
};

} // namespace tavro
