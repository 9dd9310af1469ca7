#include "TavroApp/Widgets/FileDialogs.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

namespace tavro {

namespace {

std::optional<std::filesystem::path> chosen(const QString& path)
{
    return path.isEmpty() ? std::nullopt : std::optional(std::filesystem::path(path.toStdString()));
}

// The desktop's dialogs, and the freedesktop.org file manager interface for revealing.
class DesktopFileDialogs final : public FileDialogs {
public:
    std::optional<std::filesystem::path> saveFile(QWidget* parent, const QString& title, const QString& proposedName,
                                                  const QString& filter) override
    {
        return chosen(QFileDialog::getSaveFileName(parent, title, proposedName, filter));
    }

    std::optional<std::filesystem::path> openFile(QWidget* parent, const QString& title,
                                                  const QString& filter) override
    {
        return chosen(QFileDialog::getOpenFileName(parent, title, QString(), filter));
    }

    std::optional<std::filesystem::path> chooseFolder(QWidget* parent, const QString& title,
                                                      const std::filesystem::path& start) override
    {
        return chosen(QFileDialog::getExistingDirectory(parent, title, QString::fromStdString(start.string())));
    }

    void reveal(const std::filesystem::path& file) override
    {
        const QUrl url = QUrl::fromLocalFile(QString::fromStdString(file.string()));
        auto call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                   QStringLiteral("/org/freedesktop/FileManager1"),
                                                   QStringLiteral("org.freedesktop.FileManager1"),
                                                   QStringLiteral("ShowItems"));
        call << QStringList{url.toString()} << QString();
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            // No file manager that can select a file: open its folder instead.
            QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.parent_path().string())));
        }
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
