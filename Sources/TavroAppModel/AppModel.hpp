#pragma once

#include "TavroConfig/AppConfig.hpp"
#include "TavroConfig/ConfigStore.hpp"
#include "TavroCore/DeviceProfile.hpp"
#include "TavroCore/DeviceTemplate.hpp"
#include "TavroEngine/Engine.hpp"
#include "TavroEngine/HotKeyCenter.hpp"
#include "TavroPlatform/LoginItem.hpp"
#include "TavroPlatform/Signal.hpp"
#include "TavroPlatform/Uuid.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavro {

// The observable fields of an AppModel; a notification names the one that changed.
enum class AppModelField { config, loadError, saveError, hotKeyConflicts };

// The one owner of the running state: the configuration file and its current value, the
// engine, the built-in templates and the global hot keys, and the texts the user must see
// about them (load error, save error, hot-key conflicts). Every change of the
// configuration goes through commit(), which saves it at once, hands it to the engine and
// registers the hot keys again. Main thread only.
//
// Lives behind a shared_ptr (create()): the hot-key actions hold it weakly.
// Setters notify only when the value differs; every appended conflict notifies.
class AppModel final : public std::enable_shared_from_this<AppModel> {
    class Token {
        explicit Token() = default;
        friend AppModel;
    };

public:
    // What the model uses beyond the engine's platform.
    struct Services {
        // HotKeyCenter::shared() in the application.
        HotKeyCenter& hotKeys;
        LoginItem& loginItem;
    };

    struct Options {
        // None: $QX_TAVRO_CONFIG when it is set (also when empty), else the default file.
        std::optional<std::filesystem::path> configURL;
        // None: the engine's default outputs; an empty list: no outputs at all.
        std::optional<Engine::Sinks> sinks;
    };

    static constexpr std::string_view defaultAppName = "qx Tavro";

    // Chooses the file, loads it, builds the engine and reads the templates; writes the
    // start line (and a line for an unreadable file) to the application log. Starts nothing.
    static std::shared_ptr<AppModel> create(Platform platform, Services services, Options options = {});
    AppModel(Token, Platform platform, Services services, Options options);

    AppModel(const AppModel&) = delete;
    AppModel& operator=(const AppModel&) = delete;

    Signal<AppModelField> changed;

    bool isDev() const { return isDev_; }
    const std::string& appName() const { return appName_; }
    ConfigStore& store() { return store_; }
    const AppConfig& config() const { return config_; }
    Engine& engine() const { return *engine_; }
    const std::vector<DeviceTemplate>& templates() const { return templates_; }
    const std::optional<std::string>& loadError() const { return loadError_; }
    const std::optional<std::string>& saveError() const { return saveError_; }
    const std::vector<std::string>& hotKeyConflicts() const { return hotKeyConflicts_; }

    // The settings window shows a failed import or export here too.
    void setSaveError(std::optional<std::string> error);

    // Starts the engine, registers the hot keys, logs the typing permission and logs every
    // delivered reading from then on. Called once.
    void start();

    // The end of the program, after the engine's shutdown(): logs every reading the outputs
    // have not finished as not delivered, with the reasons its outputs gave so far and
    // "the program ended", in the form of the delivered ones. Waits for no output.
    void logUnfinishedOutput();

    // The first profile with the id.
    std::optional<DeviceProfile> device(const Uuid& id) const;

    // Stores the configuration, saves it (a failure becomes saveError, and the engine still
    // follows the new configuration), applies it to the engine and registers the hot keys.
    void commit(AppConfig config);
    // Replaces the first profile with the profile's id in place, or appends it.
    void upsert(DeviceProfile profile);
    // Removes every profile with the id; saves also when none had it.
    void remove(const Uuid& id);
    // Appends a disabled copy named "<name> (copy)" whose triggers have new ids and no hot
    // keys; the copy's id, or none when no profile has the id.
    std::optional<Uuid> duplicate(const Uuid& id);
    // Registers the hot keys of every enabled device's triggers anew; the ones refused
    // become hotKeyConflicts.
    void registerHotKeys();

    // Whether the desktop starts the application at login, as the login item says now.
    bool launchAtLogin() const;
    // Registers or unregisters the login item and stores the flag (also after a failure,
    // which becomes saveError "Login item: ...").
    void setLaunchAtLogin(bool enabled);

    // Writes an export file of the profiles with these ids, in configuration order,
    // replacing the file atomically; no larger than an import reads. Throws
    // ConfigFileError; an earlier file then stays.
    void exportDevices(const std::vector<Uuid>& ids, const std::filesystem::path& file) const;
    // Appends the profiles of an export file, disabled, with new ids; the number of them.
    // Reads regular files of up to ConfigStore::maxFileBytes only. Throws ConfigFileError
    // or DecodingError; nothing changes then.
    std::int64_t importDevices(const std::filesystem::path& file);

private:
    static std::filesystem::path chooseLocation(std::optional<std::filesystem::path> configURL);
    static void logEmitted(const Reading& reading, const DeviceProfile& profile,
                           const std::vector<std::string>& errors);
    // commit(), with saveError set to successText when the save succeeds.
    void commit(AppConfig config, std::optional<std::string> successText);

    KeyboardEvents& keyboard_;
    HotKeyCenter& hotKeys_;
    LoginItem& loginItem_;
    const bool isDev_;
    const std::string appName_;
    ConfigStore store_;
    AppConfig config_;
    std::shared_ptr<Engine> engine_;
    std::vector<DeviceTemplate> templates_;
    std::optional<std::string> loadError_;
    std::optional<std::string> saveError_;
    std::vector<std::string> hotKeyConflicts_;
};

} // namespace tavro
