#include "TavroApp/Widgets/FileDialogs.hpp"

#include "TavroPlatform/UserFolders.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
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

void openWithDesktop(const std::filesystem::path& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(qtPath(path)));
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

    void reveal(const std::filesystem::path& file) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            openWithDesktop(file.parent_path());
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
                         [folder = file.parent_path()](QDBusPendingCallWatcher* finished) {
                             if (finished->isError()) {
                                 // No file manager that can select a file: open its folder instead.
                                 openWithDesktop(folder);
                             }
                             finished->deleteLater();
                         });
    }

    void open(const std::filesystem::path& fileOrFolder) override { openWithDesktop(fileOrFolder); }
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
