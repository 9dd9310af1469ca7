#pragma once

#include "TavroApp/Editor/DraftHolder.hpp"

#include <QWidget>

namespace tavro {

// The editor's fourth tab: the device's commands with their shortcuts and intervals.
class TriggerTab final : public QWidget {
public:
    explicit TriggerTab(DraftHolder& draft, QWidget* parent = nullptr);
};

} // namespace tavro
