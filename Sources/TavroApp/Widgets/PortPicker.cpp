#include "TavroApp/Widgets/PortPicker.hpp"

#include "TavroApp/Widgets/LocText.hpp"

#include <QSignalBlocker>

#include <algorithm>

namespace tavro {

PortPicker::PortPicker(Choose choose, QWidget* parent) : QComboBox(parent), choose_(std::move(choose))
{
    setObjectName(QStringLiteral("portPicker"));
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(24);
    addItem(QString());
    connect(this, &QComboBox::activated, this, &PortPicker::picked);
    setPorts({}, {});
}

void PortPicker::setPorts(std::vector<SerialPortInfo> ports, std::string path)
{
    ports_ = std::move(ports);
    path_ = std::move(path);
    const QSignalBlocker blocker(this);
    const int rows = int(ports_.size()) + 1;
    while (count() > rows) {
        removeItem(count() - 1);
    }
    while (count() < rows) {
        addItem(QString());
    }
    setItemText(0, locText(ports_.empty() ? "No ports found" : "– select –"));
    for (int row = 1; row < rows; ++row) {
        const auto& port = ports_[std::size_t(row - 1)];
        setItemText(row, QString::fromStdString(port.displayName()));
        setItemData(row, QString::fromStdString(port.path));
    }
    selectPath();
}

void PortPicker::picked(int row)
{
    const std::string path = itemData(row).toString().toStdString();
    const auto port = std::find_if(ports_.begin(), ports_.end(), [&](const auto& port) { return port.path == path; });
    // The first row has no path, and no port has an empty one.
    if (row > 0 && port != ports_.end()) {
        const SerialPortInfo chosen = *port; // the host may show a new list while choosing
        choose_(chosen);
    }
    selectPath();
}

void PortPicker::selectPath()
{
    const QSignalBlocker blocker(this);
    const auto port = std::find_if(ports_.begin(), ports_.end(), [&](const auto& port) { return port.path == path_; });
    setCurrentIndex(port == ports_.end() ? 0 : int(port - ports_.begin()) + 1);
}

} // namespace tavro
