#pragma once

#include "AppTestRig.hpp"
#include "FakeFileDialogs.hpp"
#include "WidgetLookup.hpp"

#include "TavroApp/Widgets/FileDialogs.hpp"
#include "TavroAppModel/Navigation.hpp"

#include <QApplication>
#include <QObject>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavro::test {

// A keyboard that types nothing and whose typing permission the test switches; it counts
// how often the permission was asked for.
struct SwitchableKeyboard final : NoKeyboard {
    bool mayPostEvents() override
    {
        ++asked;
        return allowed;
    }

    bool allowed = false;
    int asked = 0;
};

// What a test of the settings window needs: the app test rig with a keyboard whose
// permission the test switches, user folders inside the rig's folder, file dialogs that
// the test answers, and a navigation state.
struct SettingsRig {
    AppTestRig app;
    SwitchableKeyboard keyboard;
    FakeFileDialogs dialogs;
    Navigation navigation;
    UserFolders folders{.home = app.folder / "home",
                        .configHome = app.folder / "config",
                        .documents = app.folder / "Documents",
                        .stateHome = app.folder / "state"};

    std::shared_ptr<AppModel> makeModel()
    {
        Platform platform{
            .loop = app.loop,
            .keyboard = keyboard,
            .pasteboard = app.desktop.pasteboard,
            .scripts = app.desktop.scripts,
            .folders = [folders = folders] { return folders; },
            .scanPorts = [] { return PortEnumerator::Ports{}; },
            .watchPorts = [] { return nullptr; },
        };
        return AppModel::create(platform, app.services(), {.configURL = app.configFile, .sinks = Engine::Sinks{}});
    }
};

// Runs what deleteLater() and queued connections left behind.
inline void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

} // namespace tavro::test
