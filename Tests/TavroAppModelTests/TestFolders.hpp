#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tavro::test {

// The test program keeps its configuration and state folders (and so the application log)
// in a temporary folder of its own, set before the first test runs.
const std::filesystem::path& programFolder();

// The application log's lines; clearLog() starts it afresh.
std::vector<std::string> logLines();
void clearLog();

// A log line without its time stamp.
std::string withoutTime(const std::string& line);

} // namespace tavro::test
