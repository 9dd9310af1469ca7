#pragma once

#include "TavroPlatform/Signal.hpp"
#include "TavroPlatform/Uuid.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace tavro {

// One item of the settings window's sidebar: an application pane or a device.
struct Pane {
    struct Welcome {
        friend bool operator==(const Welcome&, const Welcome&) = default;
    };
    struct Device {
        Uuid id;
        friend bool operator==(const Device&, const Device&) = default;
    };
    struct Permissions {
        friend bool operator==(const Permissions&, const Permissions&) = default;
    };
    struct General {
        friend bool operator==(const General&, const General&) = default;
    };
    struct About {
        friend bool operator==(const About&, const About&) = default;
    };

    static Pane welcome() { return Pane{Welcome{}}; }
    static Pane device(Uuid id) { return Pane{Device{id}}; }
    static Pane permissions() { return Pane{Permissions{}}; }
    static Pane general() { return Pane{General{}}; }
    static Pane about() { return Pane{About{}}; }

    // The device's id when this is a device.
    std::optional<Uuid> deviceID() const
    {
        const auto* device = std::get_if<Device>(&value);
        return device ? std::optional(device->id) : std::nullopt;
    }

    std::variant<Welcome, Device, Permissions, General, About> value;

    friend bool operator==(const Pane&, const Pane&) = default;
};

// The observable fields of Navigation; a notification names the one that changed.
enum class NavigationField { selection, monitorDevice, showAddDevice, initialEditorTab, initialTestLine };

// What the windows show, shared by the settings window, the monitor window and whoever
// opens them. Every setter notifies only when the value differs. Main thread only.
class Navigation {
public:
    Signal<NavigationField> changed;

    // The sidebar's selection; none selects nothing (the window then shows Permissions).
    const std::optional<Pane>& selection() const { return selection_; }
    // The monitor window's device; none leaves the choice to the window.
    const std::optional<Uuid>& monitorDevice() const { return monitorDevice_; }
    // The add-device sheet is shown.
    bool showAddDevice() const { return showAddDevice_; }
    // The tab a device editor opens with, 0 being the first.
    std::int64_t initialEditorTab() const { return initialEditorTab_; }
    // Put into the recognition tab's test line when an editor opens.
    const std::string& initialTestLine() const { return initialTestLine_; }

    void setSelection(std::optional<Pane> pane);
    void setMonitorDevice(std::optional<Uuid> id);
    void setShowAddDevice(bool show);
    void setInitialEditorTab(std::int64_t tab);
    void setInitialTestLine(std::string line);

private:
    std::optional<Pane> selection_ = Pane::permissions();
    std::optional<Uuid> monitorDevice_;
    bool showAddDevice_ = false;
    std::int64_t initialEditorTab_ = 0;
    std::string initialTestLine_;
};

} // namespace tavro
