#pragma once

#include "TavroCore/DeviceProfile.hpp"
#include "TavroEngine/DeviceStatus.hpp"

#include <QColor>
#include <QPainter>
#include <QWidget>

namespace tavro {

// A device's state as the colour of a small dot, the same in the tray menu, the settings
// sidebar (their icons are in StateIcons) and the device editor. The first that applies,
// in this order.
enum class DotState {
    disabled,           // the device is switched off
    unknown,            // the engine has no status for it
    connectedWithError, // connected, but the last reading had an error
    connected,
    failed,
    idle, // connecting or disconnected
};

namespace StatusDot {

DotState state(bool enabled, const DeviceStatus* status);
QColor color(DotState state);
// Paints the 8 point dot in the middle of the 10 x 10 point square at the painter's origin.
void paint(QPainter& painter, DotState state);

} // namespace StatusDot

// The dot as a widget of 10 x 10 points.
class StatusDotWidget final : public QWidget {
public:
    explicit StatusDotWidget(QWidget* parent = nullptr);

    DotState state() const { return state_; }
    void setState(DotState state);

    QSize sizeHint() const override { return {10, 10}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DotState state_ = DotState::unknown;
};

} // namespace tavro
