#pragma once

#include "TavroApp/OpenMonitor.hpp"
#include "TavroAppModel/AppModel.hpp"
#include "TavroAppModel/Navigation.hpp"

#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QWidget>

namespace tavro {

class AddDeviceSheet;
class DeviceEditorView;
class SettingsSidebar;

// The settings window's content: the sidebar of devices and application panes and the
// detail of the selected one, and the add-device sheet while the navigation asks for it.
// It keeps nothing of its own: the selection and the sheet live in the navigation, the
// rest in the model.
class SettingsView final : public QWidget {
public:
    SettingsView(AppModel& model, Navigation& navigation, OpenMonitor openMonitor, QWidget* parent = nullptr);

private:
    void showDetail();
    void dropEditor();
    void syncSheet();

    AppModel& model_;
    Navigation& navigation_;
    OpenMonitor openMonitor_;
    SettingsSidebar* sidebar_;
    QStackedWidget* detail_;
    QWidget* permissions_;
    QWidget* welcome_;
    QWidget* general_;
    QWidget* about_;
    QLabel* notFound_;
    // Made for the selected device and kept while it stays selected and configured.
    QPointer<DeviceEditorView> editor_;
    QPointer<AddDeviceSheet> sheet_;
    Connection modelChanged_;
    Connection navigationChanged_;
};

} // namespace tavro
