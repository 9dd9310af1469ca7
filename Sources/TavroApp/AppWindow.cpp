/*
 * Wraps a view in a window that remembers its size. The constructor reads the size from the
 * settings file, and hiding or destroying the window writes it back under the same key; the
 * position is not stored.
 */
#include "TavroApp/AppWindow.hpp"

#include "TavroConfig/ConfigStore.hpp"
#include "TavroPlatform/UserFolders.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QVBoxLayout>

namespace tavro {

namespace {

// The slash makes the frame name a section of the INI file, so windows with different names can
// share it.
QString sizeKey(const QString& frameName)
{
    return frameName + QStringLiteral("/size");
}

} // namespace

AppWindow::AppWindow(QWidget* view, const QString& title, QSize size, const QString& frameName,
                     std::filesystem::path settingsFile)
    : frameName_(frameName), settingsFile_(std::move(settingsFile))
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);

    const QSize saved = QSettings(QString::fromStdString(settingsFile_.string()), QSettings::IniFormat)
                            .value(sizeKey(frameName_))
                            .toSize();
    // A missing entry reads as QSize(-1, -1), which is invalid, so the first run takes the given
    // size.
    resize(saved.isValid() && !saved.isEmpty() ? saved : size);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, this->size(), screen->availableGeometry()));
    }
}

std::filesystem::path AppWindow::defaultSettingsFile()
{
    return UserFolders::current().configHome / ConfigStore::appFolder() / "windows.ini";
}

void AppWindow::present()
{
    show();
    // Clears only the minimized flag, so a maximized window stays maximized.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void AppWindow::hideEvent(QHideEvent* event)
{
    saveSize();
    QWidget::hideEvent(event);
}

AppWindow::~AppWindow()
{
    // The program ends with the window open: keep its size all the same.
    if (isVisible()) {
        // When QWidget's destructor runs, hideEvent of this class is no longer reached.
        saveSize();
    }
}

void AppWindow::saveSize() const
{
    QSettings(QString::fromStdString(settingsFile_.string()), QSettings::IniFormat)
        .setValue(sizeKey(frameName_), size());
}

} // namespace tavro
