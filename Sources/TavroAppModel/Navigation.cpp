#include "TavroAppModel/Navigation.hpp"

#include <utility>

namespace tavro {

template <class T>
void Navigation::store(T& field, T value, NavigationField which)
{
    if (field == value) {
        return;
    }
    field = std::move(value);
    changed.notify(which);
}

void Navigation::setSelection(std::optional<Pane> pane)
{
    store(selection_, std::move(pane), NavigationField::selection);
}

void Navigation::setMonitorDevice(std::optional<Uuid> id)
{
    store(monitorDevice_, id, NavigationField::monitorDevice);
}

void Navigation::setShowAddDevice(bool show)
{
    store(showAddDevice_, show, NavigationField::showAddDevice);
}

void Navigation::setInitialEditorTab(std::int64_t tab)
{
    store(initialEditorTab_, tab, NavigationField::initialEditorTab);
}

void Navigation::setInitialTestLine(std::string line)
{
    store(initialTestLine_, std::move(line), NavigationField::initialTestLine);
}

} // namespace tavro
