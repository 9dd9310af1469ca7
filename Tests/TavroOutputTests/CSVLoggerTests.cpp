#include "TavroOutput/CSVLogger.hpp"

#include "TavroOutput/CSVFile.hpp"
#include "TavroOutputTests/FailingClose.hpp"
#include "TavroOutputTests/InterruptedAppend.hpp"
#include "TavroPlatform/ManualLoop.hpp"
#include "TavroPlatform/OwnedFd.hpp"

#include "TavroPlatform/PreferredLanguages.hpp"
#include "TavroPlatform/UserLocale.hpp"

#include "Support/NetworkFileLocks.hpp"
#include "Support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

namespace tavro {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;
using test::readText;
using test::writeText;

// The header titles are expected in English, whatever the machine's languages.
const bool englishTexts = [] {
    setPreferredLanguagesOverride({"en"});
    return true;
}();

// 2024-05-01T09:30:12.345Z
const auto may1 = Clock::time_point(1714555812345ms);

const std::string bom = "\xEF\xBB\xBF";
const std::string englishHeader = "Timestamp,Device,Value,Unit,Status,Stable,Raw";

Reading numeric(std::string_view text)
{
    return Reading{.value = Decimal::parsePlain(text).value(),
                   .text = text,
                   .unit = Text("g"),
                   .stable = true,
                   .raw = {0x02, '1', '2', '.', '5', '0', 0x0D, 0x0A},
                   .receivedAt = may1,
                   .deviceName = "Scale"};
}

Reading textual(std::string_view text)
{
    Reading reading = numeric("0");
    reading.text = text;
    reading.isText = true;
    return reading;
}

// Sets TZ for one test and puts the old value back.
class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* zone)
    {
        if (const char* old = std::getenv("TZ")) {
            old_ = old;
        }
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TimeZoneScope()
    {
        if (old_) {
            ::setenv("TZ", old_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    TimeZoneScope(const TimeZoneScope&) = delete;
    TimeZoneScope& operator=(const TimeZoneScope&) = delete;

private:
    std::optional<std::string> old_;
};

TEST(CSVLoggerLine, SeparatorsQuotingAndFields)
{
    ASSERT_TRUE(englishTexts);
    const auto with = [](Reading reading, auto change) {
        change(reading);
        return reading;
    };
    struct Case {
        const char* what;
        Reading reading;
        DecimalOut decimal;
        std::optional<std::string> locale;
        std::string row;
    };
    const std::string stamp = "2024-05-01T09:30:12.345Z";
    const std::string raw = "<STX>12.50<CR><LF>";
    const Case cases[] = {
        {"comma", numeric("12.50"), DecimalOut::comma, std::nullopt, stamp + ";Scale;12,50;g;;1;" + raw},
        {"dot", numeric("12.50"), DecimalOut::dot, "de_DE", stamp + ",Scale,12.50,g,,1," + raw},
        {"system, comma locale", numeric("12.50"), DecimalOut::system, "de_DE",
         stamp + ";Scale;12,50;g;;1;" + raw},
        {"system, no locale", numeric("12.50"), DecimalOut::system, "C",
         stamp + ",Scale,12.50,g,,1," + raw},
        {"quotes doubled", with(numeric("1"), [](Reading& r) { r.unit = Text("\"kg\""); }), DecimalOut::dot, {},
         stamp + ",Scale,1,\"\"\"kg\"\"\",,1," + raw},
        {"separator in status", with(numeric("1"), [](Reading& r) { r.status = Text("S,D"); }), DecimalOut::dot, {},
         stamp + ",Scale,1,g,\"S,D\",1," + raw},
        {"other separator in status", with(numeric("1"), [](Reading& r) { r.status = Text("S,D"); }),
         DecimalOut::comma, {}, stamp + ";Scale;1;g;S,D;1;" + raw},
        {"separator in text value", textual("A;B"), DecimalOut::comma, {}, stamp + ";Scale;\"A;B\";g;;1;" + raw},
        {"text value kept", textual("A.B-12"), DecimalOut::comma, {}, stamp + ";Scale;A.B-12;g;;1;" + raw},
        {"line feed in text value", textual("A\nB"), DecimalOut::dot, {}, stamp + ",Scale,\"A\nB\",g,,1," + raw},
        {"carriage return in device", with(numeric("1"), [](Reading& r) { r.deviceName = "Sc\rale"; }),
         DecimalOut::dot, {}, stamp + ",\"Sc\rale\",1,g,,1," + raw},
        {"separator in raw", with(numeric("1"), [](Reading& r) { r.raw = {'1', ',', '2'}; }), DecimalOut::dot, {},
         stamp + ",Scale,1,g,,1,\"1,2\""},
        {"unstable, no unit, no status", with(numeric("-3"), [](Reading& r) {
             r.unit.reset();
             r.stable = false;
             r.raw.clear();
         }), DecimalOut::dot, {}, stamp + ",Scale,-3,,,0,"},
        {"milliseconds cut off", with(numeric("1"), [](Reading& r) { r.receivedAt = may1 + 999999ns; }),
         DecimalOut::dot, {}, stamp + ",Scale,1,g,,1," + raw},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setUserLocaleOverride(c.locale);
        const auto lines = CSVLogger::line(c.reading, c.decimal);
        EXPECT_EQ(lines.row, c.row);
        const bool semicolons = c.row.find(';') == stamp.size();
        EXPECT_EQ(lines.header, semicolons ? "Timestamp;Device;Value;Unit;Status;Stable;Raw" : englishHeader);
    }
    setUserLocaleOverride(std::nullopt);
}

TEST(CSVLoggerFileURL, NamesStayInTheFolder)
{
    const TimeZoneScope zone("UTC0");
    struct Case {
        std::string device;
        bool perDay;
        std::string fileName;
    };
    const Case cases[] = {
        {"Scale 1/2: left\\right", true, "Scale 1_2_ left_right 2024-05-01.csv"},
        {"Scale", false, "Scale.csv"},
        {"", false, ".csv"},
        {"", true, " 2024-05-01.csv"},
        // A combining mark joins the slash into one user-perceived character.
        {"..\xCC\x81/..\xCC\x81/etc", false, "..\xCC\x81_..\xCC\x81_etc.csv"},
        {"/\xCC\xB8passwd", false, "_\xCC\xB8passwd.csv"},
        {std::string("a\0b", 3), false, "a_b.csv"},
        {"..", false, "...csv"},
    };
    const std::filesystem::path folder = "/logs/lab";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        const auto file = CSVLogger::fileURL(folder, c.device, c.perDay, may1);
        EXPECT_EQ(file.parent_path(), folder);
        EXPECT_EQ(file.filename().string(), c.fileName);
    }
}

TEST(CSVLoggerFileURL, DayIsTheLocalDay)
{
    // 00:30 on 2 May, two hours ahead of UTC.
    const TimeZoneScope zone("<+02>-2");
    const auto justAfterMidnight = Clock::time_point(1714602600s);
    EXPECT_EQ(CSVLogger::fileURL("/l", "Scale", true, justAfterMidnight).filename(), "Scale 2024-05-02.csv");
    Reading reading = numeric("1");
    reading.receivedAt = justAfterMidnight;
    EXPECT_EQ(CSVLogger::line(reading, DecimalOut::dot).row.substr(0, 24), "2024-05-01T22:30:00.000Z");
}

// Writes of this process beyond bytes of a file fail for as long as it lives, the way a
// full disk makes them fail: the write that crosses the limit is cut short and the next one
// fails (EFBIG; SIGXFSZ is ignored meanwhile so that it comes back as an error).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &old_), 0);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old_;
        limited.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

// Appends as another copy of this program does, asking again while the lock is held.
std::optional<std::string> appendRetrying(const std::filesystem::path& file, std::string_view row)
{
    while (true) {
        auto attempt = tryAppendCSVRow(file, englishHeader, row);
        if (!attempt.lockHeldElsewhere) {
            return attempt.failure;
        }
        std::this_thread::sleep_for(100us);
    }
}

// Another process that holds a file's lock from its start until it is released or two
// seconds have passed, so that a writer that waited for it would still come to an end.
class ForeignLockHolder {
public:
    explicit ForeignLockHolder(const std::filesystem::path& file)
    {
        int locked[2];
        EXPECT_EQ(::pipe(locked), 0);
        EXPECT_EQ(::pipe(release_), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(release_[1]);
            const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
            char byte = 0;
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::write(locked[1], &byte, 1) != 1) {
                ::_exit(1);
            }
            pollfd released{release_[0], POLLIN, 0};
            ::poll(&released, 1, 2000);
            ::_exit(0);
        }
        ::close(release_[0]);
        char byte = 0;
        EXPECT_EQ(::read(locked[0], &byte, 1), 1);
        ::close(locked[0]);
        ::close(locked[1]);
    }
    ~ForeignLockHolder() { release(); }
    ForeignLockHolder(const ForeignLockHolder&) = delete;
    ForeignLockHolder& operator=(const ForeignLockHolder&) = delete;

    void release()
    {
        if (pid_ > 0) {
            ::close(release_[1]);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    int release_[2] = {-1, -1};
};

class CSVLoggerFiles : public ::testing::Test {
protected:
    UserFolders folders() const { return {.home = root_ / "home", .documents = root_ / "Documents"}; }

    static DeviceProfile profile(std::optional<std::string> folder)
    {
        DeviceProfile profile{.name = "Scale", .source = SourceKind::Serial{}};
        profile.output.csv = CSVOutput{.filePerDay = false, .decimalSeparator = DecimalOut::dot};
        if (folder) {
            profile.output.csv->folder = Text(*folder);
        }
        return profile;
    }

    // The result, checking that it arrives exactly once before emit returns.
    OutputSink::Result emit(const DeviceProfile& profile, const Reading& reading = numeric("12.50"))
    {
        int calls = 0;
        OutputSink::Result result;
        logger_.emit(reading, profile, 7, [&](OutputSink::Result r) {
            ++calls;
            result = std::move(r);
        });
        EXPECT_EQ(calls, 1);
        return result;
    }

    // A result that comes later, on the loop.
    struct Pending {
        int calls = 0;
        OutputSink::Result result;
        std::int64_t at = -1;
    };

    std::shared_ptr<Pending> emitLater(const DeviceProfile& profile, const Reading& reading = numeric("12.50"))
    {
        auto pending = std::make_shared<Pending>();
        logger_.emit(reading, profile, 7, [this, pending](OutputSink::Result r) {
            ++pending->calls;
            pending->result = std::move(r);
            pending->at = loop_.now();
        });
        return pending;
    }

    static std::string row(const Reading& reading) { return CSVLogger::line(reading, DecimalOut::dot).row + "\r\n"; }

    test::TempFolder folder_{"tavro-csv"};
    const std::filesystem::path root_ = folder_.path();
    ManualLoop loop_;
    CSVLogger logger_{loop_, [this] { return folders(); }};
};

TEST_F(CSVLoggerFiles, ByteOrderMarkAndHeaderOnlyWhenTheFileIsNew)
{
    const auto file = root_ / "logs" / "Scale.csv";
    EXPECT_EQ(emit(profile(file.parent_path().string())), std::nullopt);
    EXPECT_EQ(emit(profile(file.parent_path().string()), numeric("13")), std::nullopt);
    EXPECT_EQ(readText(file), bom + englishHeader + "\r\n" + row(numeric("12.50")) + row(numeric("13")));
}

// An empty file is one whose first writer gave up, or lost the race to another: whoever
// finds it empty starts it with the header. Anything else is only appended to.
TEST_F(CSVLoggerFiles, EmptyFilesGetTheHeaderOthersAreOnlyAppendedTo)
{
    const auto file = root_ / "Scale.csv";
    for (const std::string before : {"", "old row\r\n"}) {
        SCOPED_TRACE(before);
        writeText(file, before);
        EXPECT_EQ(emit(profile(root_.string())), std::nullopt);
        EXPECT_EQ(readText(file), (before.empty() ? bom + englishHeader + "\r\n" : before) + row(numeric("12.50")));
    }
}

// A row is written whole or not at all, so the next row never continues a fragment.
TEST_F(CSVLoggerFiles, WriteThatFailsPartWayLeavesNoPartOfTheRow)
{
    const auto file = root_ / "Scale.csv";
    const std::string header = bom + englishHeader + "\r\n";
    const std::string first = row(numeric("12.50"));
    const struct {
        const char* name;
        std::optional<std::string> before; // none: no file yet
        std::size_t limit;
        std::optional<std::string> afterFailure; // none: no file
    } cases[] = {
        {"row cut short", header + first, header.size() + first.size() + 10, header + first},
        {"no room for the row", header + first, header.size() + first.size(), header + first},
        {"row cut short in a new file", std::nullopt, header.size() + 5, header},
        {"header cut short", std::nullopt, 2, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file);
        if (c.before) {
            writeText(file, *c.before);
        }
        {
            const FileSizeLimit limit(c.limit);
            const auto reason = emit(profile(root_.string()));
            ASSERT_TRUE(reason.has_value());
            EXPECT_EQ(*reason, "Could not write “" + file.string() + "”: File too large");
        }
        EXPECT_EQ(std::filesystem::exists(file), c.afterFailure.has_value());
        EXPECT_EQ(readText(file), c.afterFailure.value_or(""));

        EXPECT_EQ(emit(profile(root_.string()), numeric("13")), std::nullopt);
        EXPECT_EQ(readText(file), c.afterFailure.value_or(header) + row(numeric("13")));
    }
}

TEST_F(CSVLoggerFiles, RemovedFileIsCreatedAgainWithItsHeader)
{
    const auto file = root_ / "Scale.csv";
    emit(profile(root_.string()));
    std::filesystem::remove(file);
    EXPECT_EQ(emit(profile(root_.string()), numeric("13")), std::nullopt);
    EXPECT_EQ(readText(file), bom + englishHeader + "\r\n" + row(numeric("13")));
}

// Another copy of this program appends to the same file while every write of this one
// fails without writing a byte (a file-size limit stands in for a full disk or a quota).
// A failure cuts back only its own bytes, so every row of the other copy stays, whole.
TEST_F(CSVLoggerFiles, RowsOfAnotherWriterStayWhileThisOnesWritesFail)
{
    const auto file = root_ / "Scale.csv";
    constexpr int otherRows = 2000;
    const auto otherRow = [](int n) { return "other row " + std::to_string(n); };
    ASSERT_EQ(appendRetrying(file, "first row"), std::nullopt);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        for (int n = 0; n < otherRows; ++n) {
            if (appendRetrying(file, otherRow(n))) {
                ::_exit(1);
            }
        }
        ::_exit(0);
    }
    int failures = 0;
    int otherStatus = -1;
    {
        const FileSizeLimit limit(1);
        while (::waitpid(other, &otherStatus, WNOHANG) == 0) {
            failures += tryAppendCSVRow(file, englishHeader, "this row").failure.has_value() ? 1 : 0;
        }
    }
    EXPECT_EQ(otherStatus, 0);
    EXPECT_GT(failures, 0);

    std::string expected = bom + englishHeader + "\r\nfirst row\r\n";
    for (int n = 0; n < otherRows; ++n) {
        expected += otherRow(n) + "\r\n";
    }
    EXPECT_EQ(readText(file), expected);
}

// Another program holds the file's lock (a user's flock, or an office suite with the file
// open on a network file system): the main loop goes on meanwhile, the row fails after a
// short while with that reason, later rows fail without the wait, and once the lock is
// released rows are written again.
TEST_F(CSVLoggerFiles, AnotherProgramsLockNeverHoldsUpTheMainLoop)
{
    const auto file = root_ / "Scale.csv";
    const std::string before = bom + englishHeader + "\r\n" + row(numeric("1"));
    writeText(file, before);
    ForeignLockHolder holder(file);

    const auto pending = emitLater(profile(root_.string()));
    bool posted = false;
    loop_.post([&] { posted = true; });
    loop_.runUntilIdle();
    EXPECT_TRUE(posted);
    EXPECT_EQ(pending->calls, 0);

    loop_.advance(1s);
    const std::string held = "Could not write “" + file.string() + "”: another program holds its lock";
    EXPECT_EQ(pending->calls, 1);
    EXPECT_EQ(pending->result, held);
    EXPECT_EQ(pending->at, CSVLogger::lockRetries * CSVLogger::lockRetryPause.count());
    EXPECT_EQ(readText(file), before);

    // The holder outlasted one wait: the rows behind it fail at once, so that no reading of
    // any device queues up behind them, and rows for other files go on.
    for (int reading = 0; reading < 100; ++reading) {
        EXPECT_EQ(emit(profile(root_.string()), numeric("14")), held);
    }
    DeviceProfile other = profile(root_.string());
    other.name = "Scanner";
    EXPECT_EQ(emit(other), std::nullopt);
    EXPECT_EQ(readText(file), before);

    holder.release();
    EXPECT_EQ(emit(profile(root_.string()), numeric("13")), std::nullopt);
    EXPECT_EQ(readText(file), before + row(numeric("13")));

    // Once the lock was got again, a lock held later is waited for as before.
    ForeignLockHolder again(file);
    const auto waiting = emitLater(profile(root_.string()));
    loop_.advance(100ms);
    EXPECT_EQ(waiting->calls, 0);
    again.release();
    loop_.advance(1s);
    EXPECT_EQ(waiting->result, std::nullopt);
    EXPECT_EQ(readText(file), before + row(numeric("13")) + row(numeric("12.50")));
}

// Another copy of this program holds the lock for a moment; when it removes the file
// meanwhile (its header failed, or a user moved the log away), the row goes into a new file
// rather than into the removed one.
TEST_F(CSVLoggerFiles, RowWaitsOutAShortLockAndFollowsARemovedFile)
{
    const auto file = root_ / "Scale.csv";
    writeText(file, "held\r\n");
    OwnedFd held(::open(file.c_str(), O_WRONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);

    const auto pending = emitLater(profile(root_.string()), numeric("13"));
    loop_.advance(50ms);
    EXPECT_EQ(pending->calls, 0);
    EXPECT_EQ(readText(file), "held\r\n");
    std::filesystem::remove(file);
    held.reset();
    loop_.advance(1s);

    EXPECT_EQ(pending->calls, 1);
    EXPECT_EQ(pending->result, std::nullopt);
    EXPECT_EQ(pending->at, 60);
    EXPECT_EQ(readText(file), bom + englishHeader + "\r\n" + row(numeric("13")));
}

// A logger that goes away while its row waits for a lock drops the row silently.
TEST_F(CSVLoggerFiles, LoggerDestroyedWhileWaitingForALockStaysSilent)
{
    const auto file = root_ / "Scale.csv";
    writeText(file, "held\r\n");
    OwnedFd held(::open(file.c_str(), O_WRONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);

    int calls = 0;
    {
        CSVLogger shortLived(loop_, [this] { return folders(); });
        shortLived.emit(numeric("13"), profile(root_.string()), 7, [&](OutputSink::Result) { ++calls; });
        loop_.advance(30ms);
    }
    held.reset();
    loop_.advance(1s);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(readText(file), "held\r\n");
}

// Where the server gives no locks, rows are written without them, each new file with its
// header. A row cut short is cut back only while its bytes are the file's last: another
// writer's bytes that came after them stay whole.
TEST_F(CSVLoggerFiles, WithoutLocksRowsAreWrittenAndOnlyTheirOwnBytesCutBack)
{
    const test::NetworkFileLocks noLocks(root_, test::NetworkFileLocks::Server::withoutLockService);
    const auto file = root_ / "Scale.csv";
    const std::string header = bom + englishHeader + "\r\n";
    EXPECT_EQ(emit(profile(root_.string())), std::nullopt);
    EXPECT_EQ(emit(profile(root_.string()), numeric("13")), std::nullopt);
    EXPECT_EQ(readText(file), header + row(numeric("12.50")) + row(numeric("13")));

    const std::string fragment = row(numeric("14")).substr(0, row(numeric("14")).size() / 2);
    const struct {
        const char* name;
        std::string othersBytes;
        std::string after;
    } cases[] = {
        {"nothing came after the fragment", "", ""},
        {"another writer's row came after it", "other row\r\n", fragment + "other row\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(file, header);
        {
            const test::InterruptedAppend interrupted(file, c.othersBytes);
            EXPECT_EQ(emit(profile(root_.string()), numeric("14")),
                      "Could not write “" + file.string() + "”: No space left on device");
        }
        EXPECT_EQ(readText(file), header + c.after);
    }
}

// Network file systems may report a failed write only when the file is closed.
TEST_F(CSVLoggerFiles, FailureReportedAtCloseIsAFailedRow)
{
    const auto file = root_ / "Scale.csv";
    for (const bool exists : {false, true}) {
        SCOPED_TRACE(exists ? "existing file" : "new file");
        const test::FailingClose failing(file);
        const auto reason = emit(profile(root_.string()));
        ASSERT_TRUE(reason.has_value());
        EXPECT_EQ(*reason, "Could not write “" + file.string() + "”: Input/output error");
    }
}

TEST_F(CSVLoggerFiles, FoldersAreMadeWithTheirParents)
{
    struct Case {
        std::optional<std::string> folder;
        std::filesystem::path file;
    };
    const Case cases[] = {
        {"~/Logs/Lab", root_ / "home" / "Logs" / "Lab" / "Scale.csv"},
        {std::nullopt, root_ / "Documents" / "qx Tavro" / "Scale.csv"},
        {(root_ / "a" / "b").string(), root_ / "a" / "b" / "Scale.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.value_or("default"));
        EXPECT_EQ(emit(profile(c.folder)), std::nullopt);
        EXPECT_EQ(readText(c.file), bom + englishHeader + "\r\n" + row(numeric("12.50")));
    }
    EXPECT_EQ(CSVLogger::defaultFolder(folders()), root_ / "Documents" / "qx Tavro");
}

TEST_F(CSVLoggerFiles, FolderInTheWayGivesTheReason)
{
    const auto plainFile = root_ / "plain";
    writeText(plainFile, "x");
    for (const auto& folder : {plainFile / "sub", plainFile}) {
        SCOPED_TRACE(folder);
        const auto reason = emit(profile(folder.string()));
        ASSERT_TRUE(reason.has_value());
        EXPECT_NE(reason->find(folder.string()), std::string::npos) << *reason;
    }
    EXPECT_EQ(readText(plainFile), "x");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_), {}), 1);
}

TEST_F(CSVLoggerFiles, NoCSVOutputWritesNothing)
{
    DeviceProfile noLog = profile(root_.string());
    noLog.output.csv.reset();
    EXPECT_EQ(emit(noLog), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_empty(root_));
}

} // namespace
} // namespace tavro
