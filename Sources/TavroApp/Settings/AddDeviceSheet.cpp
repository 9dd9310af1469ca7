#include "TavroApp/Settings/AddDeviceSheet.hpp"

namespace tavro {

AddDeviceSheet::AddDeviceSheet(AppModel&, Done, std::optional<AddDevicePreset>, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("addDeviceSheet"));
}

} // namespace tavro
