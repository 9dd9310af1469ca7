#include "TavroApp/Editor/RecognitionTab.hpp"

namespace tavro {

RecognitionTab::RecognitionTab(AppModel&, DraftHolder&, std::shared_ptr<DeviceStatus>, std::string, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("recognitionTab"));
}

} // namespace tavro
