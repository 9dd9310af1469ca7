#pragma once

#include <chrono>
#include <filesystem>
#include <string_view>

// The application's plain-text log: one line per event of the running program (start,
// permission state, each delivered reading, failed saves, end), each "time message" with
// the time in UTC and milliseconds. No levels, no rotation. Writing never fails visibly:
// a line that cannot be written is lost.
namespace tavro::AppLog {

// "qx_tavro.log", or "qx_tavro_dev.log" for a development build.
std::string_view fileName(bool developmentBuild);

// The folder Logs of the user's state folder ($XDG_STATE_HOME, else ~/.local/state) with
// this build's file name; fixed at the first call for the life of the process.
const std::filesystem::path& url();

// Appends the message to url() unless the log is switched off. Any thread.
void write(std::string_view message);

// On at start; the documentation renderer switches it off. Any thread.
bool enabled();
void setEnabled(bool enabled);

// What write() does with its file: appends "time message\n" to file, creating the file and
// its missing folders. The line goes to the end of the file in one write, so lines of
// several threads or processes never mix. Failures are ignored.
void append(const std::filesystem::path& file, std::string_view message, std::chrono::system_clock::time_point time);

} // namespace tavro::AppLog
