#pragma once

#include <QString>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>

namespace tavro {

// Where the windows ask the user for a file or a folder, show a file in the file manager
// and open a file or folder with the desktop's application for it. The program uses the
// desktop's dialogs; a test installs answers of its own, so no test ever waits on a modal
// dialog or starts another program.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    // The dialogs in use: the installed ones, else the desktop's.
    static FileDialogs& current();
    // Installs dialogs for this process; nullptr goes back to the desktop's. The dialogs
    // must outlive their installation.
    static void install(FileDialogs* dialogs);

    // filter as QFileDialog takes it ("Profiles (*.qxtavro)"). None when the user cancels.
    // proposedName is a file name; a name the user types without an extension gets the
    // proposed name's extension.
    virtual std::optional<std::filesystem::path> saveFile(QWidget* parent, const QString& title,
                                                          const QString& proposedName, const QString& filter) = 0;
    virtual std::optional<std::filesystem::path> openFile(QWidget* parent, const QString& title,
                                                          const QString& filter) = 0;
    virtual std::optional<std::filesystem::path> chooseFolder(QWidget* parent, const QString& title,
                                                              const std::filesystem::path& start) = 0;
    // Shows the file selected in the file manager, or at least its folder. Returns at once;
    // failed runs later, once, on the main thread, when the desktop could do neither.
    virtual void reveal(const std::filesystem::path& file, std::function<void()> failed) = 0;
    // Opens the file or folder with the application the desktop assigns to it. Returns at
    // once; failed runs later, once, on the main thread, when the desktop could not.
    virtual void open(const std::filesystem::path& fileOrFolder, std::function<void()> failed) = 0;
};

} // namespace tavro
