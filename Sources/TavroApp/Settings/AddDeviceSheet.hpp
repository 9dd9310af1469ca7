#pragma once

#include "TavroAppModel/AppModel.hpp"
#include "TavroEngine/AutoDetect.hpp"
#include "TavroPlatform/Signal.hpp"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace tavro {

class ElidingLabel;
class FormSection;
class PortPicker;
class SegmentedControl;

// Fills the add-device sheet in and starts a detection at once; only the site renderer
// makes one.
struct AddDevicePreset {
    std::string path;
    std::optional<PortMatch> match;
    std::string name;
    // Called after each detection of the sheet.
    std::function<void()> finished;
};

// Makes one new device from a template, on a serial port (optionally found by automatic
// detection) or a TCP endpoint, and hands it to done. Stores nothing itself. A window-modal
// dialog, opened with open(); every showing starts afresh.
//
// A detection is never cancelled by the sheet: "Cancel" and "Add" close the sheet while it
// goes on, and what it finds is then kept by nobody (a preset still hears of its end).
class AddDeviceSheet final : public QDialog {
public:
    using Done = std::function<void(DeviceProfile profile)>;

    AddDeviceSheet(AppModel& model, Done done, std::optional<AddDevicePreset> preset, QWidget* parent = nullptr);

    // How the sheet's detections capture; tests hand in their own. Empty: real captures.
    void setCapture(AutoDetect::Capture capture) { capture_ = std::move(capture); }

    // Closing drops the sheet's state: the next showing starts from the initial values.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct State;

    void buildConnection(FormSection* section);
    void buildDeviceType(FormSection* section);
    void buildName(FormSection* section);
    QWidget* buildButtons();

    void detect(std::optional<std::string> path);
    void create();
    void chooseHit(std::size_t index);

    const DeviceTemplate* selectedTemplate() const;
    bool inUse() const;
    bool canAdd() const;
    bool canDetect() const;

    void refresh();
    void refreshConnection();
    void refreshDeviceType();
    void refreshDetection();
    void refreshHits();

    AppModel& model_;
    Done done_;
    const std::optional<AddDevicePreset> preset_;
    AutoDetect::Capture capture_;
    // Shared with the detection this state started, which may outlive the sheet.
    std::shared_ptr<State> state_;

    FormSection* connection_ = nullptr;
    FormSection* deviceType_ = nullptr;
    SegmentedControl* type_ = nullptr;
    QLineEdit* host_ = nullptr;
    QLineEdit* port_ = nullptr;
    PortPicker* portPicker_ = nullptr;
    QLineEdit* path_ = nullptr;
    QLabel* inUseWarning_ = nullptr;
    QComboBox* template_ = nullptr;
    QLabel* notes_ = nullptr;
    QLabel* interface_ = nullptr;
    QWidget* detectionRow_ = nullptr;
    QPushButton* autoDetect_ = nullptr;
    QCheckBox* tryAllBauds_ = nullptr;
    QProgressBar* spinner_ = nullptr;
    ElidingLabel* progress_ = nullptr;
    QLabel* detectNote_ = nullptr;
    QWidget* hitList_ = nullptr;
    QVBoxLayout* hitColumn_ = nullptr;
    std::vector<QPushButton*> hitButtons_;
    QLineEdit* name_ = nullptr;
    QPushButton* add_ = nullptr;

    Connection modelChanged_;
    Connection engineChanged_;
};

} // namespace tavro
