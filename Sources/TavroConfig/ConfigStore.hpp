#pragma once

#include "TavroConfig/AppConfig.hpp"
#include "TavroConfig/ConfigBackup.hpp"
#include "TavroConfig/ConfigFileError.hpp"
#include "TavroCore/DecodingError.hpp"
#include "TavroCore/DeviceProfile.hpp"
#include "TavroPlatform/Bytes.hpp"

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro {

// The configuration file: one JSON object with "version", "devices" and "general",
// written completely on every change. A file that cannot be used is never lost: load()
// copies it aside under a "defekt-" name before the application starts from defaults, and
// when that copy fails, the next save() copies it first or fails rather than replace it.
// load() and save() are serialized by one lock and may be called from any thread.
//
//   ConfigStore store(ConfigStore::defaultURL(ConfigStore::appFolder()));
//   auto [config, message] = store.load();
//   store.save(config); // throws ConfigFileError
class ConfigStore {
public:
    struct Loaded {
        AppConfig config;
        // Only when an existing file could not be used; English in every language.
        std::optional<std::string> message;
    };

    // A larger file, like anything that is not a regular file, is unreadable; so the store
    // and profile export write no larger file. Ten thousand devices take about 20 MB.
    static constexpr std::size_t maxFileBytes = 64 * 1024 * 1024;
    static constexpr std::string_view appFolderName = "qx Tavro";
    static constexpr std::string_view developmentAppFolderName = "qx Tavro Dev";

    // Touches no file. hooks are for tests of the backup.
    explicit ConfigStore(std::filesystem::path url, BackupHooks hooks = {});
    ConfigStore(const ConfigStore&) = delete;
    ConfigStore& operator=(const ConfigStore&) = delete;

    const std::filesystem::path& url() const { return url_; }

    // appFolderName, or developmentAppFolderName in a development build.
    static std::string_view appFolder();
    // "config.json" in the folder appFolder of the user's configuration folder
    // ($XDG_CONFIG_HOME, else ~/.config). No file access.
    static std::filesystem::path defaultURL(std::string_view appFolder);

    // No file: AppConfig{} and no message, and nothing is created. A file that cannot be
    // read or decoded: AppConfig{} and the message "Configuration unreadable, backed up as
    // <backup name>: <reason>"; the file itself stays. A FIFO, a device or a folder in its
    // place is unreadable at once, never waited on. Removes what saves cut short left
    // behind (removeStaleTemporaryFiles()). Never throws.
    Loaded load();

    // Creates the missing folders, then replaces the file atomically with config, pretty-
    // printed with sorted keys; a symbolic link at url stays and the file it leads to is
    // replaced (writeReadableFile()). Throws ConfigFileError (path and system reason); the
    // old file is then unchanged.
    void save(const AppConfig& config);

    // Replaces the file at path with bytes as a whole (writeFileAtomically()), when they are
    // no more than maxFileBytes, so that what is written can be read again. Throws
    // ConfigFileError ("larger than 64 MiB" for more); the old file is then unchanged.
    static void writeReadableFile(const std::filesystem::path& path, std::string_view bytes);

    // The bytes of a profile export file with the profiles in their order. Nothing is written.
    static Bytes exportProfiles(const std::vector<DeviceProfile>& profiles);
    // The profiles of an export file in file order, each with a new random id and otherwise
    // as read (enabled included). Throws DecodingError, also for text that is not JSON;
    // its what() is the description to show.
    static std::vector<DeviceProfile> importProfiles(const Bytes& bytes);

private:
    Loaded unreadable(const std::string& reason);

    const std::filesystem::path url_;
    const BackupHooks hooks_;
    std::mutex lock_;
    // load() found the file unusable and could not copy it aside: save() must back it up
    // before it replaces it.
    bool backupPending_ = false;
};

} // namespace tavro
