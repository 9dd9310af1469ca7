#pragma once

#include "TavroApp/Editor/DraftHolder.hpp"
#include "TavroAppModel/AppModel.hpp"
#include "TavroEngine/DeviceStatus.hpp"

#include <QWidget>

#include <memory>
#include <string>

namespace tavro {

// The editor's second tab: how the byte stream is cut into frames and a frame is read as
// a reading, with a live test of the rules.
class RecognitionTab final : public QWidget {
public:
    RecognitionTab(AppModel& model, DraftHolder& draft, std::shared_ptr<DeviceStatus> status,
                   std::string initialTestLine, QWidget* parent = nullptr);
};

} // namespace tavro
