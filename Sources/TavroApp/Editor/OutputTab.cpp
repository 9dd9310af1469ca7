#include "TavroApp/Editor/OutputTab.hpp"

namespace tavro {

OutputTab::OutputTab(DraftHolder&, std::shared_ptr<DeviceStatus>, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("outputTab"));
}

} // namespace tavro
