/*
 * Supplies the data that render() puts together: port descriptions, one simulator for each, and
 * profiles made from templates and then adjusted. The three lists are tied together by index
 * alone, so an entry moved in one has to move in the others. Nothing here opens a port or starts a
 * simulator; each function builds its result anew.
 */
#include "TavroApp/Site/SiteScene.hpp"

#include "TavroApp/Site/RenderError.hpp"
#include "TavroSimKit/SimModels.hpp"

#include <algorithm>
#include <array>

namespace tavro::SiteScene {

namespace {

struct Instrument {
    const char* model;
    double weight;
    const char* unit;
    int decimals;
};

// One row for each entry of ports(). The first three have to speak the protocol of the template
// that devices() puts on the same port; the fourth repeats the first model for the port without a
// device.
constexpr std::array instruments{
    Instrument{"mtsics", 8.0912, "g", 4},
    Instrument{"sartorius16", 248.37, "g", 2},
    Instrument{"mitutoyo", 25.418, "mm", 3},
    Instrument{"mtsics", 12.3456, "g", 4},
};

// The order in which D1 offers its commands; any other command comes after them.
constexpr std::array firstCommands{"SI\\r\\n", "T\\r\\n", "S\\r\\n", "Z\\r\\n"};

// The position in firstCommands is the sort key: "T\\r\\n" gives 1, and a command not listed gives
// 4, the distance to the end. The search compares the characters, since one side is a std::string.
std::size_t commandRank(const Trigger& trigger)
{
    const auto found = std::ranges::find(firstCommands, trigger.command.str());
    return static_cast<std::size_t>(found - firstCommands.begin());
}

// Takes the first template with this id and ties the profile to the port by its path and its
// stored match.
DeviceProfile make(const std::vector<DeviceTemplate>& templates, const std::string& id, const std::string& name,
                   const SerialPortInfo& port)
{
    const auto found = std::ranges::find(templates, Text(id), &DeviceTemplate::id);
    if (found == templates.end()) {
        throw RenderError::missingTemplate(id);
    }
    return found->makeProfile(Text(name), SourceKind::Serial{.path = port.path, .match = port.storedMatch()});
}

void prepareBalance(DeviceProfile& balance)
{
    balance.output.typing = TypingOutput{.template_ = "{value}{enter}",
                                         .decimalSeparator = DecimalOut::comma,
                                         .method = TypingMethod::unicodeEvents,
                                         .perChunkDelayMs = 2};
    // Stable, so that the commands sharing rank 4 keep the order the template gave them.
    std::ranges::stable_sort(balance.triggers, {}, commandRank);
    // Two modifier bits in one value, 0x1000 for control and 0x0800 for option. The display text
    // below is not derived from it or from keyCode, so the three have to be changed together.
    constexpr std::uint32_t controlOption = 0x1800;
    for (auto& trigger : balance.triggers) {
        if (trigger.command == Text("SI\\r\\n")) {
            trigger.hotKey = HotKeySpec{.keyCode = 13, .carbonModifiers = controlOption, .display = "⌃⌥W"};
        } else if (trigger.command == Text("T\\r\\n")) {
            trigger.hotKey = HotKeySpec{.keyCode = 17, .carbonModifiers = controlOption, .display = "⌃⌥T"};
        }
    }
}

} // namespace

std::vector<SerialPortInfo> ports()
{
    return {
        SerialPortInfo{.path = "/dev/cu.usbserial-A10K3F2B", .vendorID = 1027, .productID = 24577,
                       .serialNumber = "A10K3F2B", .vendorName = "FTDI", .productName = "FT232R USB UART"},
        SerialPortInfo{.path = "/dev/cu.usbserial-1420", .vendorID = 1659, .productID = 9123,
                       .vendorName = "Prolific Technology Inc.", .productName = "USB-Serial Controller"},
        SerialPortInfo{.path = "/dev/cu.SLAB_USBtoUART", .vendorID = 4292, .productID = 60000,
                       .serialNumber = "0001", .vendorName = "Silicon Labs",
                       .productName = "CP2102N USB to UART Bridge Controller"},
        SerialPortInfo{.path = "/dev/cu.wchusbserial1430", .vendorID = 6790, .productID = 29987,
                       .vendorName = "WCH", .productName = "USB Serial"},
    };
}

std::vector<std::shared_ptr<PTYSimulator>> simulators()
{
    std::vector<std::shared_ptr<PTYSimulator>> result;
    for (const auto& instrument : instruments) {
        // Each simulator has a state of its own: render() changes the first balance's weight, and
        // the spare one of the same model must not follow.
        auto weight = std::make_shared<WeightState>(instrument.weight, 0, 0, 1000000);
        result.push_back(PTYSimulator::create(
            *SimModels::named(instrument.model), std::move(weight),
            SimOptions{.mode = SimMode::respond, .intervalMs = 1000, .unit = instrument.unit,
                       .decimals = instrument.decimals, .errorRate = 0}));
    }
    return result;
}

// Needs at least three ports. render() addresses the result by position, so the balance has to
// stay first, followed by the precision balance and the caliper.
std::vector<DeviceProfile> devices(const std::vector<DeviceTemplate>& templates,
                                   const std::vector<SerialPortInfo>& ports)
{
    DeviceProfile balance = make(templates, "mettler-mtsics", "Analysenwaage Labor 2", ports[0]);
    prepareBalance(balance);
    DeviceProfile precision = make(templates, "sartorius-sbi16", "Präzisionswaage Wareneingang", ports[1]);
    DeviceProfile caliper = make(templates, "mitutoyo-digimatic", "Messschieber QS", ports[2]);
    return {std::move(balance), std::move(precision), std::move(caliper)};
}

} // namespace tavro::SiteScene
