#include "TavroApp/Settings/SettingsView.hpp"

namespace tavro {

SettingsView::SettingsView(AppModel&, Navigation&, OpenMonitor, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsView"));
}

} // namespace tavro
