#include "TavroApp/Widgets/StatusDot.hpp"

#include <QPainter>

#include <variant>

namespace tavro {

namespace StatusDot {

DotState state(bool enabled, const DeviceStatus* status)
{
    if (!enabled) {
        return DotState::disabled;
    }
    if (!status) {
        return DotState::unknown;
    }
    if (status->isConnected()) {
        return status->lastError() ? DotState::connectedWithError : DotState::connected;
    }
    if (std::holds_alternative<SourceState::Failed>(status->state().value)) {
        return DotState::failed;
    }
    return DotState::idle;
}

QColor color(DotState state)
{
    switch (state) {
    case DotState::disabled: return QColor(142, 142, 147, 102); // grey at 40 %
    case DotState::connectedWithError: return QColor(255, 149, 0);
    case DotState::connected: return QColor(52, 199, 89);
    case DotState::failed: return QColor(255, 59, 48);
    case DotState::unknown:
    case DotState::idle: break;
    }
    return QColor(142, 142, 147);
}

void paint(QPainter& painter, DotState state)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(state));
    painter.drawEllipse(QRectF(1, 1, 8, 8));
}

} // namespace StatusDot

StatusDotWidget::StatusDotWidget(QWidget* parent) : QWidget(parent)
{
    setFixedSize(10, 10);
}

void StatusDotWidget::setState(DotState state)
{
    if (state_ != state) {
        state_ = state;
        update();
    }
}

void StatusDotWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    StatusDot::paint(painter, state_);
}

} // namespace tavro
