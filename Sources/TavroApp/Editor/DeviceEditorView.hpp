#pragma once

#include "TavroApp/Editor/DraftHolder.hpp"
#include "TavroApp/OpenMonitor.hpp"
#include "TavroAppModel/AppModel.hpp"

#include <QWidget>

#include <string>

namespace tavro {

// The settings window's detail for one device: a header, four tabs that edit a working
// copy of the stored profile, and a footer whose Apply hands the copy to the model.
class DeviceEditorView final : public QWidget {
public:
    DeviceEditorView(AppModel& model, Uuid deviceID, OpenMonitor openMonitor, DeviceProfile initialDraft,
                     int initialTab, std::string initialTestLine, QWidget* parent = nullptr);

    const Uuid& deviceID() const { return deviceID_; }

private:
    Uuid deviceID_;
    DraftHolder draft_;
};

} // namespace tavro
