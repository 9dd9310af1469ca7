#pragma once

#include "TavroApp/Widgets/FileDialogs.hpp"

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace tavro::test {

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
        ++foldersAsked;
        return folderAnswer;
    }
    void reveal(const std::filesystem::path& file, std::function<void()> failed) override
    {
        revealed.push_back(file);
        if (desktopFails) {
            failed();
        }
    }
    void open(const std::filesystem::path& fileOrFolder, std::function<void()> failed) override
    {
        opened.push_back(fileOrFolder);
        if (desktopFails) {
            failed();
        }
    }

    // None: the user cancels.
    std::optional<std::filesystem::path> saveAnswer;
    std::optional<std::filesystem::path> openAnswer;
    std::optional<std::filesystem::path> folderAnswer;
    // The desktop can neither show nor open anything.
    bool desktopFails = false;

    int foldersAsked = 0;
    QString proposedName;
    QString saveFilter;
    QString openFilter;
    std::vector<std::filesystem::path> revealed;
    std::vector<std::filesystem::path> opened;
};

} // namespace tavro::test
