/*
 * Loads and saves the configuration file, and converts profiles to and from export bytes. A load
 * clears leftover temporary files, then reads, parses and decodes; an exception on that way leads
 * to a backup attempt and to defaults. backupPending_ remembers a failed attempt, and save()
 * consults it before it replaces the file; both work under lock_. Export and import are static and
 * use neither the lock nor a file.
 */
#include "TavroConfig/ConfigStore.hpp"

#include "TavroConfig/AtomicWrite.hpp"
#include "TavroConfig/ConfigCoding.hpp"
#include "TavroConfig/ConfigFileError.hpp"
#include "TavroConfig/DevelopmentBuild.hpp"
#include "TavroConfig/FileIO.hpp"
#include "TavroCore/JsonReader.hpp"
#include "TavroCore/JsonWriter.hpp"
#include "TavroPlatform/UserFolders.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <exception>
#include <system_error>

namespace tavro {

namespace {

// Only a file that certainly is not there counts as missing; any other doubt is handled as
// a file that cannot be read, so that it is backed up rather than replaced.
bool isMissing(const std::filesystem::path& path)
{
    struct stat status {};
    // stat() follows links, so a link to nothing counts as missing. ENOTDIR means that the path
    // runs through something that is not a folder. Any other error, such as EACCES, gives false.
    return ::stat(path.c_str(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

void createFolder(const std::filesystem::path& folder)
{
    // A bare file name such as config.json has an empty parent path, which leaves nothing to
    // create.
    if (folder.empty()) {
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        throw ConfigFileError("Could not create the folder {path}", folder, error.value());
    }
}

std::string_view asText(const Bytes& bytes)
{
    // A view into bytes, not a copy: it is valid only while they live unchanged.
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

} // namespace

ConfigStore::ConfigStore(std::filesystem::path url, BackupHooks hooks) : url_(std::move(url)), hooks_(std::move(hooks))
{
}

std::string_view ConfigStore::appFolder()
{
    return isDevelopmentBuild() ? developmentAppFolderName : appFolderName;
}

std::filesystem::path ConfigStore::defaultURL(std::string_view appFolder)
{
    return UserFolders::current().configHome / appFolder / "config.json";
}

ConfigStore::Loaded ConfigStore::load()
{
    const std::lock_guard guard(lock_);
    // Comes before the check for a missing file, so that what a very first save left behind goes
    // as well.
    removeStaleTemporaryFiles(url_);
    if (isMissing(url_)) {
        // Drops a backup still owed from an earlier load: the file it was meant for is gone.
        backupPending_ = false;
        return {};
    }
    try {
        const auto document = readJson(readRegularFile(url_, maxFileBytes));
        auto config = decode<AppConfig>(document);
        backupPending_ = false;
        return {std::move(config), std::nullopt};
    } catch (const std::exception& error) {
        return unreadable(error.what());
    }
}

// Called with lock_ held, as it sets backupPending_. The caller gets the defaults either way; the
// outcome decides the message and whether the next save() still owes a backup.
ConfigStore::Loaded ConfigStore::unreadable(const std::string& reason)
{
    // The message is not translated: it quotes a file name and a technical reason.
    try {
        const auto backup = backUpFile(url_, hooks_);
        backupPending_ = false;
        return {{}, "Configuration unreadable, backed up as " + backup.filename().string() + ": " + reason};
    } catch (const std::exception& error) {
        backupPending_ = true;
        return {{},
                "Configuration unreadable, no backup made (" + std::string(error.what())
                    + "); the file stays until a save can back it up: " + reason};
    }
}

void ConfigStore::save(const AppConfig& config)
{
    const std::lock_guard guard(lock_);
    createFolder(url_.parent_path());
    // Encoded before the backup and the write, so that a failure here leaves the file and
    // backupPending_ as they were.
    const auto text = writeJson(encode(config));
    if (backupPending_) {
        if (!isMissing(url_)) {
            try {
                backUpFile(url_, hooks_);
            } catch (const ConfigFileError& error) {
                throw ConfigFileError("Could not back up the unreadable configuration {path}, so it was not replaced",
                                      url_, error);
            }
        }
        // Cleared before the write: should that fail, the old file is already backed up, and the
        // next save needs no second copy.
        backupPending_ = false;
    }
    writeReadableFile(url_, text);
}

void ConfigStore::writeReadableFile(const std::filesystem::path& path, std::string_view bytes)
{
    // Exactly 67108864 bytes still pass, as they do in readRegularFile(), which also refuses only
    // more than the limit.
    if (bytes.size() > maxFileBytes) {
        throw fileTooLargeError("Could not write {path}", path, maxFileBytes);
    }
    writeFileAtomically(path, bytes);
}

Bytes ConfigStore::exportProfiles(const std::vector<DeviceProfile>& profiles)
{
    // Only the devices are set; format and version keep the values ProfileExport gives them by
    // default.
    const auto text = writeJson(encode(ProfileExport{.devices = profiles}));
    return Bytes(text.begin(), text.end());
}

std::vector<DeviceProfile> ConfigStore::importProfiles(const Bytes& bytes)
{
    JsonValue document;
    try {
        document = readJson(asText(bytes));
    } catch (const JsonSyntaxError& error) {
        // Rethrown as a DecodingError, so that callers handle one exception type for bad syntax
        // and bad content.
        throw DecodingError(DecodingError::Kind::dataCorrupted, {}, error.what());
    }
    auto profiles = decode<ProfileExport>(document).devices;
    for (auto& profile : profiles) {
        // Without new ids, reading an export back into the configuration it came from would give
        // two profiles the same id.
        profile.id = Uuid::random();
    }
    return profiles;
}

} // namespace tavro
