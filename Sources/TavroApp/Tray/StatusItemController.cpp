#include "TavroApp/Tray/StatusItemController.hpp"

#include "TavroApp/Tray/MenuText.hpp"
#include "TavroApp/Tray/Quit.hpp"
#include "TavroApp/Widgets/StatusDot.hpp"
#include "TavroCore/Loc.hpp"
#include "TavroCore/OutputFormatter.hpp"
#include "TavroOutput/Permissions.hpp"
#include "TavroPlatform/UserLocale.hpp"

#include <QCursor>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>

#include <algorithm>
#include <chrono>

namespace tavro {

namespace {

using namespace std::chrono_literals;

// Long enough to gather the changes of one reading, short enough to be current when a
// host shows the menu without asking for it first.
constexpr auto rebuildDelay = 100ms;

// An item showing a text, disabled and without action.
QAction* addLine(QMenu& menu, std::string_view text)
{
    const MenuText shown = MenuText::from(text);
    QAction* action = menu.addAction(shown.title);
    action->setToolTip(shown.toolTip);
    action->setEnabled(false);
    return action;
}

// An item whose choice runs the block; the block does nothing once context is gone.
template <class Block>
QAction* addItem(QMenu& menu, std::string_view text, QObject* context, Block block)
{
    QAction* action = addLine(menu, text);
    action->setEnabled(true);
    QObject::connect(action, &QAction::triggered, context, std::move(block));
    return action;
}

// Menus keep separators as placed: a device whose commands are all hidden shows two in a
// row. Shortcuts show, although a tray menu counts as a context menu.
void prepare(QMenu& menu, QObject* keyFilter)
{
    menu.setSeparatorsCollapsible(false);
    menu.setToolTipsVisible(true);
    menu.installEventFilter(keyFilter);
    for (QAction* action : menu.actions()) {
        action->setShortcutVisibleInContextMenu(true);
    }
}

// Takes every item out of the menu and lets it go once control is back in the event loop:
// the item whose signal is running may be among them.
void discardItems(QMenu& menu)
{
    for (QAction* action : menu.actions()) {
        menu.removeAction(action);
        if (QMenu* submenu = action->menu()) {
            submenu->deleteLater();
        } else if (action->parent() == &menu) {
            action->deleteLater();
        }
    }
}

// The last reading parsed, as received; a dash without one.
std::string readingText(const DeviceStatus* status)
{
    if (!status || !status->lastReading()) {
        return "–";
    }
    return textWithUnit(*status->lastReading());
}

} // namespace

StatusItemController::StatusItemController(AppModel& model, KeyboardEvents& keyboard,
                                           std::function<void()> openSettings, OpenMonitor openMonitor)
    : model_(model), keyboard_(keyboard), openSettings_(std::move(openSettings)), openMonitor_(std::move(openMonitor))
{
    item_.setContextMenu(&menu_);
    item_.setIcon(Symbols::trayIcon(symbol_));
    updateButton(std::nullopt, false);

    connect(&menu_, &QMenu::aboutToShow, this, [this] {
        menuOpen_ = true;
        rebuildTimer_.stop();
        rebuildMenu();
    });
    connect(&menu_, &QMenu::aboutToHide, this, [this] { menuOpen_ = false; });
    // A left click opens the menu as a right click does.
    connect(&item_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) {
            menu_.popup(QCursor::pos());
        }
    });

    rebuildTimer_.setSingleShot(true);
    rebuildTimer_.setInterval(rebuildDelay);
    connect(&rebuildTimer_, &QTimer::timeout, this, [this] {
        if (!menuOpen_) {
            rebuildMenu();
        }
    });
    configChanges_ = model_.changed.connect([this](AppModelField field) {
        if (field == AppModelField::config) {
            rebuildLater();
        }
    });
    engineChanges_ = model_.engine().changed.connect([this](EngineField field) {
        if (field == EngineField::statuses) {
            watchStatuses();
            rebuildLater();
        }
    });
    watchStatuses();
    rebuildMenu();

    model_.engine().onEmitted = [controller = QPointer(this)](const Reading& reading, const DeviceProfile& profile,
                                                              const std::vector<std::string>& errors) {
        if (controller) {
            controller->emitted(reading, profile, errors);
        }
    };
    item_.show();
}

void StatusItemController::emitted(const Reading& reading, const DeviceProfile& profile,
                                   const std::vector<std::string>& errors)
{
    std::optional<std::string> text;
    if (model_.config().general.showValueInMenuBar) {
        const auto digits = profile.output.typing ? profile.output.typing->fractionDigits : std::nullopt;
        text = withUnit(OutputFormatter::value(reading, digits, decimalSeparator()), reading);
    }
    updateButton(text, !errors.empty());
}

void StatusItemController::updateButton(const std::optional<std::string>& text, bool error)
{
    const Symbol symbol = model_.config().general.typingPaused ? Symbol::pauseCircle
                          : error                              ? Symbol::exclamationmarkTriangle
                                                               : Symbol::scalemass;
    // Some trays redraw on every new icon, so only a new symbol makes one.
    if (symbol != symbol_) {
        symbol_ = symbol;
        item_.setIcon(Symbols::trayIcon(symbol_));
    }
    title_ = text ? QLatin1Char(' ') + QString::fromStdString(*text) : QString();
    item_.setToolTip(elidedInMiddle(QString::fromStdString(model_.appName()) + title_));
}

QIcon StatusItemController::dot(const DeviceProfile& device, const DeviceStatus* status)
{
    const DotState state = StatusDot::state(device.enabled, status);
    QIcon icon;
    icon.addPixmap(StatusDot::pixmap(state, 1));
    icon.addPixmap(StatusDot::pixmap(state, 2));
    return icon;
}

void StatusItemController::watchStatuses()
{
    statusChanges_.clear();
    for (const auto& [id, status] : model_.engine().statuses()) {
        statusChanges_.push_back(status->changed.connect([this](DeviceStatusField field) {
            switch (field) {
            case DeviceStatusField::state:
            case DeviceStatusField::resolvedPath:
            case DeviceStatusField::lastReading:
            case DeviceStatusField::lastError: rebuildLater(); break;
            default: break;
            }
        }));
    }
}

void StatusItemController::rebuildLater()
{
    if (!rebuildTimer_.isActive()) {
        rebuildTimer_.start();
    }
}

void StatusItemController::rebuildMenu()
{
    discardItems(menu_);
    const AppConfig& config = model_.config();
    if (config.devices.empty()) {
        addLine(menu_, Loc::loc("No device set up yet"));
    }
    for (const DeviceProfile& device : config.devices) {
        addDevice(device);
    }
    menu_.addSeparator();

    if (typingNeedsPermission()) {
        addItem(menu_, Loc::loc("\u26A0\uFE0E Typing requires Accessibility permission…"), this, [this] {
            Permissions::requestPostEvents(keyboard_);
            Permissions::openAccessibilitySettings();
        });
    }
    QAction* pause = addItem(menu_, Loc::loc("Pause Typing"), this, [this] { togglePause(); });
    pause->setObjectName(QStringLiteral("pauseTyping"));
    pause->setCheckable(true);
    pause->setChecked(config.general.typingPaused);
    addItem(menu_, Loc::loc("Monitor…"), this, [this] { openMonitor_(std::nullopt); })
        ->setObjectName(QStringLiteral("monitor"));
    QAction* settings = addItem(menu_, Loc::loc("Settings…"), this, [this] { openSettings_(); });
    settings->setObjectName(QStringLiteral("settings"));
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    menu_.addSeparator();
    QAction* quit = addItem(menu_, Loc::loc("Quit {app}", {{"app", model_.appName()}}), this, [] { postQuit(); });
    quit->setObjectName(QStringLiteral("quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    prepare(menu_, this);
}

bool StatusItemController::eventFilter(QObject* watched, QEvent* event)
{
    // Qt matches an item's shortcut only where the item sits in a window, never in a menu
    // of its own such as the tray's.
    if (event->type() != QEvent::KeyPress) {
        return QObject::eventFilter(watched, event);
    }
    const QKeySequence keys(static_cast<QKeyEvent*>(event)->keyCombination());
    for (QAction* action : menu_.actions()) {
        if (action->isEnabled() && !action->shortcut().isEmpty() && action->shortcut() == keys) {
            if (auto* submenu = qobject_cast<QMenu*>(watched)) {
                submenu->hide();
            }
            menu_.hide();
            action->trigger();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void StatusItemController::addDevice(const DeviceProfile& device)
{
    const std::shared_ptr<DeviceStatus> status = model_.engine().status(device.id);
    auto* submenu = new QMenu(&menu_);
    const MenuText title = MenuText::from(device.name.str() + ": " + readingText(status.get()));
    QAction* row = menu_.addMenu(submenu);
    row->setText(title.title);
    row->setToolTip(title.toolTip);
    row->setIcon(dot(device, status.get()));

    addLine(*submenu, !device.enabled ? Loc::loc("disabled") : status ? status->stateText() : "–");
    if (status && status->resolvedPath()) {
        addLine(*submenu, *status->resolvedPath());
    }
    if (status && status->lastError()) {
        addLine(*submenu, "\u26A0\uFE0E " + *status->lastError());
    }
    submenu->addSeparator();
    addCommands(*submenu, device, status.get());
    addItem(*submenu, Loc::loc(device.enabled ? "Turn Off" : "Turn On"), this,
            [this, id = device.id, enable = !device.enabled] { setDeviceEnabled(id, enable); })
        ->setObjectName(QStringLiteral("turnOnOff"));
    addItem(*submenu, Loc::loc("Monitor…"), this, [this, id = device.id] { openMonitor_(id); })
        ->setObjectName(QStringLiteral("deviceMonitor"));
    prepare(*submenu, this);
}

void StatusItemController::addCommands(QMenu& submenu, const DeviceProfile& device, const DeviceStatus* status)
{
    const bool connected = status && status->isConnected();
    for (const Trigger& trigger : device.triggers) {
        if (!trigger.showInMenu) {
            continue;
        }
        std::string text = trigger.name.str();
        if (trigger.hotKey) {
            text += "  (" + trigger.hotKey->display.str() + ")";
        }
        if (connected) {
            addItem(submenu, text, this, [this, deviceID = device.id, triggerID = trigger.id] {
                model_.engine().trigger(deviceID, triggerID);
            });
        } else {
            addLine(submenu, text);
        }
    }
    if (!device.triggers.empty()) {
        submenu.addSeparator();
    }
}

void StatusItemController::setDeviceEnabled(const Uuid& deviceID, bool enabled)
{
    std::optional<DeviceProfile> device = model_.device(deviceID);
    if (!device) {
        return;
    }
    device->enabled = enabled;
    model_.upsert(std::move(*device));
}

void StatusItemController::togglePause()
{
    AppConfig config = model_.config();
    config.general.typingPaused = !config.general.typingPaused;
    model_.commit(std::move(config));
    updateButton(std::nullopt, false);
}

bool StatusItemController::typingNeedsPermission() const
{
    return std::ranges::any_of(model_.config().devices, [](const DeviceProfile& device) {
        return device.output.typing.has_value();
    }) && !Permissions::canPostEvents(keyboard_);
}

} // namespace tavro
