#pragma once

#include "TavroAppModel/AppModel.hpp"
#include "TavroAppModel/Navigation.hpp"
#include "TavroEngine/DeviceStatus.hpp"
#include "TavroPlatform/Signal.hpp"
#include "TavroPlatform/Uuid.hpp"

#include <QWidget>

#include <memory>
#include <optional>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace tavro {

class ElidingLabel;
class MonitorListModel;

// The monitor window's content: the traffic of one device, with its toolbar (device,
// state, hex, pause, clear, copy) over the list of entries and a row for sending a command
// and processing a test line. The device is the navigation's monitor device, else the
// first configured one. Besides the hex switch and the two fields, which last as long as
// the view, everything shown is read from the model, the navigation and the device's
// status, and follows them.
class MonitorView final : public QWidget {
public:
    MonitorView(AppModel& model, Navigation& navigation, QWidget* parent = nullptr);

private:
    // The device shown: the navigation's monitor device (also when no device has that id
    // any more), else the first configured device, else none.
    std::optional<Uuid> deviceID() const;

    // Sends the command field's text to the device; nothing when either is missing.
    void send();
    // Processes the test field's text as a frame of the device; nothing when either is
    // missing.
    void test();
    // Puts the whole monitor of the device on the clipboard, one line per entry.
    void copy();

    // Each makes its controls, connects them and returns them laid out; the toolbar first.
    QBoxLayout* makeToolbar();
    QListView* makeList();
    QBoxLayout* makeCommandRow();

    void refresh();
    void refreshPicker();
    // Follows the status of the shown device, which the engine's table may have replaced.
    void watchStatus();
    void refreshStatus();
    void refreshButtons();
    void copySelectedRows();

    AppModel& model_;
    Navigation& navigation_;
    std::shared_ptr<DeviceStatus> status_;

    QComboBox* devicePicker_;
    ElidingLabel* stateLabel_;
    QCheckBox* hexBox_;
    QCheckBox* pauseBox_;
    QPushButton* clearButton_;
    QPushButton* copyButton_;
    QListView* list_;
    MonitorListModel* rows_;
    QLineEdit* commandField_;
    QPushButton* sendButton_;
    QLineEdit* testField_;
    QPushButton* testButton_;

    Connection modelChanged_;
    Connection navigationChanged_;
    Connection engineChanged_;
    Connection statusChanged_;
};

} // namespace tavro
