/*
 * Checks the program's log: where it lies, how its lines are formed and that they stay whole with
 * several writers. append() is tested with a file and a time of the test's choice; write() goes to
 * the program's own log, which lies under the test program's folder. That log is shared by the
 * tests, so those that write to it clear or remove it first.
 */
#include "TestFolders.hpp"

#include "Support/TempFolder.hpp"
#include "TavroAppModel/AppLog.hpp"
#include "TavroConfig/DevelopmentBuild.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <set>
#include <thread>

namespace tavro {
namespace {

using ::testing::ElementsAre;
using namespace std::chrono_literals;

// Milliseconds since 1970, which is 2025-03-01 14:05:09.123 in UTC.
const auto fixedTime = std::chrono::system_clock::time_point(std::chrono::milliseconds(1740837909123));

TEST(AppLog, FileNameTellsDevelopmentBuildsApartInTheStateFolder)
{
    EXPECT_EQ(AppLog::fileName(false), "qx_tavro.log");
    EXPECT_EQ(AppLog::fileName(true), "qx_tavro_dev.log");
    EXPECT_EQ(AppLog::url(), test::programFolder() / "state" / "Logs" / AppLog::fileName(isDevelopmentBuild()));
}

TEST(AppLog, AppendCreatesMissingFoldersAndAddsOneLinePerCall)
{
    test::TempFolder folder;
    const auto file = folder / "Library" / "Logs" / "qx_tavro.log";
    AppLog::append(file, "Start", fixedTime);
    AppLog::append(file, "two\nlines", fixedTime + 1s);
    // A newline inside the text is written as it is: one call gives one time stamp, even over two
    // lines.
    EXPECT_EQ(test::readText(file), "2025-03-01T14:05:09.123Z Start\n"
                                    "2025-03-01T14:05:10.123Z two\nlines\n");
}

TEST(AppLog, WriteStampsTheCurrentTimeInUtc)
{
    test::clearLog();
    AppLog::write("End");
    const auto lines = test::logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z End)"))) << lines[0];
}

TEST(AppLog, AFileThatCannotBeOpenedLosesTheLineQuietly)
{
    test::TempFolder folder;
    const auto file = folder / "qx_tavro.log";
    // A folder in the file's place makes opening fail for root too, which file permissions would
    // not.
    std::filesystem::create_directory(file);
    AppLog::append(file, "lost", fixedTime);
    EXPECT_TRUE(std::filesystem::is_directory(file));
    EXPECT_TRUE(test::namesIn(file).empty());
}

TEST(AppLog, SwitchedOffCreatesNothing)
{
    // Removed first, so that even a folder made by the switched-off write would show.
    std::filesystem::remove_all(AppLog::url().parent_path());
    AppLog::setEnabled(false);
    AppLog::write("not written");
    // The switch holds for the whole process, so it is put back for later tests.
    AppLog::setEnabled(true);
    EXPECT_FALSE(std::filesystem::exists(AppLog::url().parent_path()));
}

// Two processes with three threads each append at once: every line arrives whole.
TEST(AppLog, ConcurrentWritersNeverMixTheirLines)
{
    test::TempFolder folder;
    const auto file = folder / "Logs" / "qx_tavro.log";
    constexpr int threads = 3, linesEach = 200;
    const std::string payload(300, 'x');
    const auto writeAll = [&](const std::string& who) {
        std::vector<std::thread> writers;
        for (int thread = 0; thread < threads; ++thread) {
            writers.emplace_back([&, thread] {
                for (int line = 0; line < linesEach; ++line) {
                    AppLog::append(file, who + std::to_string(thread) + ":" + std::to_string(line) + ":" + payload,
                                   fixedTime);
                }
            });
        }
        for (auto& writer : writers) {
            writer.join();
        }
    };
    // Forked before writeAll starts its threads, because only the calling thread lives on in the
    // child.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child leaves through _exit, which skips the exit handlers and the buffered output it
        // inherited from the parent.
        writeAll("child");
        ::_exit(0);
    }
    writeAll("parent");
    int status = 0;
    // The file is complete only when the child has ended.
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    std::set<std::string> seen;
    const std::regex whole(R"(2025-03-01T14:05:09\.123Z (child|parent)\d:\d+:x{300})");
    std::istringstream lines(test::readText(file));
    for (std::string line; std::getline(lines, line);) {
        ASSERT_TRUE(std::regex_match(line, whole)) << line.substr(0, 80);
        seen.insert(line);
    }
    // Each line is unique by process, thread and number, and the set drops repeats, so the size
    // shows that none was lost: 2 * 3 * 200 = 1200.
    EXPECT_EQ(seen.size(), 2u * threads * linesEach);
}

} // namespace
} // namespace tavro
