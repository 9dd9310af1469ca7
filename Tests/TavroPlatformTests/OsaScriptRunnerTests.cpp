/*
 * Tests OsaScriptRunner without the real program: install writes a small shell script named
 * osascript into a temporary folder, and runner builds a runner that searches there. Each run
 * feeds a script to that program and yields either its output or a failure text. Install must come
 * before run, except where the program is meant to be missing.
 */
#include "TavroPlatform/OsaScriptRunner.hpp"

#include "Support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace tavro {
namespace {

using namespace std::chrono_literals;

// A folder holding a stand-in "osascript", a shell script, to search instead of PATH.
class OsaScriptRunnerProgram : public ::testing::Test {
protected:
    void install(const std::string& body) const
    {
        const auto program = folder_ / "osascript";
        test::writeText(program, "#!/bin/sh\n" + body + "\n");
        ::chmod(program.c_str(), 0755);
    }

    OsaScriptRunner runner(std::chrono::milliseconds timeout = 10s) const
    {
        // A relative and an empty entry stand before the real folder, so the search has to get
        // past both.
        return OsaScriptRunner({.searchPath = "relative/dir::" + folder_.path().string(), .timeout = timeout});
    }

    test::TempFolder folder_{"tavro-osascript"};
};

TEST_F(OsaScriptRunnerProgram, ScriptGoesInOnStandardInput)
{
    install("cat");
    // Larger than a pipe holds, both ways, so feeding and reading must interleave.
    const std::string script(1 << 20, 'x');
    const auto outcome = runner().run(script);
    EXPECT_TRUE(outcome.succeeded()) << outcome.failure.value_or("");
    EXPECT_EQ(outcome.output, script);
}

TEST_F(OsaScriptRunnerProgram, FailuresCarryTheProgramsMessage)
{
    struct Case {
        std::string body;
        std::string failure;
    };
    const Case cases[] = {
        {"cat >/dev/null; echo '12:20: execution error: Numbers got an error (-1728)' >&2; exit 1",
         "12:20: execution error: Numbers got an error (-1728)"},
        {"exit 3", "osascript ended with status 3"},
        {"kill -9 $$", "osascript was ended by signal 9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        install(c.body);
        // "exit 3" and "kill -9" end without reading these 256 KiB, so writing to them can break
        // off. The outcome must still report how the program ended, not the broken pipe.
        EXPECT_EQ(runner().run(std::string(1 << 18, 'x')).failure, c.failure);
    }
}

TEST_F(OsaScriptRunnerProgram, HungProgramIsStopped)
{
    // With exec, sleep takes the place of the shell, so stopping the program leaves no child
    // behind that holds its output open.
    install("exec sleep 30");
    const auto started = std::chrono::steady_clock::now();
    const auto outcome = runner(200ms).run("x");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_EQ(outcome.failure, "osascript did not finish within 200 ms and was stopped");
}

TEST_F(OsaScriptRunnerProgram, MissingProgramIsAFailure)
{
    const auto outcome = runner().run("x");
    ASSERT_FALSE(outcome.succeeded());
    EXPECT_NE(outcome.failure->find("osascript was not found in PATH"), std::string::npos) << *outcome.failure;
}

} // namespace
} // namespace tavro
