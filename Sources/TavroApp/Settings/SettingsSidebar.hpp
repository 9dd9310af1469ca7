#pragma once

#include "TavroApp/Widgets/StatusDot.hpp"
#include "TavroApp/Widgets/Symbols.hpp"
#include "TavroAppModel/AppModel.hpp"
#include "TavroAppModel/Navigation.hpp"

#include <QMenu>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tavro {

// The settings window's sidebar: a row per device (its state dot and stored name, kept by
// id, so renaming keeps the row) and the four application panes; its selection is the
// navigation's. Below the list, adding and importing devices; a device row's context menu
// duplicates, exports and deletes it, and leaves the selection as it is.
//
// A status change redraws the one dot it concerns, however many devices there are.
class SettingsSidebar final : public QWidget {
public:
    // Roles of a row's data: the pane as a text ("welcome", "device:<id>", ...) and, for a
    // device, its DotState as an int.
    static constexpr int paneRole = Qt::UserRole;
    static constexpr int dotRole = Qt::UserRole + 1;

    SettingsSidebar(AppModel& model, Navigation& navigation, QWidget* parent = nullptr);

    // A row's pane as its paneRole text.
    static QString paneKey(const Pane& pane);

    QTreeWidget* list() const { return list_; }
    // The row of the pane, or null.
    QTreeWidgetItem* row(const Pane& pane) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A device's row, in configuration order.
    struct DeviceRow {
        Uuid id;
        bool enabled = false;
        QTreeWidgetItem* item = nullptr;
    };
    // The status a device's rows show; a hand-edited file may give two profiles one id.
    struct StatusWatch {
        std::shared_ptr<DeviceStatus> status;
        Connection changed;
        std::vector<std::size_t> rows;
    };

    QTreeWidgetItem* addHeader(std::string_view title);
    void addPaneRow(std::string_view title, Symbol symbol, const Pane& pane);
    void syncDeviceRows();
    void replaceDeviceRows();
    void watchStatuses();
    void watchStatus(const Uuid& id, StatusWatch& watch);
    void showDots(const Uuid& id);
    void showDot(const DeviceRow& row, const DeviceStatus* status);
    void syncSelection();
    void userSelected();
    void showContextMenu(const QPoint& position);

    AppModel& model_;
    Navigation& navigation_;
    QTreeWidget* list_;
    QTreeWidgetItem* appHeader_;
    std::vector<QTreeWidgetItem*> paneRows_;
    QMenu* menu_;
    std::vector<DeviceRow> deviceRows_;
    std::map<Uuid, StatusWatch> watches_;
    // The engine replaces its status table entry by entry; the statuses are looked up
    // again once, after the last of a run.
    QTimer rewatch_;
    // The device whose context menu is open.
    std::optional<Uuid> menuDevice_;
    Connection modelChanged_;
    Connection engineChanged_;
    Connection navigationChanged_;
};

} // namespace tavro
