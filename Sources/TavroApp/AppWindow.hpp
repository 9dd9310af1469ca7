#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

#include <filesystem>

namespace tavro {

// A top-level window around one view, made once and kept for the life of the process:
// closing it only hides it, and it comes back as it was. Its size is kept under its frame
// name from one run to the next; it is centred on the screen when it is made.
class AppWindow final : public QWidget {
public:
    // view becomes the window's content; settingsFile keeps the sizes of all windows.
    AppWindow(QWidget* view, const QString& title, QSize size, const QString& frameName,
              std::filesystem::path settingsFile);
    ~AppWindow() override;

    // Raises the window, gives it the focus and brings the application to the front.
    void present();

    // "windows.ini" in the application's configuration folder.
    static std::filesystem::path defaultSettingsFile();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void saveSize() const;

    QString frameName_;
    std::filesystem::path settingsFile_;
};

} // namespace tavro
