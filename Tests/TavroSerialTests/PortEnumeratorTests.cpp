/*
 * Tests the list of serial ports from plain data up to the live system. The first tests cover
 * sorting, naming and matching of single port records. The PortEnumerator tests then replace both
 * of its sources: ScriptedScan supplies the lists, and FakeMonitorHost supplies a pipe whose bytes
 * play the device events. ManualLoop runs the callbacks when a test asks, so an event has to be
 * sent first and the loop run before its effect can be checked. The last tests cover the parsing
 * and filter rules of the udev scan, and then the real scan and monitor.
 */
#include "TavroSerial/PortEnumerator.hpp"

#include "TavroPlatform/ManualLoop.hpp"
#include "TavroSerial/UdevPortMonitor.hpp"
#include "TavroSerial/UdevPortScan.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <ostream>
#include <regex>

namespace tavro {

// Readable failures: the path and the identity rather than bytes.
void PrintTo(const SerialPortInfo& port, std::ostream* out)
{
    *out << port.path;
    // The IDs appear in decimal, so 0x0403 reads "vendor 1027". An absent field prints nothing,
    // while a vendor ID of 0 still prints.
    if (port.vendorID) {
        *out << " vendor " << *port.vendorID;
    }
    if (port.productID) {
        *out << " product " << *port.productID;
    }
    if (port.serialNumber) {
        *out << " serial " << *port.serialNumber;
    }
}

namespace {

using Ports = std::vector<SerialPortInfo>;

// Keeps the order of the ports, so comparing the result also checks the sorting.
std::vector<std::string> pathsOf(const Ports& ports)
{
    std::vector<std::string> paths;
    for (const auto& port : ports) {
        paths.push_back(port.path);
    }
    return paths;
}

TEST(SerialPortInfo, PortsWithVendorIDComeFirstThenPathsAscend)
{
    struct Case {
        const char* name;
        Ports input;
        std::vector<std::string> expected;
    };
    // Paths compare by bytes, not by number or alphabet: "SLAB" would precede "wch" because
    // capitals sort first, and ttyUSB10 comes before ttyUSB2 because '1' is less than '2'. In the
    // first case only the vendor ID turns the order round.
    const Case cases[] = {
        {"vendor beats path order",
         {{.path = "/dev/cu.wchusbserial1430", .vendorID = 0x1a86}, {.path = "/dev/cu.SLAB_USBtoUART"}},
         {"/dev/cu.wchusbserial1430", "/dev/cu.SLAB_USBtoUART"}},
        {"vendor ID 0 is a vendor ID", {{.path = "/dev/ttyS0"}, {.path = "/dev/ttyUSB9", .vendorID = 0}},
         {"/dev/ttyUSB9", "/dev/ttyS0"}},
        {"product ID alone does not count", {{.path = "/dev/ttyB", .productID = 1}, {.path = "/dev/ttyA"}},
         {"/dev/ttyA", "/dev/ttyB"}},
        {"byte order within each group",
         {{.path = "/dev/ttyUSB10", .vendorID = 1},
          {.path = "/dev/ttyS1"},
          {.path = "/dev/ttyUSB2", .vendorID = 2},
          {.path = "/dev/ttyACM0"},
          {.path = "/dev/ttyUSB1", .vendorID = 3}},
         {"/dev/ttyUSB1", "/dev/ttyUSB10", "/dev/ttyUSB2", "/dev/ttyACM0", "/dev/ttyS1"}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pathsOf(sortedPorts(c.input)), c.expected) << c.name;
    }
}

TEST(SerialPortInfo, DisplayNameJoinsThePresentNamesBeforeThePath)
{
    struct Case {
        std::optional<std::string> product;
        std::optional<std::string> vendor;
        std::string expected;
    };
    // The vendor keeps its parentheses even without a product, and the dash appears only when
    // there is a name before it.
    const Case cases[] = {
        {"USB-Serial Controller", "Prolific Technology Inc.",
         "USB-Serial Controller (Prolific Technology Inc.) \u2013 /dev/ttyUSB0"},
        {std::nullopt, "FTDI", "(FTDI) \u2013 /dev/ttyUSB0"},
        {"FT232R USB UART", std::nullopt, "FT232R USB UART \u2013 /dev/ttyUSB0"},
        {std::nullopt, std::nullopt, "/dev/ttyUSB0"},
        {"", std::nullopt, "/dev/ttyUSB0"}, // present but empty: nothing to show
    };
    for (const auto& c : cases) {
        const SerialPortInfo port{.path = "/dev/ttyUSB0", .vendorName = c.vendor, .productName = c.product};
        EXPECT_EQ(port.displayName(), c.expected);
    }
}

TEST(SerialPortInfo, MatchCarriesTheUsbIdentityOnly)
{
    const SerialPortInfo port{.path = "/dev/ttyUSB0",
                              .vendorID = 0x0403,
                              .productID = 0x6001,
                              .serialNumber = "A50285BI",
                              .vendorName = "FTDI",
                              .productName = "FT232R"};
    EXPECT_EQ(port.match(), (PortMatch{.vendorID = 0x0403, .productID = 0x6001, .serialNumber = Text("A50285BI")}));
    // A port without USB identity gives an empty match, equal to a default one; the resolve cases
    // below expect such a match to find nothing.
    EXPECT_EQ(SerialPortInfo{.path = "/dev/ttyS0"}.match(), PortMatch{});
    EXPECT_EQ(port.id(), "/dev/ttyUSB0");
}

// A scan that hands out prepared lists, one per call, repeating the last.
struct ScriptedScan {
    // Both members are shared pointers so that the function handed to the enumerator and the test
    // work on the same state. A test can replace the lists or read the count after the enumerator
    // was built.
    std::shared_ptr<std::deque<Ports>> lists = std::make_shared<std::deque<Ports>>();
    std::shared_ptr<int> calls = std::make_shared<int>(0);

    PortEnumerator::Scan scan() const
    {
        // The pointers are captured by value, so the function does not depend on the ScriptedScan
        // object staying alive.
        return [lists = lists, calls = calls] {
            ++*calls;
            // The deque must hold at least one list by now, since front() on an empty one is
            // undefined; tests assign lists before the first scan. The copy is taken before
            // pop_front destroys the element.
            Ports next = lists->front();
            if (lists->size() > 1) {
                lists->pop_front();
            }
            return next;
        };
    }
};

// A monitor on a pipe: "+" stands for a port added or removed, "~" for another event.
struct FakeMonitorHost {
    // Both ends are non-blocking. The read loop in drain relies on this: on an empty pipe read
    // returns -1 and the loop ends, where a blocking pipe would hang the test.
    int pipeFds[2] = {-1, -1};
    // Counts the monitors created so far and never goes down, unlike alive, which follows those
    // existing now. Together they tell a reused watch from a replaced one.
    int made = 0;
    int alive = 0;

    FakeMonitorHost() { EXPECT_EQ(::pipe2(pipeFds, O_NONBLOCK), 0); }
    ~FakeMonitorHost()
    {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
    }

    void send(const std::string& events) const
    {
        ASSERT_EQ(::write(pipeFds[1], events.data(), events.size()), static_cast<ssize_t>(events.size()));
    }

    // FIONREAD reports the unread bytes without consuming them, so a test can see whether drain
    // emptied the pipe.
    bool pending() const
    {
        int available = 0;
        return ::ioctl(pipeFds[0], FIONREAD, &available) == 0 && available > 0;
    }

    PortEnumerator::MonitorFactory factory()
    {
        // The function and its monitors refer to this host, so the host must outlive the
        // enumerator. The tests declare the host first, which makes it the last to be destroyed.
        return [this]() -> std::unique_ptr<PortMonitor> {
            ++made;
            return std::make_unique<Monitor>(*this);
        };
    }

    struct Monitor final : PortMonitor {
        explicit Monitor(FakeMonitorHost& host) : host(host) { ++host.alive; }
        ~Monitor() override { --host.alive; }
        int fd() const override { return host.pipeFds[0]; }
        bool drain() override
        {
            char buffer[64];
            bool changed = false;
            // Reads on after a "+" was found, because bytes left behind would keep the descriptor
            // readable. For "+~+" one read takes all three bytes and the result is a single true.
            for (ssize_t n; (n = ::read(host.pipeFds[0], buffer, sizeof buffer)) > 0;) {
                changed = changed || std::string_view(buffer, n).find('+') != std::string_view::npos;
            }
            return changed;
        }
        FakeMonitorHost& host;
    };
};

// The resolve cases depend on these values: usb0 and usb1 share a vendor but differ in product and
// serial number, acm0 is the only port of its vendor and has no serial number, and ttyS0 has no
// USB identity.
const SerialPortInfo usb0{.path = "/dev/ttyUSB0", .vendorID = 0x0403, .productID = 0x6001, .serialNumber = "A1"};
const SerialPortInfo usb1{.path = "/dev/ttyUSB1", .vendorID = 0x0403, .productID = 0x6015, .serialNumber = "B2"};
const SerialPortInfo acm0{.path = "/dev/ttyACM0", .vendorID = 0x2341, .productID = 0x0043};
const SerialPortInfo ttyS0{.path = "/dev/ttyS0"};

TEST(PortEnumerator, RefreshAnnouncesChangesAndEveryEmptyList)
{
    struct Step {
        const char* name;
        Ports scanned;
        std::optional<Ports> announced; // absent: no call
    };
    SerialPortInfo usb0Renamed = usb0;
    usb0Renamed.productName = "FT232R";
    // The steps build on each other, as each scan is judged against the list the step before left
    // behind. Reordering them changes what should be announced.
    const Step steps[] = {
        {"first refresh, empty", {}, Ports{}},
        {"still empty: announced again", {}, Ports{}},
        {"a port arrives", {usb0}, Ports{usb0}},
        {"unchanged non-empty: silent", {usb0}, std::nullopt},
        {"one field differs", {usb0Renamed}, Ports{usb0Renamed}},
        {"announced sorted", {ttyS0, usb1, usb0}, Ports{usb0, usb1, ttyS0}},
        {"same ports in another scan order: silent", {usb0, ttyS0, usb1}, std::nullopt},
        {"all gone", {}, Ports{}},
    };
    ManualLoop loop;
    ScriptedScan scripted;
    FakeMonitorHost host;
    PortEnumerator enumerator(loop, scripted.scan(), host.factory());
    std::vector<Ports> calls;
    enumerator.onChange = [&](const Ports& ports) { calls.push_back(ports); };
    for (const auto& step : steps) {
        // Leaves exactly one list, so this step gets its own ports however often the scan is
        // called.
        scripted.lists->assign({step.scanned});
        calls.clear();
        enumerator.refresh();
        loop.runUntilIdle();
        if (step.announced) {
            // Compares all the calls with a single expected one, so a second announcement of the
            // same list fails too.
            EXPECT_EQ(calls, std::vector<Ports>{*step.announced}) << step.name;
        } else {
            EXPECT_TRUE(calls.empty()) << step.name;
        }
        // The stored list must be right in the silent steps as well. Scanning usb0, ttyS0, usb1
        // sorts to usb0, usb1, ttyS0, which is what was already held, hence no call.
        EXPECT_EQ(enumerator.ports(), sortedPorts(step.scanned)) << step.name;
    }
}

TEST(PortEnumerator, FirstRefreshWithPortsAnnouncesAndNoCallbackStillTakesTheList)
{
    ManualLoop loop;
    ScriptedScan scripted;
    // One list for each refresh: the first is taken with no callback set, the second differs from
    // it and so must be announced.
    scripted.lists->assign({{usb0}, {usb0, usb1}});
    FakeMonitorHost host;
    PortEnumerator enumerator(loop, scripted.scan(), host.factory());
    EXPECT_TRUE(enumerator.ports().empty());
    enumerator.refresh(); // no callback yet
    EXPECT_EQ(enumerator.ports(), Ports{usb0});
    int announcements = 0;
    enumerator.onChange = [&](const Ports&) { ++announcements; };
    enumerator.refresh();
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(enumerator.ports(), (Ports{usb0, usb1}));
}

TEST(PortEnumerator, MonitoringRefreshesOnArrivalAndRemovalUntilStopped)
{
    ManualLoop loop;
    ScriptedScan scripted;
    scripted.lists->assign({{usb0}, {usb0, acm0}, {acm0}});
    FakeMonitorHost host;
    // Held by pointer so that the test can destroy the enumerator while the loop and the host live
    // on.
    auto enumerator = std::make_unique<PortEnumerator>(loop, scripted.scan(), host.factory());
    std::vector<Ports> calls;
    enumerator->onChange = [&](const Ports& ports) { calls.push_back(ports); };

    enumerator->startMonitoring();
    EXPECT_TRUE(enumerator->isMonitoring());
    // The loop has not run yet, so the first scan and its announcement must happen inside
    // startMonitoring itself.
    EXPECT_EQ(calls, std::vector<Ports>{{usb0}});

    host.send("~"); // not an arrival or removal: drained, no rescan
    loop.runUntilIdle();
    EXPECT_FALSE(host.pending());
    EXPECT_EQ(*scripted.calls, 1);

    host.send("+~+"); // several events at once: one rescan
    loop.runUntilIdle();
    EXPECT_EQ(*scripted.calls, 2);
    EXPECT_EQ(calls.back(), (Ports{acm0, usb0}));

    enumerator->startMonitoring(); // again: only a refresh, the same watch
    EXPECT_EQ(host.made, 1);
    EXPECT_EQ(*scripted.calls, 3);
    EXPECT_EQ(calls.back(), Ports{acm0});

    calls.clear();
    enumerator->stopMonitoring();
    EXPECT_FALSE(enumerator->isMonitoring());
    EXPECT_EQ(host.alive, 0);
    // Stopping destroys the monitor but keeps the last known list.
    EXPECT_EQ(enumerator->ports(), Ports{acm0});
    // With no monitor to drain it, this byte stays in the pipe until monitoring starts again.
    host.send("+");
    loop.runUntilIdle();
    EXPECT_EQ(*scripted.calls, 3);
    EXPECT_TRUE(calls.empty());

    enumerator->startMonitoring(); // can start again
    EXPECT_EQ(host.made, 2);
    loop.runUntilIdle(); // the event sent while stopped is seen now
    // Three scans before, one from startMonitoring and one for the "+" left in the pipe make five.
    EXPECT_EQ(*scripted.calls, 5);

    enumerator.reset(); // the destructor stops watching
    EXPECT_EQ(host.alive, 0);
    host.send("+");
    // The pipe is readable again, so a watch left in the loop by the destructor would show up
    // here.
    loop.runUntilIdle();
    EXPECT_EQ(*scripted.calls, 5);
}

TEST(PortEnumerator, WithoutAMonitorStartStillScansOnce)
{
    ManualLoop loop;
    ScriptedScan scripted;
    // This is one list without ports, not an empty deque, which the scripted scan could not serve.
    scripted.lists->assign({{}});
    // A null monitor stands for a machine where changes can't be watched. The start must still
    // scan, and the empty list must be announced.
    PortEnumerator enumerator(loop, scripted.scan(), [] { return std::unique_ptr<PortMonitor>(); });
    int announcements = 0;
    enumerator.onChange = [&](const Ports& ports) {
        EXPECT_TRUE(ports.empty());
        ++announcements;
    };
    enumerator.startMonitoring();
    EXPECT_FALSE(enumerator.isMonitoring());
    EXPECT_EQ(announcements, 1);
    enumerator.stopMonitoring(); // harmless when not monitoring
    EXPECT_EQ(announcements, 1);
}

TEST(PortEnumerator, ResolveKeepsAListedPathElseFindsTheOneMatchingPort)
{
    const Ports ports{usb0, usb1, acm0, ttyS0};
    struct Case {
        const char* name;
        std::string path;
        std::optional<PortMatch> match;
        Ports list;
        std::optional<std::string> expected;
    };
    // A listed path wins outright. Otherwise exactly one port has to agree with each criterion
    // given: vendor 0x0403 fits usb0 and usb1 and so finds nothing, and adding product 0x6015
    // leaves only usb1. An empty or absent match picks no port, even when the list has just one.
    const Case cases[] = {
        {"listed path wins over a match for another port", "/dev/ttyS0", PortMatch{.vendorID = 0x2341}, ports,
         "/dev/ttyS0"},
        {"listed path without match", "/dev/ttyUSB1", std::nullopt, ports, "/dev/ttyUSB1"},
        {"single port of that vendor", "/dev/ttyUSB7", PortMatch{.vendorID = 0x2341}, ports, "/dev/ttyACM0"},
        {"two ports of that vendor", "/dev/ttyUSB7", PortMatch{.vendorID = 0x0403}, ports, std::nullopt},
        {"vendor and product narrow it", "/dev/ttyUSB7", PortMatch{.vendorID = 0x0403, .productID = 0x6015},
         ports, "/dev/ttyUSB1"},
        {"serial number alone", "/dev/gone", PortMatch{.serialNumber = Text("A1")}, ports, "/dev/ttyUSB0"},
        {"serial number compares canonically", "/dev/gone", PortMatch{.serialNumber = Text("caf\u00e9")},
         Ports{{.path = "/dev/ttyUSB3", .vendorID = 1, .serialNumber = "cafe\u0301"}}, "/dev/ttyUSB3"},
        {"a criterion the port lacks excludes it", "/dev/gone",
         PortMatch{.vendorID = 0x2341, .serialNumber = Text("X")}, ports, std::nullopt},
        {"a port without vendor ID is no candidate", "/dev/gone", PortMatch{.vendorID = 0}, Ports{ttyS0},
         std::nullopt},
        {"no port agrees", "/dev/gone", PortMatch{.vendorID = 0x1a86}, ports, std::nullopt},
        {"empty match, one port", "/dev/gone", PortMatch{}, Ports{usb0}, std::nullopt},
        {"absent match, one port", "/dev/gone", std::nullopt, Ports{usb0}, std::nullopt},
        {"empty list", "/dev/ttyUSB0", PortMatch{.vendorID = 0x0403}, Ports{}, std::nullopt},
        {"path compares exactly", "/dev/ttyusb0", std::nullopt, ports, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PortEnumerator::resolve(c.path, c.match, c.list), c.expected) << c.name;
    }
}

TEST(UdevPortScan, UsbIDsAreHexadecimal)
{
    // The whole text must be hex digits, so signs, blanks and a 0x prefix are refused. "0000" is a
    // valid ID of 0, distinct from no value. The last text has 18 digits, or 72 bits, too many for
    // the 64-bit result.
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"0403", 0x0403}, {"6001", 0x6001}, {"1a86", 0x1a86}, {"FFFF", 0xffff}, {"0000", 0},
        {"", std::nullopt}, {"-403", std::nullopt}, {"+403", std::nullopt}, {"0x403", std::nullopt},
        {" 403", std::nullopt}, {"403 ", std::nullopt}, {"g0", std::nullopt},
        {"ffffffffffffffffff", std::nullopt}, // out of range, not wrapped
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(parseUsbHexID(text), expected) << '"' << text << '"';
    }
}

TEST(UdevPortScan, TtysWithoutUsbAreRealPortsOnly)
{
    struct Case {
        const char* sysname;
        bool hasParent;
        std::optional<std::string_view> type;
        bool expected;
    };
    // Type "0" rules a port out even though it has a parent device. Neither a parent nor a type is
    // required: rfcomm0 and tty0 differ in nothing but the name, yet only rfcomm0 counts.
    const Case cases[] = {
        {"ttyS0", true, "4", true},       // a 16550A UART
        {"ttyS1", true, "0", false},      // 8250 placeholder without hardware
        {"ttyAMA0", true, "3", true},     // another serial-core driver
        {"ttyGS0", true, std::nullopt, true}, // has a device, not serial-core
        {"tty0", false, std::nullopt, false},
        {"console", false, std::nullopt, false},
        {"ptmx", false, std::nullopt, false},
        {"rfcomm0", false, std::nullopt, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isNonUsbSerialPort(c.sysname, c.hasParent, c.type), c.expected) << c.sysname;
    }
}

// The real scan and monitor, on whatever this machine has; a container may have no port.
TEST(UdevPortScan, RealScanGivesExistingSortedPorts)
{
    const Ports ports = PortEnumerator::scan();
    // regex_match needs the whole path to fit, so this catches /dev/tty and /dev/tty1 but not
    // /dev/ttyS0.
    const std::regex virtualTerminal("/dev/(tty[0-9]*|console|ptmx)");
    for (const auto& port : ports) {
        SCOPED_TRACE(port.path);
        struct stat status {};
        EXPECT_EQ(::stat(port.path.c_str(), &status), 0) << "errno " << errno;
        EXPECT_TRUE(port.path.starts_with("/dev/"));
        EXPECT_FALSE(std::regex_match(port.path, virtualTerminal));
        // USB vendor and product IDs are 16 bits wide. A port outside USB may have neither.
        for (const auto& id : {port.vendorID, port.productID}) {
            if (id) {
                EXPECT_GE(*id, 0);
                EXPECT_LE(*id, 0xffff);
            }
        }
        // A missing text must be absent rather than present and empty.
        for (const auto& text : {port.serialNumber, port.vendorName, port.productName}) {
            EXPECT_TRUE(!text || !text->empty());
        }
    }
    // Sorting again must change nothing, which shows that the scan already returns its ports in
    // order.
    EXPECT_EQ(ports, sortedPorts(ports));

    ManualLoop loop;
    PortEnumerator enumerator(loop);
    int announcements = 0;
    enumerator.onChange = [&](const Ports& announced) {
        // Compares with the scan made above, so the test assumes that no port comes or goes in
        // between.
        EXPECT_EQ(announced, ports);
        ++announcements;
    };
    enumerator.startMonitoring();
    loop.runUntilIdle(); // the monitor's drain must not block
    // Holds on a machine without ports too, because a first refresh that finds none still
    // announces the empty list.
    EXPECT_EQ(announcements, 1);
    // Whether udev can be watched depends on the machine, so the enumerator is expected to be
    // monitoring only if a monitor can be made here as well.
    if (auto monitor = makeUdevPortMonitor()) {
        EXPECT_TRUE(enumerator.isMonitoring());
        EXPECT_GE(monitor->fd(), 0);
        monitor->drain(); // returns at once with nothing pending, whatever it reports
    }
}

} // namespace
} // namespace tavro
