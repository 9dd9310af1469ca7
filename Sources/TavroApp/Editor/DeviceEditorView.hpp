#pragma once

#include "TavroApp/Editor/DraftHolder.hpp"
#include "TavroApp/OpenMonitor.hpp"
#include "TavroAppModel/AppModel.hpp"
#include "TavroPlatform/Signal.hpp"

#include <QWidget>

#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace tavro {

class ElidingLabel;
class StatusDotWidget;

// The settings window's detail for one device: a header, four tabs that edit a working
// copy of the stored profile, and a footer whose Apply hands the copy to the model.
// Nothing reaches the configuration before Apply; the copy is never refreshed from the
// stored profile but by Discard.
class DeviceEditorView final : public QWidget {
public:
    DeviceEditorView(AppModel& model, Uuid deviceID, OpenMonitor openMonitor, DeviceProfile initialDraft,
                     int initialTab, std::string initialTestLine, QWidget* parent = nullptr);
    ~DeviceEditorView() override;

    const Uuid& deviceID() const { return deviceID_; }
    const DeviceProfile& draft() const { return draft_.draft(); }

    // The working copy differs from the stored profile, or there is no stored profile.
    bool dirty() const;

    // Discard: the copy becomes the stored profile again (nothing without one).
    void discard();
    // Apply: the model stores the whole copy and hands it to the engine.
    void apply();

private:
    QWidget* buildHeader();
    QWidget* buildFooter();

    void watchStatus();
    void refreshDraft();
    void refreshStatus();
    void refreshButtons();

    AppModel& model_;
    const Uuid deviceID_;
    const OpenMonitor openMonitor_;
    DraftHolder draft_;
    std::shared_ptr<DeviceStatus> status_;

    StatusDotWidget* dot_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLabel* lastReading_ = nullptr;
    QCheckBox* active_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    ElidingLabel* stateText_ = nullptr;
    ElidingLabel* lastError_ = nullptr;
    QPushButton* discard_ = nullptr;
    QPushButton* apply_ = nullptr;

    Connection draftChanged_;
    Connection modelChanged_;
    Connection engineChanged_;
    Connection statusChanged_;
};

} // namespace tavro
