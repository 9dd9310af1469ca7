#include "TavroApp/Widgets/FileDialogs.hpp"

#include "TavroApp/Widgets/DesktopOpener.hpp"
#include "TavroPlatform/UserFolders.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

namespace tavro {

namespace {

QString qtPath(const std::filesystem::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

std::optional<std::filesystem::path> chosen(const QString& path)
{
    return path.isEmpty() ? std::nullopt : std::optional(std::filesystem::path(QFile::encodeName(path).toStdString()));
}

void openOrReport(const std::filesystem::path& path, std::function<void()> failed)
{
    openWithDesktop(path, [failed = std::move(failed)](bool opened) {
        if (!opened) {
            failed();
        }
    });
}

// The desktop's dialogs, and the freedesktop.org file manager interface for revealing.
class DesktopFileDialogs final : public FileDialogs {
public:
    std::optional<std::filesystem::path> saveFile(QWidget* parent, const QString& title, const QString& proposedName,
                                                  const QString& filter) override
    {
        QFileDialog dialog(parent, title, qtPath(UserFolders::current().documents), filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QFileInfo(proposedName).suffix());
        dialog.selectFile(proposedName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return std::nullopt;
        }
        return chosen(dialog.selectedFiles().constFirst());
    }

    std::optional<std::filesystem::path> openFile(QWidget* parent, const QString& title,
                                                  const QString& filter) override
    {
        return chosen(QFileDialog::getOpenFileName(parent, title, QString(), filter));
    }

    std::optional<std::filesystem::path> chooseFolder(QWidget* parent, const QString& title,
                                                      const std::filesystem::path& start) override
    {
        return chosen(QFileDialog::getExistingDirectory(parent, title, qtPath(start)));
    }

    void reveal(const std::filesystem::path& file, std::function<void()> failed) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            openOrReport(file.parent_path(), std::move(failed));
            return;
        }
        auto call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                   QStringLiteral("/org/freedesktop/FileManager1"),
                                                   QStringLiteral("org.freedesktop.FileManager1"),
                                                   QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(qtPath(file)).toString()} << QString();
        // Asynchronous, so a file manager that is slow to start never freezes the window.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                         [folder = file.parent_path(), failed = std::move(failed)](QDBusPendingCallWatcher* finished) {
                             if (finished->isError()) {
                                 // No file manager that can select a file: open its folder instead.
                                 openOrReport(folder, failed);
                             }
                             finished->deleteLater();
                         });
    }

    void open(const std::filesystem::path& fileOrFolder, std::function<void()> failed) override
    {
        openOrReport(fileOrFolder, std::move(failed));
    }
};

FileDialogs* installed = nullptr;

} // namespace

FileDialogs& FileDialogs::current()
{
    static DesktopFileDialogs desktop;
    return installed ? *installed : desktop;
}

void FileDialogs::install(FileDialogs* dialogs)
{
    installed = dialogs;
}

} // namespace tavro
