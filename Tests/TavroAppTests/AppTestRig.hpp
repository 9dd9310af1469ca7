#pragma once

#include "Support/TempFolder.hpp"
#include "TavroAppModel/AppModel.hpp"
#include "TavroEngineTests/FakeDesktop.hpp"
#include "TavroPlatform/ManualLoop.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace tavro::test {

// A login item that only remembers.
class FakeLoginItem final : public LoginItem {
public:
    bool isEnabled() override { return enabled; }
    void registerItem() override { enabled = true; }
    void unregisterItem() override { enabled = false; }

    bool enabled = false;
};

// What a window test needs around an application model: a configuration file in a fresh
// folder, a manual main loop, a desktop that types nothing, no udev, a private hot-key
// centre and a login item that only remembers. Real serial and TCP sources.
struct AppTestRig {
    TempFolder folder{"tavro-app-rig"};
    std::filesystem::path configFile = folder / "config.json";
    ManualLoop loop;
    FakeDesktop desktop;
    HotKeyCenter hotKeys;
    FakeLoginItem loginItem;

    Platform platform()
    {
        return Platform{
            .loop = loop,
            .keyboard = desktop.keyboard,
            .pasteboard = desktop.pasteboard,
            .scripts = desktop.scripts,
            .scanPorts = [] { return PortEnumerator::Ports{}; },
            .watchPorts = [] { return nullptr; },
        };
    }

    AppModel::Services services() { return {.hotKeys = hotKeys, .loginItem = loginItem}; }

    // Writes the configuration file.
    void store(std::vector<DeviceProfile> devices) const
    {
        ConfigStore(configFile).save(AppConfig{.devices = std::move(devices)});
    }

    // A model on the configuration file, with no outputs.
    std::shared_ptr<AppModel> makeModel()
    {
        return AppModel::create(platform(), services(), {.configURL = configFile, .sinks = Engine::Sinks{}});
    }
};

} // namespace tavro::test
