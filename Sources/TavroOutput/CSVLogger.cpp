/*
 * Turns a reading into CSV text and has it appended to the log of its device. emit() works out the
 * folder, creates it, builds the file path and both lines, and hands them to append(), which tries
 * the file and puts itself back on the loop's timer while another program holds the lock. The set
 * heldElsewhere_ carries what one row learned about a lock over to later rows for the same file.
 */
#include "TavroOutput/CSVLogger.hpp"

#include "TavroCore/Escapes.hpp"
#include "TavroCore/FileErrorText.hpp"
#include "TavroCore/Loc.hpp"
#include "TavroCore/OutputFormatter.hpp"
#include "TavroCore/TimeText.hpp"
#include "TavroOutput/CSVFile.hpp"

#include <ctime>
#include <system_error>
#include <vector>

namespace tavro {

namespace {

using Clock = std::chrono::system_clock;

// The local calendar day in the time zone in effect now: TZ is read again for every call,
// because the C library keeps the zone it saw first otherwise.
std::string localDay(Clock::time_point time)
{
    // Floored to whole seconds first, since to_time_t may round or truncate a fraction: half a
    // second before midnight must not land on the next day.
    const std::time_t whole = Clock::to_time_t(std::chrono::floor<std::chrono::seconds>(time));
    ::tzset();
    std::tm local{};
    if (!localtime_r(&whole, &local)) {
        // Without a date, fileURL() still gives a usable name: the device name, a blank and
        // ".csv".
        return {};
    }
    std::string out;
    TimeText::appendDate(out, local);
    return out;
}

bool needsQuotes(std::string_view field, std::string_view separator)
{
    return field.find(separator) != std::string_view::npos || field.find_first_of("\"\r\n") != std::string_view::npos;
}

std::string quoted(std::string_view field, std::string_view separator)
{
    if (!needsQuotes(field, separator)) {
        return std::string(field);
    }
    std::string out = "\"";
    // Doubling keeps an inner quote from ending the field: a"b becomes "a""b".
    for (const char c : field) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
    return out;
}

// Fields go in exactly as given, so a field that may hold the separator has to pass through
// quoted() first. An empty field still gets its separators, which keeps the columns aligned.
std::string joined(const std::vector<std::string>& fields, std::string_view separator)
{
    std::string out;
    for (std::size_t index = 0; index < fields.size(); ++index) {
        if (index > 0) {
            out += separator;
        }
        out += fields[index];
    }
    return out;
}

// A leading "~" alone or before "/" is the home folder; anything else is taken as it is.
std::filesystem::path expandedFolder(const std::string& folder, const std::filesystem::path& home)
{
    if (folder == "~") {
        return home;
    }
    // Both characters are dropped, not just the "~": a right-hand path that starts with "/" would
    // replace home instead of extending it. "~/logs" gives home / "logs".
    if (folder.rfind("~/", 0) == 0) {
        return home / folder.substr(2);
    }
    return folder;
}

} // namespace

CSVLogger::CSVLogger(MainLoop& loop, std::function<UserFolders()> userFolders)
    : loop_(loop), userFolders_(std::move(userFolders))
{
}

CSVLogger::~CSVLogger()
{
    // The waiting retry captures this, so it must not run once the logger is gone.
    retry_.cancel();
}

std::string CSVLogger::name() const
{
    return "CSV";
}

void CSVLogger::emit(const Reading& reading, const DeviceProfile& profile, std::int64_t, Done done)
{
    const auto& csv = profile.output.csv;
    // A profile without a CSV output has nothing to fail at, so done gets no reason.
    if (!csv) {
        done(std::nullopt);
        return;
    }
    const UserFolders folders = userFolders_();
    const auto folder = csv->folder ? expandedFolder(csv->folder->str(), folders.home) : defaultFolder(folders);
    // The empty path is the current folder, which exists.
    if (!folder.empty()) {
        // The error code form does not throw, and a folder that already exists sets no error, so
        // this can run for every row.
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) {
            done(fileErrorText("Could not create the folder {path}", folder, error.message()));
            return;
        }
    }
    append({.file = fileURL(folder, profile.name.str(), csv->filePerDay, reading.receivedAt),
            .lines = line(reading, csv->decimalSeparator)},
           lockRetries, std::move(done));
}

// Makes one try and either finishes or schedules the next with one retry less. Starting from 20
// retries 10 ms apart, a row gets up to 21 tries over about 200 ms. A file already in
// heldElsewhere_ gets the first try only.
void CSVLogger::append(Row row, int retriesLeft, Done done)
{
    const CSVRowAttempt attempt = tryAppendCSVRow(row.file, row.lines.header, row.lines.row);
    if (!attempt.lockHeldElsewhere) {
        // Getting the lock clears the mark even when the write then failed for another reason, so
        // the next row for this file may wait again.
        heldElsewhere_.erase(row.file);
        done(attempt.failure);
        return;
    }
    // A holder that outlasted one wait is waited for no more, until it lets go.
    if (retriesLeft == 0 || heldElsewhere_.contains(row.file)) {
        heldElsewhere_.insert(row.file);
        done(fileErrorText("Could not write {path}", row.file, Loc::loc("another program holds its lock")));
        return;
    }
    retry_ = loop_.postAfter(lockRetryPause,
                             [this, row = std::move(row), retriesLeft, done = std::move(done)]() mutable {
                                 append(std::move(row), retriesLeft - 1, std::move(done));
                             });
}

std::filesystem::path CSVLogger::defaultFolder(const UserFolders& folders)
{
    return folders.documents / "qx Tavro";
}

std::string CSVLogger::safeFileName(std::string_view name)
{
    // All four are ASCII, and UTF-8 never uses ASCII bytes inside a longer sequence, so
    // replacing bytes replaces code points.
    std::string fileName(name);
    for (char& c : fileName) {
        if (c == '/' || c == ':' || c == '\\' || c == '\0') {
            c = '_';
        }
    }
    return fileName;
}

std::filesystem::path CSVLogger::fileURL(const std::filesystem::path& folder, std::string_view device, bool perDay,
                                         Clock::time_point date)
{
    // Cleaned before it is joined to the folder: a device named "/x" would otherwise be an
    // absolute path and replace the folder altogether.
    std::string fileName = safeFileName(device);
    if (perDay) {
        fileName += ' ';
        fileName += localDay(date);
    }
    // Added as text rather than set as an extension, so a dot in the name survives: "Scale 2.5"
    // gives "Scale 2.5.csv".
    fileName += ".csv";
    return folder / fileName;
}

CSVLogger::Lines CSVLogger::line(const Reading& reading, DecimalOut decimal)
{
    const std::string decimalText = OutputFormatter::separator(decimal);
    // A decimal comma moves the separator to ";", so that 12,5 stays one field and needs no
    // quotes.
    const std::string separator = decimalText == "," ? ";" : ",";
    const auto optionalText = [](const std::optional<Text>& text) { return text ? text->str() : std::string(); };

    Lines lines;
    lines.header = joined({Loc::loc("Timestamp"), Loc::loc("Device"), Loc::loc("Value"), Loc::loc("Unit"),
                           Loc::loc("Status"), Loc::loc("Stable"), Loc::loc("Raw")},
                          separator);
    // The seven fields must keep the order of the header above. A missing unit or status becomes
    // an empty field, not a missing column.
    lines.row = joined({TimeText::isoMilliseconds(reading.receivedAt), quoted(reading.deviceName.str(), separator),
                        quoted(OutputFormatter::value(reading, std::nullopt, decimalText), separator),
                        quoted(optionalText(reading.unit), separator), quoted(optionalText(reading.status), separator),
                        reading.stable ? "1" : "0", quoted(Escapes::visible(reading.raw), separator)},
                       separator);
    return lines;
}

} // namespace tavro
