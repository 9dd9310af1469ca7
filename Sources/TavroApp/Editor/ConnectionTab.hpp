#pragma once

#include "TavroApp/Editor/DraftHolder.hpp"
#include "TavroAppModel/AppModel.hpp"

#include <QWidget>

namespace tavro {

// The editor's first tab: where the device's bytes come from, the serial line settings and
// the commands sent after connecting.
class ConnectionTab final : public QWidget {
public:
    ConnectionTab(AppModel& model, DraftHolder& draft, QWidget* parent = nullptr);
};

} // namespace tavro
