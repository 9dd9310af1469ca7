#include "TavroApp/Monitor/MonitorView.hpp"

namespace tavro {

MonitorView::MonitorView(AppModel&, Navigation&, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("monitorView"));
}

} // namespace tavro
