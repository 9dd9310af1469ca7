#pragma once

#include "TavroApp/Widgets/StatusDot.hpp"
#include "TavroApp/Widgets/Symbols.hpp"
#include "TavroAppModel/AppModel.hpp"
#include "TavroAppModel/Navigation.hpp"

#include <QMenu>
#include <QTreeWidget>
#include <QWidget>

#include <optional>
#include <vector>

namespace tavro {

// The settings window's sidebar: a row per device (its state dot and stored name, kept by
// id, so renaming keeps the row) and the four application panes; its selection is the
// navigation's. Below the list, adding and importing devices; a device row's context menu
// duplicates, exports and deletes it.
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

private:
    QTreeWidgetItem* addHeader(std::string_view title);
    void addPaneRow(std::string_view title, Symbol symbol, const Pane& pane);
    // The device rows, in list order: the rows between the two headers.
    std::vector<QTreeWidgetItem*> deviceRows() const;
    void syncDeviceRows();
    void watchStatuses();
    void showDot(QTreeWidgetItem* row, const DeviceProfile& profile);
    void showDot(const Uuid& id);
    void syncSelection();
    void userSelected();
    void showContextMenu(const QPoint& position);

    AppModel& model_;
    Navigation& navigation_;
    QTreeWidget* list_;
    QTreeWidgetItem* appHeader_;
    QMenu* menu_;
    // The device whose context menu is open.
    std::optional<Uuid> menuDevice_;
    std::vector<Connection> statusChanged_;
    Connection modelChanged_;
    Connection engineChanged_;
    Connection navigationChanged_;
};

} // namespace tavro
