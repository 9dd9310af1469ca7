/*
 * Builds one device's tray row and submenu once, then rewrites their texts, icon and visibility in
 * place from a profile and a status. The constructor fills the items with placeholders; the show
 * that takes a profile sets the real values and keeps a copy of that profile. The show that takes
 * only a status reuses the copy, so it does nothing until a profile has been shown. Turning the
 * device off or on changes only the model; the items follow with the next show.
 */
#include "TavroApp/Tray/DeviceMenu.hpp"

#include "TavroApp/Tray/MenuItems.hpp"
#include "TavroApp/Widgets/StateIcons.hpp"
#include "TavroCore/Loc.hpp"

namespace tavro {

namespace {

// The last reading parsed, as received; a dash without one.
std::string readingText(const DeviceStatus* status)
{
    if (!status || !status->lastReading()) {
        return "–";
    }
    return textWithUnit(*status->lastReading());
}

std::string commandText(const Trigger& trigger)
{
    std::string text = trigger.name.str();
    if (trigger.hotKey) {
        // A trigger "Zero" whose hot key displays as "F9" reads "Zero  (F9)".
        text += "  (" + trigger.hotKey->display.str() + ")";
    }
    return text;
}

// Shows the line when there is a text, with "prefix" before it.
void showOptionalLine(QAction& line, const std::optional<std::string>& text, std::string_view prefix = {})
{
    if (text) {
        MenuItems::setText(line, std::string(prefix) + *text);
    }
    line.setVisible(text.has_value());
}

void setDeviceEnabled(AppModel& model, const Uuid& deviceID, bool enabled)
{
    // Read afresh at the moment of choice, because the whole profile goes back: an older copy
    // would undo edits made since.
    std::optional<DeviceProfile> device = model.device(deviceID);
    if (!device) {
        return; // removed meanwhile
    }
    device->enabled = enabled;
    model.upsert(std::move(*device));
}

} // namespace

DeviceMenu::DeviceMenu(DeviceMenuContext& context, const Uuid& deviceID)
    : context_(context), id_(deviceID), submenu_(std::make_unique<QMenu>())
{
    using namespace MenuItems;
    prepare(*submenu_, context.keyFilter);
    state_ = addLine(*submenu_, "–");
    path_ = addLine(*submenu_, {});
    error_ = addLine(*submenu_, {});
    submenu_->addSeparator();
    commandsEnd_ = submenu_->addSeparator();
    // The block holds no pointer to this object; the flag is shared and read when chosen, so show
    // can flip it without connecting anew.
    turnOnOff_ = addItem(*submenu_, Loc::loc("Turn Off"),
                         [&model = context.model, id = deviceID, enable = enableOnChoice_] {
                             setDeviceEnabled(model, id, *enable);
                         });
    turnOnOff_->setObjectName(QStringLiteral("turnOnOff"));
    addItem(*submenu_, Loc::loc("Monitor…"), [open = context.openMonitor, id = deviceID] { open(id); })
        ->setObjectName(QStringLiteral("deviceMonitor"));
}

void DeviceMenu::show(const DeviceProfile& device, const DeviceStatus* status)
{
    using namespace MenuItems;
    // Some hosts redraw on every new image, and Qt sends one whenever it is set.
    const DotState dot = StatusDot::state(device.enabled, status);
    if (dot != dot_) {
        dot_ = dot;
        row()->setIcon(StateIcons::menuDot(dot));
    }
    setText(*row(), device.name.str() + ": " + readingText(status));

    setText(*state_, !device.enabled ? Loc::loc("disabled") : status ? status->stateText() : "–");
    showOptionalLine(*path_, status ? status->resolvedPath() : std::nullopt);
    showOptionalLine(*error_, status ? status->lastError() : std::nullopt, "\u26A0\uFE0E ");
    // Compared before device_ is replaced below; the first show always builds the commands. New
    // commands start enabled, so the connected state is applied after this.
    if (!device_ || device.triggers != device_->triggers) {
        showCommands(device);
    }
    const bool connected = status && status->isConnected();
    for (QAction* command : commands_) {
        command->setEnabled(connected);
    }
    setText(*turnOnOff_, Loc::loc(device.enabled ? "Turn Off" : "Turn On"));
    *enableOnChoice_ = !device.enabled;

    // The status-only show passes *device_ itself, which needs no copy.
    if (!device_ || &device != &*device_) {
        device_ = device;
    }
}

void DeviceMenu::show(const DeviceStatus* status)
{
    if (device_) {
        show(*device_, status);
    }
}

void DeviceMenu::showCommands(const DeviceProfile& device)
{
    for (QAction* command : commands_) {
        // Out of the menu at once but deleted later, so a command whose signal is still running
        // stays valid.
        submenu_->removeAction(command);
        command->deleteLater();
    }
    commands_.clear();
    for (const Trigger& trigger : device.triggers) {
        if (trigger.showInMenu) {
            // Each goes right before the separator, so triggers A, B, C keep that order.
            commands_.push_back(MenuItems::insertItem(
                *submenu_, commandsEnd_, commandText(trigger),
                [&model = context_.model, deviceID = device.id, triggerID = trigger.id] {
                    model.engine().trigger(deviceID, triggerID);
                }));
        }
    }
    // Also when none of them is shown.
    commandsEnd_->setVisible(!device.triggers.empty());
}

} // namespace tavro
