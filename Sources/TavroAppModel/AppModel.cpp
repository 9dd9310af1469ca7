#include "TavroAppModel/AppModel.hpp"

#include "TavroAppModel/AppLog.hpp"
#include "TavroConfig/DevelopmentBuild.hpp"
#include "TavroConfig/FileIO.hpp"
#include "TavroCore/FileErrorText.hpp"
#include "TavroCore/Loc.hpp"
#include "TavroCore/TemplateLibrary.hpp"
#include "TavroOutput/Permissions.hpp"
#include "TavroPlatform/Environment.hpp"
#include "TavroPlatform/SystemError.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

namespace tavro {

std::shared_ptr<AppModel> AppModel::create(Platform platform, Services services, Options options)
{
    return std::make_shared<AppModel>(Token{}, std::move(platform), services, std::move(options));
}

AppModel::AppModel(Token, Platform platform, Services services, Options options)
    : keyboard_(platform.keyboard),
      hotKeys_(services.hotKeys),
      loginItem_(services.loginItem),
      isDev_(isDevelopmentBuild()),
      appName_(defaultAppName),
      store_(chooseLocation(std::move(options.configURL)))
{
    auto [config, message] = store_.load();
    config_ = std::move(config);
    loadError_ = std::move(message);
    engine_ = Engine::create(std::move(platform), config_, std::move(options.sinks));
    templates_ = TemplateLibrary::builtIn();

    if (loadError_) {
        AppLog::write(Loc::loc("Configuration: {error}", {{"error", *loadError_}}));
    }
    AppLog::write(Loc::loc("Start {app}, {devices} devices, configuration {path}, {templates} templates",
                           {{"app", appName_},
                            {"devices", std::to_string(config_.devices.size())},
                            {"path", store_.url().string()},
                            {"templates", std::to_string(templates_.size())}}));
}

std::filesystem::path AppModel::chooseLocation(std::optional<std::filesystem::path> configURL)
{
    if (configURL) {
        return std::move(*configURL);
    }
    if (const auto variable = environmentVariable("QX_TAVRO_CONFIG")) {
        // Made absolute now, so the file stays the same whatever folder the program was
        // started in. An empty value stays empty: saving then fails where the user sees it.
        std::error_code ignored;
        const std::filesystem::path path(*variable);
        return path.empty() ? path : std::filesystem::absolute(path, ignored);
    }
    return ConfigStore::defaultURL(ConfigStore::appFolder());
}

void AppModel::setSaveError(std::optional<std::string> error)
{
    storeNotifying(saveError_, std::move(error), changed, AppModelField::saveError);
}

void AppModel::start()
{
    engine_->start();
    registerHotKeys();
    const bool mayType = Permissions::canPostEvents(keyboard_);
    AppLog::write(Loc::loc("Post events permission (Accessibility): {status}",
                           {{"status", Loc::loc(mayType ? "yes" : "no")}}));
    // Only writes to the log, so it needs nothing of the model.
    engine_->onEmittedLog = &AppModel::logEmitted;
}

void AppModel::logEmitted(const Reading& reading, const DeviceProfile& profile, const std::vector<std::string>& errors)
{
    const std::string value = textWithUnit(reading);
    std::string errorText;
    if (!errors.empty()) {
        std::string joined;
        for (const auto& error : errors) {
            joined += joined.empty() ? "" : "; ";
            joined += error;
        }
        errorText = Loc::loc(" Errors: {errors}", {{"errors", joined}});
    }
    AppLog::write(Loc::loc("Output {name}: {value}{errors}",
                           {{"name", profile.name.str()}, {"value", value}, {"errors", errorText}}));
}

void AppModel::logUnfinishedOutput()
{
    for (auto& unfinished : engine_->takeUnfinished()) {
        unfinished.errors.push_back(Loc::loc("the program ended"));
        logEmitted(unfinished.reading, *unfinished.profile, unfinished.errors);
    }
}

std::optional<DeviceProfile> AppModel::device(const Uuid& id) const
{
    const auto found = std::ranges::find(config_.devices, id, &DeviceProfile::id);
    return found == config_.devices.end() ? std::nullopt : std::optional(*found);
}

void AppModel::commit(AppConfig config)
{
    commit(std::move(config), std::nullopt);
}

void AppModel::commit(AppConfig config, std::optional<std::string> successText)
{
    storeNotifying(config_, std::move(config), changed, AppModelField::config);
    try {
        store_.save(config_);
        setSaveError(std::move(successText));
    } catch (const std::exception& error) {
        const std::string text = Loc::loc("Save failed: {error}", {{"error", error.what()}});
        AppLog::write(text);
        setSaveError(text);
    }
    // Also after a failed save: the devices follow what the user sees, even when the
    // file is behind it.
    engine_->apply(config_);
    registerHotKeys();
}

void AppModel::upsert(DeviceProfile profile)
{
    AppConfig copy = config_;
    const auto found = std::ranges::find(copy.devices, profile.id, &DeviceProfile::id);
    if (found != copy.devices.end()) {
        *found = std::move(profile);
    } else {
        copy.devices.push_back(std::move(profile));
    }
    commit(std::move(copy));
}

void AppModel::remove(const Uuid& id)
{
    AppConfig copy = config_;
    std::erase_if(copy.devices, [&](const DeviceProfile& profile) { return profile.id == id; });
    commit(std::move(copy));
}

std::optional<Uuid> AppModel::duplicate(const Uuid& id)
{
    auto copy = device(id);
    if (!copy) {
        return std::nullopt;
    }
    copy->id = Uuid::random();
    copy->name = copy->name.str() + " (copy)";
    copy->enabled = false;
    for (auto& trigger : copy->triggers) {
        trigger.id = Uuid::random();
        trigger.hotKey.reset();
    }
    const Uuid copyID = copy->id;
    upsert(std::move(*copy));
    return copyID;
}

void AppModel::registerHotKeys()
{
    hotKeys_.unregisterAll();
    storeNotifying(hotKeyConflicts_, {}, changed, AppModelField::hotKeyConflicts);
    for (const auto& profile : config_.devices) {
        if (!profile.enabled) {
            continue;
        }
        for (const auto& trigger : profile.triggers) {
            if (!trigger.hotKey) {
                continue;
            }
            auto action = [weak = weak_from_this(), deviceID = profile.id, triggerID = trigger.id] {
                if (const auto self = weak.lock()) {
                    self->engine_->trigger(deviceID, triggerID);
                }
            };
            if (!hotKeys_.registerHotKey(*trigger.hotKey, std::move(action))) {
                hotKeyConflicts_.push_back(Loc::loc("{hotkey} ({device}: {trigger}) is already assigned",
                                                    {{"hotkey", trigger.hotKey->display.str()},
                                                     {"device", profile.name.str()},
                                                     {"trigger", trigger.name.str()}}));
                changed.notify(AppModelField::hotKeyConflicts);
            }
        }
    }
}

bool AppModel::launchAtLogin() const
{
    return loginItem_.isEnabled();
}

void AppModel::setLaunchAtLogin(bool enabled)
{
    std::optional<std::string> failure;
    try {
        if (enabled) {
            loginItem_.registerItem();
        } else {
            loginItem_.unregisterItem();
        }
    } catch (const LoginItemError& error) {
        failure = Loc::loc("Login item: {error}",
                           {{"error", fileErrorText(error.action(), error.path(), systemErrorText(error.error()))}});
    }
    AppConfig copy = config_;
    copy.general.launchAtLogin = enabled;
    commit(std::move(copy), std::move(failure));
}

void AppModel::exportDevices(const std::vector<Uuid>& ids, const std::filesystem::path& file) const
{
    std::vector<DeviceProfile> chosen;
    for (const auto& profile : config_.devices) {
        if (std::ranges::find(ids, profile.id) != ids.end()) {
            chosen.push_back(profile);
        }
    }
    const Bytes bytes = ConfigStore::exportProfiles(chosen);
    ConfigStore::writeReadableFile(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::int64_t AppModel::importDevices(const std::filesystem::path& file)
{
    const std::string content = readRegularFile(file, ConfigStore::maxFileBytes);
    auto profiles = ConfigStore::importProfiles(Bytes(content.begin(), content.end()));
    AppConfig copy = config_;
    for (auto& profile : profiles) {
        profile.enabled = false;
        copy.devices.push_back(std::move(profile));
    }
    commit(std::move(copy));
    return static_cast<std::int64_t>(profiles.size());
}

} // namespace tavro
