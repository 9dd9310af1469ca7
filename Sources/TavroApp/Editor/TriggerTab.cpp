#include "TavroApp/Editor/TriggerTab.hpp"

namespace tavro {

TriggerTab::TriggerTab(DraftHolder&, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("triggerTab"));
}

} // namespace tavro
