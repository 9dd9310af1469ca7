#pragma once

#include "TavroSerial/SerialPortInfo.hpp"

#include <QComboBox>

#include <functional>
#include <string>
#include <vector>

namespace tavro {

// The pop-up of the serial ports the engine knows, by their display names, showing which
// one is the device's port. A first row ("– select –", or "No ports found" when there are
// none) stands for no port. Picking a port row hands that port to the host, which decides
// what it writes; the picker writes nothing and, whatever the host does, goes on showing
// the host's path. Its label ("Port") is the host's form row.
class PortPicker final : public QComboBox {
public:
    using Choose = std::function<void(const SerialPortInfo& port)>;

    explicit PortPicker(Choose choose, QWidget* parent = nullptr);

    // Shows the ports in the order given, with the row of the first port on path selected,
    // or the first row when none is on it. Rows are kept by position and only added or
    // removed when the number of ports changes.
    void setPorts(std::vector<SerialPortInfo> ports, std::string path);

private:
    void picked(int row);
    void selectPath();

    Choose choose_;
    std::vector<SerialPortInfo> ports_;
    std::string path_;
};

} // namespace tavro
