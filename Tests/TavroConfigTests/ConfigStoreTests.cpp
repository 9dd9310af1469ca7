#include "SampleProfiles.hpp"
#include "Support/NetworkFileLocks.hpp"
#include "Support/TempFolder.hpp"

#include "TavroConfig/ConfigFileError.hpp"
#include "TavroConfig/ConfigStore.hpp"
#include "TavroConfig/FileIO.hpp"
#include "TavroCore/TemplateLibrary.hpp"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <thread>

namespace tavro {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using test::namesIn;
using test::readText;
using test::writeText;

constexpr std::int64_t fixedTime = 1700000000;
const std::string backupName = "config.defekt-1700000000.json";

// A store on config.json in a fresh folder, with a fixed clock for the backup's name.
class ConfigStoreTest : public ::testing::Test {
protected:
    test::TempFolder folder{"tavro-config"};
    std::filesystem::path url = folder / "config.json";

    BackupHooks hooks(std::function<void(const std::filesystem::path&, const std::filesystem::path&)> copy =
                          copyFileExclusively)
    {
        return BackupHooks{.unixTime = [] { return fixedTime; }, .copyFile = std::move(copy)};
    }
};

std::filesystem::perms permissionsOf(const std::filesystem::path& path)
{
    return std::filesystem::status(path).permissions();
}

ino_t inodeOf(const std::filesystem::path& path)
{
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_ino;
}

// Whether call ends without anyone opening fifo for writing. If it waits on the FIFO, the
// FIFO is opened and closed for writing until call ends, so the test fails instead of hanging.
template <typename Result>
bool endsWithoutAWriter(std::future<Result>& call, const std::filesystem::path& fifo)
{
    using namespace std::chrono_literals;
    if (call.wait_for(5s) == std::future_status::ready) {
        return true;
    }
    do {
        if (const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); writer >= 0) {
            ::close(writer);
        }
    } while (call.wait_for(50ms) != std::future_status::ready);
    return false;
}

void expectLoads(ConfigStore& store, const AppConfig& expected)
{
    const auto [config, message] = store.load();
    EXPECT_EQ(message, std::nullopt);
    EXPECT_EQ(config, expected);
}

TEST_F(ConfigStoreTest, MissingFileGivesTheDefaultsAndCreatesNothing)
{
    ConfigStore store(url, hooks());
    const auto [config, message] = store.load();
    EXPECT_EQ(config, AppConfig{});
    EXPECT_EQ(config.version, 1);
    EXPECT_TRUE(config.general.showValueInMenuBar);
    EXPECT_EQ(config.general.language, Text("system"));
    EXPECT_EQ(message, std::nullopt);
    EXPECT_TRUE(namesIn(folder.path()).empty());
}

TEST_F(ConfigStoreTest, UnreadableFileIsBackedUpBesideItselfAndNamedInTheMessage)
{
    const struct {
        const char* content;
        const char* reason;
    } cases[] = {
        {"", "invalid JSON"},
        {"{\"devices\": [", "invalid JSON"},
        {R"({"devices": [{"name": "no parse"}]})", "devices[0].parse"},
        {R"({"general": {"typingPaused": "yes"}})", "general.typingPaused"},
    };
    for (const auto& [content, reason] : cases) {
        SCOPED_TRACE(content);
        std::filesystem::remove_all(folder / backupName);
        writeText(url, content);
        ConfigStore store(url, hooks());
        const auto [config, message] = store.load();
        EXPECT_EQ(config, AppConfig{});
        ASSERT_TRUE(message);
        EXPECT_THAT(*message, StartsWith("Configuration unreadable, backed up as " + backupName + ": "));
        EXPECT_THAT(*message, HasSubstr(reason));
        EXPECT_EQ(readText(folder / backupName), content);
        EXPECT_EQ(readText(url), content) << "the unreadable file stays until the next save";
    }
}

TEST_F(ConfigStoreTest, BackupNameFromTheClockAndATakenNameGetsAVariant)
{
    writeText(url, "broken");
    const auto before = currentUnixTime();
    ConfigStore(url).load();
    const auto after = currentUnixTime();
    const auto names = namesIn(folder.path());
    ASSERT_EQ(names.size(), 2u);
    const auto& backup = names[0];
    const auto seconds = std::stoll(backup.substr(std::string("config.defekt-").size()));
    EXPECT_EQ(backup, "config.defekt-" + std::to_string(seconds) + ".json");
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);

    std::filesystem::remove(folder / backup);
    writeText(folder / backupName, "earlier backup");
    writeText(folder / "config.defekt-1700000000-2.json", "another earlier backup");
    const auto [config, message] = ConfigStore(url, hooks()).load();
    EXPECT_THAT(*message, StartsWith("Configuration unreadable, backed up as config.defekt-1700000000-3.json: "));
    EXPECT_EQ(readText(folder / "config.defekt-1700000000-3.json"), "broken");
    EXPECT_EQ(readText(folder / backupName), "earlier backup");
}

// The copy is made to fail by a hook: tests run as root here, where permissions do not
// stop a copy.
TEST_F(ConfigStoreTest, FileWithoutBackupIsNeverReplacedUnbackedUp)
{
    writeText(url, "{broken");
    bool copyWorks = false;
    ConfigStore store(url, hooks([&](const std::filesystem::path& from, const std::filesystem::path& to) {
        if (!copyWorks) {
            throw ConfigFileError("Could not create {path}", to, EROFS);
        }
        copyFileExclusively(from, to);
    }));

    const auto [config, message] = store.load();
    EXPECT_EQ(config, AppConfig{});
    ASSERT_TRUE(message);
    EXPECT_THAT(*message, StartsWith("Configuration unreadable, no backup made (Could not create “"
                                     + (folder / backupName).string() + "”: Read-only file system)"));
    EXPECT_THAT(*message, HasSubstr("invalid JSON"));

    const AppConfig changed{.general = {.typingPaused = true}};
    try {
        store.save(changed);
        ADD_FAILURE() << "saved over a file that has no backup";
    } catch (const ConfigFileError& error) {
        EXPECT_EQ(error.path(), url);
        EXPECT_EQ(error.error(), EROFS);
        EXPECT_THAT(error.what(), StartsWith("Could not back up the unreadable configuration “" + url.string()
                                             + "”, so it was not replaced: "));
        EXPECT_THAT(error.what(), HasSubstr("Read-only file system"));
    }
    EXPECT_THAT(namesIn(folder.path()), ElementsAre("config.json"));
    EXPECT_EQ(readText(url), "{broken");

    copyWorks = true;
    store.save(changed);
    EXPECT_THAT(namesIn(folder.path()), ElementsAre(backupName, "config.json"));
    EXPECT_EQ(readText(folder / backupName), "{broken");
    EXPECT_EQ(store.load().config, changed);

    // Backed up once is enough: later saves replace the file as usual.
    store.save(AppConfig{});
    EXPECT_EQ(namesIn(folder.path()).size(), 2u);
}

// A folder in place of the file fails reading and copying for real, also for root.
TEST_F(ConfigStoreTest, FileThatCannotEvenBeCopiedStaysAndSavingFailsWithTheReason)
{
    std::filesystem::create_directory(url);
    writeText(url / "inside", "kept");
    ConfigStore store(url, hooks());

    const auto [config, message] = store.load();
    EXPECT_EQ(config, AppConfig{});
    ASSERT_TRUE(message);
    EXPECT_THAT(*message, StartsWith("Configuration unreadable, no backup made ("));
    EXPECT_THAT(*message, HasSubstr("not a regular file"));

    EXPECT_THROW(store.save(AppConfig{}), ConfigFileError);
    EXPECT_THAT(namesIn(folder.path()), ElementsAre("config.json")) << "no partial backup, no temporary file";
    EXPECT_EQ(readText(url / "inside"), "kept");
}

// A FIFO without a writer would block a plain open() for good, and the start with it.
TEST_F(ConfigStoreTest, FIFOInPlaceOfTheFileIsUnreadableAtOnceAndStays)
{
    ASSERT_EQ(::mkfifo(url.c_str(), 0600), 0);
    ConfigStore store(url, hooks());

    auto loading = std::async(std::launch::async, [&] { return store.load(); });
    ASSERT_TRUE(endsWithoutAWriter(loading, url)) << "load() waited for a writer";
    const auto [config, message] = loading.get();
    EXPECT_EQ(config, AppConfig{});
    ASSERT_TRUE(message);
    EXPECT_THAT(*message, StartsWith("Configuration unreadable, no backup made (Could not read “" + url.string()
                                     + "”: not a regular file)"));

    auto saving = std::async(std::launch::async, [&] { store.save(AppConfig{}); });
    ASSERT_TRUE(endsWithoutAWriter(saving, url)) << "save() waited for a writer";
    EXPECT_THROW(saving.get(), ConfigFileError) << "what could not be backed up is not replaced";
    EXPECT_THAT(namesIn(folder.path()), ElementsAre("config.json"));
    EXPECT_TRUE(std::filesystem::is_fifo(url));
}

TEST_F(ConfigStoreTest, SaveCreatesMissingFoldersAndReadsBackEqual)
{
    const auto nested = folder / "a" / "b" / "config.json";
    ConfigStore store(nested);
    const AppConfig config{.version = 7, .devices = testing::sampleProfiles(), .general = {.language = "de"}};
    store.save(config);
    const auto [loaded, message] = store.load();
    EXPECT_EQ(message, std::nullopt);
    EXPECT_EQ(loaded, config);
    EXPECT_THAT(readText(nested), HasSubstr("\"version\": 7"));
}

// Limits written by hand in exponent form are saved in plain digits, which must still load.
TEST_F(ConfigStoreTest, FilterLimitsInExponentFormSurviveSavingAndTheNextStart)
{
    writeText(url, R"json({"devices": [{"parse": {"pattern": "(?<value>\\d+)"},
                                        "output": {"filter": {"minValue": -2.5E+100, "maxValue": 1e38}}}]})json");
    ConfigStore store(url, hooks());
    const auto [first, firstMessage] = store.load();
    ASSERT_EQ(firstMessage, std::nullopt);
    ASSERT_EQ(first.devices.size(), 1u);
    EXPECT_EQ(first.devices[0].output.filter.maxValue, Decimal::parseJSON("1e38"));

    store.save(first);
    const auto [next, nextMessage] = store.load();
    EXPECT_EQ(nextMessage, std::nullopt);
    EXPECT_EQ(next, first);
    EXPECT_THAT(namesIn(folder.path()), ElementsAre("config.json")) << "nothing backed up";
}

TEST_F(ConfigStoreTest, SaveReplacesAtomicallyKeepingPermissionsAndLeavingNoTemporaryFile)
{
    writeText(url, "old");
    std::filesystem::permissions(url, std::filesystem::perms(0640));
    const auto oldFile = inodeOf(url);
    ConfigStore store(url);
    store.save(AppConfig{.general = {.launchAtLogin = true}});

    EXPECT_THAT(namesIn(folder.path()), ElementsAre("config.json"));
    EXPECT_EQ(permissionsOf(url), std::filesystem::perms(0640));
    EXPECT_NE(inodeOf(url), oldFile) << "a new file renamed into place, not the old one rewritten";
    EXPECT_THAT(readText(url), HasSubstr("\"launchAtLogin\": true"));
}

// A configuration kept in a dotfiles folder and linked into place: the link stays, and the
// file at its end is replaced atomically in its own folder.
TEST_F(ConfigStoreTest, SaveReplacesTheFileALinkLeadsToAndKeepsTheLink)
{
    namespace fs = std::filesystem;
    const auto target = folder / "dotfiles" / "qx" / "tavro.json";
    const auto middle = folder / "dotfiles" / "links" / "middle";
    const struct {
        const char* name;
        std::vector<std::pair<fs::path, fs::path>> links; // where, to what
        bool targetExists;
    } cases[] = {
        {"absolute", {{url, target}}, true},
        {"relative", {{url, "dotfiles/qx/tavro.json"}}, true},
        {"chain through ..", {{url, "dotfiles/links/middle"}, {middle, "../qx/tavro.json"}}, true},
        {"to nothing yet", {{url, target}}, false},
    };
    const AppConfig config{.devices = testing::sampleProfiles()};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder / "dotfiles");
        fs::remove(url);
        fs::create_directories(target.parent_path());
        fs::create_directories(middle.parent_path());
        for (const auto& [where, to] : c.links) {
            fs::create_symlink(to, where);
        }
        if (c.targetExists) {
            writeText(target, "{}");
        }
        const auto oldFile = inodeOf(target);
        ConfigStore store(url, hooks());
        store.save(config);

        for (const auto& [where, to] : c.links) {
            ASSERT_TRUE(fs::is_symlink(where)) << where;
            EXPECT_EQ(fs::read_symlink(where), to);
        }
        if (c.targetExists) {
            EXPECT_NE(inodeOf(target), oldFile) << "a new file renamed into place";
        }
        expectLoads(store, config);
        EXPECT_THAT(namesIn(target.parent_path()), ElementsAre("tavro.json")) << "no temporary file left";
        EXPECT_THAT(namesIn(folder.path()), ElementsAre("config.json", "dotfiles"));
    }

    // A link that leads back to itself has no file to replace.
    fs::remove(url);
    fs::create_symlink("config.json", url);
    try {
        ConfigStore(url).save(config);
        ADD_FAILURE() << "saved through a loop of links";
    } catch (const ConfigFileError& error) {
        EXPECT_EQ(error.error(), ELOOP);
    }
    EXPECT_TRUE(fs::is_symlink(url));
}

// A save cut short (the process killed) leaves its temporary file; the next start removes
// it, and only files named like it, beside the file that the store replaces.
TEST_F(ConfigStoreTest, LoadRemovesOnlyTheStoresOwnLeftoverTemporaryFiles)
{
    namespace fs = std::filesystem;
    const std::vector<std::string> leftovers = {".config.json.0A1B2C3D.tmp", ".config.json.FFFFFFFF.tmp"};
    const std::vector<std::string> others = {
        ".config.json.tmp",          ".config.json.0A1B2C3.tmp",      ".config.json.0A1B2C3D4.tmp",
        ".config.json.0A1B2C3G.tmp", ".config.json.0A1B2C3D.tmp.keep", "config.json.0A1B2C3D.tmp",
        ".other.json.0A1B2C3D.tmp",  ".config.json.0A1B2C3D.json",    "notes.txt",
    };
    for (const auto& name : leftovers) {
        writeText(folder / name, "{\"devices\": [");
    }
    for (const auto& name : others) {
        writeText(folder / name, "kept");
    }
    // Named like a leftover, but not a file the store writes.
    fs::create_directory(folder / ".config.json.12345678.tmp");
    fs::create_symlink("notes.txt", folder / ".config.json.87654321.tmp");

    ConfigStore store(url, hooks());
    expectLoads(store, AppConfig{}); // no configuration yet: the first save was cut short
    auto expected = others;
    expected.push_back(".config.json.12345678.tmp");
    expected.push_back(".config.json.87654321.tmp");
    std::ranges::sort(expected);
    EXPECT_EQ(namesIn(folder.path()), expected);
    for (const auto& name : others) {
        EXPECT_EQ(readText(folder / name), "kept") << name;
    }

    // Through a link, the leftovers lie beside the file it leads to.
    fs::create_directories(folder / "dotfiles");
    writeText(folder / "dotfiles" / "tavro.json", "{}");
    writeText(folder / "dotfiles" / ".tavro.json.0A1B2C3D.tmp", "{");
    fs::create_symlink("dotfiles/tavro.json", url);
    expectLoads(store, AppConfig{});
    EXPECT_THAT(namesIn(folder / "dotfiles"), ElementsAre("tavro.json"));
}

// Another copy of the program on the same file (a second machine on a shared home) saves
// while this one starts: its temporary file is locked until its rename, and stays. On a
// network file system the lock is a POSIX write lock, which only a descriptor open for
// writing can ask for.
TEST_F(ConfigStoreTest, LoadLeavesATemporaryFileThatAnotherProcessHolds)
{
    using Server = test::NetworkFileLocks::Server;
    for (const std::optional<Server> server : {std::optional<Server>(), std::optional(Server::withPosixLocks)}) {
        SCOPED_TRACE(server ? "network file system" : "local file system");
        std::optional<test::NetworkFileLocks> network;
        if (server) {
            network.emplace(folder.path(), *server);
        }
        const auto held = folder / ".config.json.0A1B2C3D.tmp";
        const auto leftover = folder / ".config.json.FFFFFFFF.tmp";
        writeText(held, "{\"devices\": [");
        writeText(leftover, "{\"devices\": [");
        int locked[2];
        int release[2];
        ASSERT_EQ(::pipe(locked), 0);
        ASSERT_EQ(::pipe(release), 0);
        const pid_t saver = ::fork();
        ASSERT_GE(saver, 0);
        if (saver == 0) {
            ::close(release[1]);
            const int file = ::open(held.c_str(), O_WRONLY);
            char byte = 0;
            if (file < 0 || ::flock(file, LOCK_EX) != 0 || ::write(locked[1], &byte, 1) != 1) {
                ::_exit(1);
            }
            ::_exit(::read(release[0], &byte, 1) == 0 ? 0 : 1);
        }
        char byte = 0;
        ASSERT_EQ(::read(locked[0], &byte, 1), 1);

        ConfigStore store(url, hooks());
        expectLoads(store, AppConfig{});
        EXPECT_THAT(namesIn(folder.path()), ElementsAre(held.filename().string()));

        ::close(release[1]); // the saver ends, and with it its lock
        int status = -1;
        ASSERT_EQ(::waitpid(saver, &status, 0), saver);
        EXPECT_EQ(status, 0);
        expectLoads(store, AppConfig{});
        EXPECT_THAT(namesIn(folder.path()), ElementsAre());
        for (const int end : {locked[0], locked[1], release[0]}) {
            ::close(end);
        }
    }
}

// Takes from this process the right to write a file whatever its mode, which root has and
// the users this program runs for have not.
bool heedFileModes()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct capabilities[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, capabilities) != 0) {
        return false;
    }
    capabilities[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
    return ::syscall(SYS_capset, &header, capabilities) == 0;
}

// A save gives its temporary file the configuration's mode before the rename: a crash in
// between leaves a read-only file, which the clean-up removes all the same.
TEST_F(ConfigStoreTest, LoadRemovesAReadOnlyLeftover)
{
    const auto leftover = folder / ".config.json.0A1B2C3D.tmp";
    writeText(leftover, "{\"devices\": [");
    using std::filesystem::perms;
    std::filesystem::permissions(leftover, perms::owner_read | perms::group_read | perms::others_read);
    EXPECT_EXIT(
        {
            if (!heedFileModes() || ::open(leftover.c_str(), O_WRONLY) >= 0) {
                std::_Exit(2);
            }
            ConfigStore(url, hooks()).load();
            std::_Exit(std::filesystem::exists(leftover) ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ConfigStoreTest, FailedSaveNamesThePathAndReasonAndLeavesNothingBehind)
{
    // A folder where the file should be: the final rename fails.
    std::filesystem::create_directory(url);
    try {
        ConfigStore(url).save(AppConfig{});
        ADD_FAILURE() << "saved over a folder";
    } catch (const ConfigFileError& error) {
        EXPECT_EQ(error.path(), url);
        EXPECT_EQ(std::string(error.what()), "Could not replace “" + url.string() + "”: Is a directory");
    }
    EXPECT_THAT(namesIn(folder.path()), ElementsAre("config.json"));

    // A file where a folder should be: creating the folder fails.
    writeText(folder / "plain", "x");
    try {
        ConfigStore(folder / "plain" / "sub" / "config.json").save(AppConfig{});
        ADD_FAILURE() << "saved below a file";
    } catch (const ConfigFileError& error) {
        EXPECT_EQ(error.path(), folder / "plain" / "sub");
        EXPECT_THAT(error.what(), StartsWith("Could not create the folder “" + (folder / "plain" / "sub").string()));
    }
    EXPECT_EQ(readText(folder / "plain"), "x");
}

// What the store saves and exports, the next start and an import read again, also for a
// configuration grown large.
TEST_F(ConfigStoreTest, TenThousandTemplateDevicesComeBackWholeFromSaveAndExport)
{
    const auto templates = TemplateLibrary::builtIn();
    ASSERT_FALSE(templates.empty());
    AppConfig large;
    for (int n = 0; n < 10000; ++n) {
        const auto& source = templates[static_cast<std::size_t>(n) % templates.size()];
        large.devices.push_back(source.makeProfile(Text("Device " + std::to_string(n)),
                                                   SourceKind::Serial{.path = "/dev/ttyUSB" + std::to_string(n)}));
    }
    ConfigStore store(url);
    store.save(large);
    EXPECT_GT(std::filesystem::file_size(url), 16u << 20);
    expectLoads(store, large);

    const auto exportFile = folder / "devices.qxtavro";
    const Bytes exported = ConfigStore::exportProfiles(large.devices);
    ConfigStore::writeReadableFile(exportFile, std::string_view(reinterpret_cast<const char*>(exported.data()),
                                                                exported.size()));
    const std::string read = readRegularFile(exportFile, ConfigStore::maxFileBytes);
    const auto imported = ConfigStore::importProfiles(Bytes(read.begin(), read.end()));
    ASSERT_EQ(imported.size(), large.devices.size());
    EXPECT_EQ(imported.back().name, large.devices.back().name);
}

// A file that the store could not read again is not written, by a save or an export (both
// write through writeReadableFile()): the old one stays.
TEST_F(ConfigStoreTest, FileLargerThanTheStoreReadsIsNotWrittenAndTheOldOneStays)
{
    ConfigStore(url).save(AppConfig{});
    const std::string saved = readText(url);
    try {
        ConfigStore::writeReadableFile(url, std::string(ConfigStore::maxFileBytes + 1, ' '));
        ADD_FAILURE() << "written";
    } catch (const ConfigFileError& error) {
        EXPECT_EQ(std::string(error.what()), "Could not write “" + url.string() + "”: larger than 64 MiB");
    }
    EXPECT_EQ(readText(url), saved);
    EXPECT_THAT(namesIn(folder.path()), ElementsAre("config.json"));

    ConfigStore::writeReadableFile(url, std::string(ConfigStore::maxFileBytes, ' '));
    EXPECT_EQ(std::filesystem::file_size(url), ConfigStore::maxFileBytes);
}

TEST_F(ConfigStoreTest, ConcurrentSavesAndLoadsSeeOnlyWholeConfigurations)
{
    ConfigStore store(url);
    const AppConfig first{.devices = testing::sampleProfiles()};
    const AppConfig second{.general = {.typingPaused = true}};
    store.save(first);
    std::thread writer([&] {
        for (int i = 0; i < 20; ++i) {
            store.save(i % 2 ? first : second);
        }
    });
    for (int i = 0; i < 20; ++i) {
        const auto [config, message] = store.load();
        ASSERT_EQ(message, std::nullopt);
        ASSERT_TRUE(config == first || config == second);
    }
    writer.join();
    EXPECT_THAT(namesIn(folder.path()), ElementsAre("config.json"));
}

TEST(ConfigStoreLocation, DefaultIsInTheUsersConfigurationFolder)
{
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
    ::setenv("XDG_CONFIG_HOME", "/home/ada/.conf", 1);
    EXPECT_EQ(ConfigStore::defaultURL("qx Tavro"), std::filesystem::path("/home/ada/.conf/qx Tavro/config.json"));
    previous ? ::setenv("XDG_CONFIG_HOME", previous->c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
}

TEST(ProfileTransfer, ExportThenImportTwiceGivesNewIdentitiesInOrder)
{
    const auto profiles = testing::sampleProfiles();
    const auto bytes = ConfigStore::exportProfiles(profiles);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_THAT(text, StartsWith("{\n  \"devices\": [\n"));
    EXPECT_THAT(text, HasSubstr("\"format\": \"qx-tavro-profiles\""));
    EXPECT_THAT(text, HasSubstr("\"version\": 1\n}"));

    const auto first = ConfigStore::importProfiles(bytes);
    const auto second = ConfigStore::importProfiles(bytes);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(first[i].id, profiles[i].id);
        EXPECT_NE(second[i].id, first[i].id);
        auto sameId = first[i];
        sameId.id = profiles[i].id;
        EXPECT_EQ(sameId, profiles[i]) << "everything but the id as exported, enabled included";
    }
    EXPECT_NE(first[0].id, first[1].id);
    EXPECT_TRUE(ConfigStore::importProfiles(ConfigStore::exportProfiles({})).empty());
}

TEST(ProfileTransfer, ImportFailsWithADecodingErrorOnAnythingButAnExportFile)
{
    const struct {
        const char* text;
        DecodingError::Kind kind;
        const char* described;
    } cases[] = {
        {"", DecodingError::Kind::dataCorrupted, "invalid JSON"},
        {"not json", DecodingError::Kind::dataCorrupted, "invalid JSON"},
        {R"({"format": "qx-tavro-profiles", "devices": []})", DecodingError::Kind::keyNotFound, "version"},
        {R"({"format": "x", "version": 1, "devices": [{"parse": {}}]})", DecodingError::Kind::keyNotFound,
         "devices[0].parse.pattern"},
    };
    for (const auto& [text, kind, described] : cases) {
        SCOPED_TRACE(text);
        const std::string_view view(text);
        try {
            ConfigStore::importProfiles(Bytes(view.begin(), view.end()));
            ADD_FAILURE() << "imported";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), kind);
            EXPECT_THAT(error.what(), HasSubstr(described));
        }
    }
}

} // namespace
} // namespace tavro
