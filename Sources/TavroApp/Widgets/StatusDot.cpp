#include "TavroApp/Widgets/StatusDot.hpp"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <variant>

namespace tavro {

namespace {

// The 8 point dot inside a 10 point square.
void paintDot(QPainter& painter, DotState state)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(StatusDot::color(state));
    painter.drawEllipse(QRectF(1, 1, 8, 8));
}

} // namespace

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

QPixmap pixmap(DotState state, qreal devicePixelRatio)
{
    QPixmap image(QSize(10, 10) * devicePixelRatio);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintDot(painter, state);
    return image;
}

QIcon icon(DotState state)
{
    const QColor disc = QGuiApplication::palette().color(QPalette::HighlightedText);
    QIcon result;
    for (const qreal ratio : {1.0, 2.0}) {
        for (const auto mode : {QIcon::Normal, QIcon::Selected}) {
            QPixmap canvas(QSize(16, 16) * ratio);
            canvas.setDevicePixelRatio(ratio);
            canvas.fill(Qt::transparent);
            QPainter painter(&canvas);
            painter.setRenderHint(QPainter::Antialiasing);
            if (mode == QIcon::Selected) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(disc);
                painter.drawEllipse(QRectF(3, 3, 10, 10));
            }
            painter.translate(3, 3);
            paintDot(painter, state);
            painter.end();
            result.addPixmap(canvas, mode);
        }
    }
    return result;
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
    paintDot(painter, state_);
}

} // namespace tavro
