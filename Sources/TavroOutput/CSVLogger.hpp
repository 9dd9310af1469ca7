#pragma once

#include "TavroCore/OutputRule.hpp"
#include "TavroCore/Reading.hpp"
#include "TavroOutput/OutputSink.hpp"
#include "TavroPlatform/MainLoop.hpp"
#include "TavroPlatform/UserFolders.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace tavro {

// Appends every delivered reading of a device that has a CSV output to that device's log:
// one file per device, or per device and local day. Each row opens, appends to and closes
// the file; nothing is held or cached between rows, and a file is never truncated. Runs on
// the main thread, which never waits for a file's lock: a lock that another program holds
// is asked for again on the loop's timer for a short while, and then the row fails. Later
// rows for that file then fail at once, without the wait, until a try gets its lock, so
// that the readings of every device behind them never queue up for the lock's holder.
class CSVLogger final : public OutputSink {
public:
    // The copies of this program hold a file's lock for a few milliseconds per row.
    static constexpr std::chrono::milliseconds lockRetryPause{10};
    static constexpr int lockRetries = 20;

    // The header and the data row of a reading, both without their line end.
    struct Lines {
        std::string header;
        std::string row;

        friend bool operator==(const Lines&, const Lines&) = default;
    };

    // userFolders gives the home and Documents folders, asked anew for every row. The loop
    // must outlive the logger.
    explicit CSVLogger(MainLoop& loop, std::function<UserFolders()> userFolders = UserFolders::current);
    // Drops a row still waiting for a lock: its done is never called.
    ~CSVLogger() override;

    CSVLogger(const CSVLogger&) = delete;
    CSVLogger& operator=(const CSVLogger&) = delete;

    // "CSV" in every language.
    std::string name() const override;

    // Creates the folder and the file as needed and appends the reading's row. The reason
    // of a failure names what could not be done, with the path and the system's error text,
    // or that another program holds the file's lock. done comes at once unless the lock is
    // held, and then within lockRetries pauses the first time.
    void emit(const Reading& reading, const DeviceProfile& profile, std::int64_t counter, Done done) override;

    // "qx Tavro" in the Documents folder. Only names the folder; creates nothing.
    static std::filesystem::path defaultFolder(const UserFolders& folders = UserFolders::current());

    // The name with every "/", ":", "\" and NUL replaced by "_" (each code point on its own,
    // so no combining mark can shield one): a name that stays in its folder.
    static std::string safeFileName(std::string_view name);

    // The log file in folder: safeFileName() of the device name, then for a file per day a
    // blank and the local day of date as yyyy-MM-dd, then ".csv".
    static std::filesystem::path fileURL(const std::filesystem::path& folder, std::string_view device, bool perDay,
                                         std::chrono::system_clock::time_point date);

    // The translated header and the reading's row. The field separator is ";" when the
    // decimal text is ",", else ","; a field holding the separator, a double quote, CR or LF
    // is quoted, its double quotes doubled.
    static Lines line(const Reading& reading, DecimalOut decimal);

private:
    struct Row {
        std::filesystem::path file;
        Lines lines;
    };

    void append(Row row, int retriesLeft, Done done);

    MainLoop& loop_;
    std::function<UserFolders()> userFolders_;
    // The next try of a row whose lock another program holds; cancelled with the logger.
    TaskHandle retry_;
    // Files whose lock another program held when their last row gave up waiting for it.
    std::set<std::filesystem::path> heldElsewhere_;
};

} // namespace tavro
