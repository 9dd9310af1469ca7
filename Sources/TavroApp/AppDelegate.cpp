/*
 * Ties the model, the tray icon and the two windows together while the program runs. The menu, the
 * missing-tray fallback and a second start lead to showSettings or showMonitor. Both first put
 * their argument, if there is one, into the shared navigation state, then make the window if it
 * does not exist yet, then present it. The callbacks given to the menu and the views hold a
 * QPointer, so a late call finds null instead of a destroyed delegate.
 */
#include "TavroApp/AppDelegate.hpp"

#include "TavroApp/Monitor/MonitorView.hpp"
#include "TavroApp/Settings/SettingsView.hpp"
#include "TavroApp/Widgets/StateIcons.hpp"
#include "TavroAppModel/AppLog.hpp"
#include "TavroCore/Loc.hpp"
#include "TavroPlatform/Environment.hpp"

#include <QApplication>
#include <QPointer>

namespace tavro {

namespace {

// The suffix goes through Loc::loc whole, with its leading blank and dash, and is joined to the
// name without a separator.
QString windowTitle(const AppModel& model, std::string_view suffix)
{
    return QString::fromStdString(model.appName() + Loc::loc(suffix));
}

} // namespace

AppDelegate::AppDelegate(Platform platform, AppModel::Services services, AppDelegateOptions options)
    : loop_(platform.loop),
      keyboard_(platform.keyboard),
      model_(AppModel::create(std::move(platform), services, std::move(options.model))),
      windowSettings_(std::move(options.windowSettings)),
      trayGracePeriod_(options.trayGracePeriod)
{
    // The tray's weight names the program in title bars, the taskbar and the window switcher
    // as well; dialogs take it from the application.
    QApplication::setWindowIcon(StateIcons::tray(Symbol::scalemass));
}

void AppDelegate::launched()
{
    model_->start();
    const QPointer delegate(this);
    trays_ = std::make_unique<TrayHostWatcher>(loop_);
    // The controller and the fallback below are both given *trays_, so the watcher has to be made
    // before them.
    statusItem_ = std::make_unique<StatusItemController>(
        *model_, keyboard_, *trays_,
        [delegate](std::optional<Pane> pane) {
            if (delegate) {
                delegate->showSettings(std::move(pane));
            }
        },
        openMonitor());
    // The fallback goes with the delegate and cancels its timer.
    missingTray_ = std::make_unique<MissingTrayFallback>(loop_, *trays_, trayGracePeriod_, [this] {
        // A settings window that is already visible is left alone, so the fallback does not take
        // the focus again.
        if (!settingsWindow_ || !settingsWindow_->isVisible()) {
            showSettings(std::nullopt);
        }
    });
    if (model_->config().devices.empty() || environmentVariable("QX_TAVRO_SHOW_SETTINGS")) {
        showSettings(Pane::welcome());
    }
}

void AppDelegate::reopen()
{
    showSettings(model_->config().devices.empty() ? std::optional(Pane::welcome()) : std::nullopt);
}

void AppDelegate::terminate()
{
    model_->engine().shutdown();
    model_->logUnfinishedOutput();
    AppLog::write(Loc::loc("End"));
}

void AppDelegate::showSettings(std::optional<Pane> pane)
{
    // Without a pane the last selection stays. It is set before the window is made, so that a new
    // view already finds it.
    if (pane) {
        navigation_.setSelection(std::move(pane));
    }
    if (!settingsWindow_) {
        // The view is made without a parent; the window's layout takes it over, and it is deleted
        // with the window.
        auto* view = new SettingsView(*model_, navigation_, openMonitor());
        settingsWindow_ = std::make_unique<AppWindow>(view, windowTitle(*model_, " – Settings"), QSize(980, 660),
                                                      QStringLiteral("QXTavroSettings"), windowSettings_);
        settingsWindow_->setObjectName(QStringLiteral("settingsWindow"));
    }
    settingsWindow_->present();
}

OpenMonitor AppDelegate::openMonitor()
{
    return [delegate = QPointer(this)](std::optional<Uuid> deviceID) {
        if (delegate) {
            delegate->showMonitor(deviceID);
        }
    };
}

void AppDelegate::showMonitor(std::optional<Uuid> deviceID)
{
    // Without a device the monitor keeps the one selected before.
    if (deviceID) {
        navigation_.setMonitorDevice(deviceID);
    }
    if (!monitorWindow_) {
        auto* view = new MonitorView(*model_, navigation_);
        monitorWindow_ = std::make_unique<AppWindow>(view, windowTitle(*model_, " – Monitor"), QSize(820, 520),
                                                     QStringLiteral("QXTavroMonitor"), windowSettings_);
        monitorWindow_->setObjectName(QStringLiteral("monitorWindow"));
    }
    monitorWindow_->present();
}

} // namespace tavro
