#include "TavroApp/Editor/ConnectionTab.hpp"

namespace tavro {

ConnectionTab::ConnectionTab(AppModel&, DraftHolder&, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("connectionTab"));
}

} // namespace tavro
