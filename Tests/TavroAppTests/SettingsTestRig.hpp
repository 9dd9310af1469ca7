#pragma once

#include "AppTestRig.hpp"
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

// Answers the windows' file dialogs for as long as it lives and records what it was asked.
class FakeFileDialogs final : public FileDialogs {
public:
    FakeFileDialogs() { install(this); }
    ~FakeFileDialogs() override { install(nullptr); }
    FakeFileDialogs(const FakeFileDialogs&) = delete;
    FakeFileDialogs& operator=(const FakeFileDialogs&) = delete;

    std::optional<std::filesystem::path> saveFile(QWidget*, const QString&, const QString& proposed,
                                                  const QString& filter) override
    {
        proposedName = proposed;
        saveFilter = filter;
        return saveAnswer;
    }
    std::optional<std::filesystem::path> openFile(QWidget*, const QString&, const QString& filter) override
    {
        openFilter = filter;
        return openAnswer;
    }
    std::optional<std::filesystem::path> chooseFolder(QWidget*, const QString&, const std::filesystem::path&) override
    {
        return folderAnswer;
    }
    void reveal(const std::filesystem::path& file) override { revealed.push_back(file); }
    void open(const std::filesystem::path& fileOrFolder) override { opened.push_back(fileOrFolder); }

    // None: the user cancels.
    std::optional<std::filesystem::path> saveAnswer;
    std::optional<std::filesystem::path> openAnswer;
    std::optional<std::filesystem::path> folderAnswer;

    QString proposedName;
    QString saveFilter;
    QString openFilter;
    std::vector<std::filesystem::path> revealed;
    std::vector<std::filesystem::path> opened;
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
