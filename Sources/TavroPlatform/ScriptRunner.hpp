#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavro {

// The outcome of running one script.
struct ScriptOutcome {
    // What the script gave back (the runner's standard output), as it came.
    std::string output;
    // Absent when the script ran to its end; otherwise why it could not be made or run,
    // or the error that it reported, as one text for the user.
    std::optional<std::string> failure;

    bool succeeded() const { return !failure; }

    friend bool operator==(const ScriptOutcome&, const ScriptOutcome&) = default;
};

// Runs AppleScript source text, synchronously, on the calling thread. The desktop service
// behind it may be missing; that is a failure like any other, never a silent success.
class ScriptRunner {
public:
    virtual ~ScriptRunner() = default;

    virtual ScriptOutcome run(std::string_view source) = 0;
};

} // namespace tavro
