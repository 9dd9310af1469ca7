#include "TavroApp/Tray/StatusItemController.hpp"

#include "TavroApp/Tray/MenuItems.hpp"
#include "TavroApp/Tray/MenuText.hpp"
#include "TavroApp/Tray/Quit.hpp"
#include "TavroApp/Widgets/StateIcons.hpp"
#include "TavroCore/Loc.hpp"
#include "TavroCore/OutputFormatter.hpp"
#include "TavroOutput/Permissions.hpp"
#include "TavroPlatform/UserLocale.hpp"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleFactory>

#include <algorithm>
#include <chrono>

namespace tavro {

namespace {

using namespace std::chrono_literals;

// Changes are shown at most this often while the menu is closed: long enough to gather
// the changes of one reading, short enough to be current when a host shows the menu
// without asking first.
constexpr auto showChangesDelay = 250ms;

// The menu's items beside the device rows: the "Devices" row or "No device set up yet",
// two separators, the permission warning, "Pause Typing", "Monitor…", "Settings…", "Quit".
constexpr std::size_t otherRows = 8;

// A long list of devices scrolls rather than filling the screen with columns.
class ScrollingMenuStyle final : public QProxyStyle {
public:
    ScrollingMenuStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        return hint == SH_Menu_Scrollable ? 1 : QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

StatusItemController::StatusItemController(AppModel& model, KeyboardEvents& keyboard, TrayHostWatcher& trays,
                                           OpenSettings openSettings, OpenMonitor openMonitor)
    : model_(model),
      keyboard_(keyboard),
      openSettings_(std::move(openSettings)),
      scrollingStyle_(std::make_unique<ScrollingMenuStyle>()),
      deviceContext_{.model = model, .openMonitor = std::move(openMonitor), .keyFilter = *this}
{
    using namespace MenuItems;
    prepare(menu_, *this);
    devicesMenu_ = new QMenu(&menu_);
    prepare(*devicesMenu_, *this);
    devicesMenu_->setStyle(scrollingStyle_.get());
    setText(*devicesMenu_->menuAction(), Loc::loc("Devices"));
    devicesMenu_->menuAction()->setObjectName(QStringLiteral("devices"));
    devicesMenu_->menuAction()->setVisible(false);
    menu_.addAction(devicesMenu_->menuAction());
    noDevices_ = addLine(menu_, Loc::loc("No device set up yet"));
    menu_.addSeparator();
    // There is nothing to grant: the Permissions pane says what typing needs.
    permission_ = addItem(menu_, Loc::loc("\u26A0\uFE0E Typing needs an X display with XTEST…"),
                          [this] { openSettings_(Pane::permissions()); });
    permission_->setObjectName(QStringLiteral("typingNeedsXTest"));
    pause_ = addItem(menu_, Loc::loc("Pause Typing"), [this] { togglePause(); });
    pause_->setObjectName(QStringLiteral("pauseTyping"));
    pause_->setCheckable(true);
    addItem(menu_, Loc::loc("Monitor…"), [open = deviceContext_.openMonitor] { open(std::nullopt); })
        ->setObjectName(QStringLiteral("monitor"));
    QAction* settings = addItem(menu_, Loc::loc("Settings…"), [this] { openSettings_(std::nullopt); });
    settings->setObjectName(QStringLiteral("settings"));
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    menu_.addSeparator();
    QAction* quit = addItem(menu_, Loc::loc("Quit {app}", {{"app", model_.appName()}}), [] { postQuit(); });
    quit->setObjectName(QStringLiteral("quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    // The menu shows the state of the moment it opens.
    connect(&menu_, &QMenu::aboutToShow, this, [this] {
        showChanges();
        showPermissionWarning();
        setGrouped(!devicesFit(rows_.size()));
    });
    showChangesLater_.setSingleShot(true);
    showChangesLater_.setInterval(showChangesDelay);
    connect(&showChangesLater_, &QTimer::timeout, this, [this] { showChanges(); });
    holdToolTip_.setSingleShot(true);
    holdToolTip_.setInterval(showChangesDelay);
    connect(&holdToolTip_, &QTimer::timeout, this, [this] { showToolTip(); });
    configChanges_ = model_.changed.connect([this](AppModelField field) {
        if (field == AppModelField::config) {
            configChanged();
        }
    });
    // The engine tells of its status table once per device of a new configuration; the
    // statuses are looked up again once, when the change is shown.
    engineChanges_ = model_.engine().changed.connect([this](EngineField field) {
        if (field == EngineField::statuses) {
            configChanged();
        }
    });
    watchStatuses();
    showConfig();

    model_.engine().onEmitted = [controller = QPointer(this)](const Reading& reading, const DeviceProfile& profile,
                                                              const std::vector<std::string>& errors) {
        if (controller) {
            controller->emitted(reading, profile, errors);
        }
    };
    updateButton(std::nullopt, false);
    if (trays.present()) {
        showIcon();
    } else {
        trayAppears_ = trays.appeared.connect([this] { showIcon(); });
    }
}

void StatusItemController::showIcon()
{
    trayAppears_.disconnect();
    item_ = std::make_unique<QSystemTrayIcon>();
    item_->setIcon(StateIcons::tray(symbol_));
    showToolTip();
    item_->setContextMenu(&menu_);
    // A left click opens the menu as a right click does.
    connect(item_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) {
            menu_.popup(QCursor::pos());
        }
    });
    item_->show();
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
    // Trays redraw whenever the icon or the tooltip is set, changed or not.
    if (symbol != symbol_) {
        symbol_ = symbol;
        if (item_) {
            item_->setIcon(StateIcons::tray(symbol_));
        }
    }
    title_ = text ? QLatin1Char(' ') + QString::fromStdString(*text) : QString();
    toolTip_ = elidedInMiddle(QString::fromStdString(model_.appName()) + title_);
    if (!holdToolTip_.isActive()) {
        showToolTip();
    }
}

void StatusItemController::showToolTip()
{
    // A device that sends ten values a second would have the tray redraw as often.
    if (item_ && item_->toolTip() != toolTip_) {
        item_->setToolTip(toolTip_);
        holdToolTip_.start();
    }
}

void StatusItemController::watchStatuses()
{
    statusChanges_.clear();
    for (const auto& [id, status] : model_.engine().statuses()) {
        statusChanges_.push_back(status->changed.connect([this, id = id](DeviceStatusField field) {
            switch (field) {
            case DeviceStatusField::state:
            case DeviceStatusField::resolvedPath:
            case DeviceStatusField::lastReading:
            case DeviceStatusField::lastError: statusChanged(id); break;
            default: break;
            }
        }));
    }
}

void StatusItemController::configChanged()
{
    configChanged_ = true;
    showChangesSoon();
}

void StatusItemController::statusChanged(const Uuid& deviceID)
{
    changedStatuses_.insert(deviceID);
    showChangesSoon();
}

void StatusItemController::showChangesSoon()
{
    if (!showChangesLater_.isActive()) {
        showChangesLater_.start();
    }
}

void StatusItemController::showChanges()
{
    showChangesLater_.stop();
    if (configChanged_) {
        configChanged_ = false;
        changedStatuses_.clear();
        watchStatuses();
        showConfig();
        return;
    }
    for (const Uuid& deviceID : changedStatuses_) {
        if (const auto row = rowsByID_.find(deviceID); row != rowsByID_.end()) {
            row->second->show(model_.engine().status(deviceID).get());
        }
    }
    changedStatuses_.clear();
}

void StatusItemController::showConfig()
{
    const AppConfig& config = model_.config();
    showDevices(config.devices);
    noDevices_->setVisible(config.devices.empty());
    pause_->setChecked(config.general.typingPaused);
    anyDeviceTypes_ = std::ranges::any_of(config.devices, [](const DeviceProfile& device) {
        return device.output.typing.has_value();
    });
    showPermissionWarning();
}

void StatusItemController::showDevices(const std::vector<DeviceProfile>& devices)
{
    // Rows of devices that are gone go first, so that fewer rows move between menus.
    std::set<Uuid> configured;
    for (const DeviceProfile& device : devices) {
        configured.insert(device.id);
    }
    std::erase_if(rows_, [&](const auto& row) { return !configured.contains(row->id()); });
    setGrouped(!devicesFit(devices.size()));

    // Rows already there keep their items; a new device gets a new row, and a device that
    // moved takes its row along.
    QMenu& menu = rowsMenu();
    for (std::size_t index = 0; index < devices.size(); ++index) {
        const DeviceProfile& device = devices[index];
        if (index >= rows_.size() || rows_[index]->id() != device.id) {
            QAction* before = index < rows_.size() ? rows_[index]->row() : rowsEnd();
            const auto moved = std::find_if(rows_.begin() + static_cast<std::ptrdiff_t>(index), rows_.end(),
                                            [&](const auto& row) { return row->id() == device.id; });
            std::unique_ptr<DeviceMenu> row;
            if (moved != rows_.end()) {
                row = std::move(*moved);
                rows_.erase(moved);
                menu.removeAction(row->row());
            } else {
                row = std::make_unique<DeviceMenu>(deviceContext_, device.id);
            }
            menu.insertAction(before, row->row());
            rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(index), std::move(row));
        }
        rows_[index]->show(device, model_.engine().status(device.id).get());
    }
    rowsByID_.clear();
    for (const auto& row : rows_) {
        rowsByID_.emplace(row->id(), row.get());
    }
}

void StatusItemController::showPermissionWarning()
{
    // Typing may be permitted or refused meanwhile without a word, so this is asked anew
    // each time the menu opens.
    permission_->setVisible(anyDeviceTypes_ && !Permissions::canPostEvents(keyboard_));
}

bool StatusItemController::devicesFit(std::size_t count)
{
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (!screen) {
        return true;
    }
    // Every row as high as an item, and one more for the frame: separators are lower, so
    // this errs towards the submenu.
    const auto rowHeight = static_cast<std::size_t>(std::max(1, menu_.actionGeometry(pause_).height()));
    const auto screenHeight = static_cast<std::size_t>(std::max(0, screen->availableGeometry().height()));
    return (count + otherRows + 1) * rowHeight <= screenHeight;
}

void StatusItemController::setGrouped(bool grouped)
{
    if (grouped == grouped_) {
        return;
    }
    for (const auto& row : rows_) {
        rowsMenu().removeAction(row->row());
    }
    grouped_ = grouped;
    QMenu& menu = rowsMenu();
    for (const auto& row : rows_) {
        menu.insertAction(rowsEnd(), row->row());
    }
    devicesMenu_->menuAction()->setVisible(grouped_);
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

void StatusItemController::togglePause()
{
    AppConfig config = model_.config();
    config.general.typingPaused = !config.general.typingPaused;
    model_.commit(std::move(config));
    updateButton(std::nullopt, false);
}

} // namespace tavro
