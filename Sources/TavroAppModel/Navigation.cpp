#include "TavroAppModel/Navigation.hpp"

#include <utility>

namespace tavro {

void Navigation::setSelection(std::optional<Pane> pane)
{
    storeNotifying(selection_, std::move(pane), changed, NavigationField::selection);
}

void Navigation::setMonitorDevice(std::optional<Uuid> id)
{
    storeNotifying(monitorDevice_, id, changed, NavigationField::monitorDevice);
}

void Navigation::setShowAddDevice(bool show)
{
    storeNotifying(showAddDevice_, show, changed, NavigationField::showAddDevice);
}

void Navigation::setInitialEditorTab(std::int64_t tab)
{
    storeNotifying(initialEditorTab_, tab, changed, NavigationField::initialEditorTab);
}

void Navigation::setInitialTestLine(std::string line)
{
    storeNotifying(initialTestLine_, std::move(line), changed, NavigationField::initialTestLine);
}

} // namespace tavro
