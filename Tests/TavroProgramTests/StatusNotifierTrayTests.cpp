// Qt and gtest first: the X headers (also through ProgramTest.hpp) define macros (None,
// Bool, KeyPress) that clash with them.
#include "Support/PseudoTerminal.hpp"
#include "TavroConfig/ConfigCoding.hpp"
#include "TavroConfig/ConfigStore.hpp"
#include "TavroConfig/FileIO.hpp"
#include "TavroCore/JsonReader.hpp"
#include "TavroProgramTests/BusMonitor.hpp"
#include "TavroProgramTests/SessionBus.hpp"
#include "TavroProgramTests/StatusNotifierHost.hpp"
#include "TavroTypingTests/TextFieldWindow.hpp"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QObject>
#include <QProcess>

#include <gtest/gtest.h>

#include "TavroProgramTests/ProgramTest.hpp"

#include <X11/keysym.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavro {
namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");

// Counts a D-Bus signal.
class SignalCount final : public QObject {
    Q_OBJECT

public:
    SignalCount(const QDBusConnection& bus, const QString& service, const QString& path, const QString& interface,
                const QString& name)
    {
        QDBusConnection(bus).connect(service, path, interface, name, this, SLOT(add()));
    }

    int count = 0;

public Q_SLOTS:
    void add() { ++count; }
};

// One item of an exported menu, as GetLayout gives it, with its submenu's items.
struct MenuItem {
    int id = 0;
    QVariantMap properties;
    std::vector<MenuItem> children;

    QString label() const { return properties.value("label").toString(); }

    const MenuItem* find(const QString& wanted) const
    {
        if (label() == wanted) {
            return this;
        }
        for (const MenuItem& child : children) {
            if (const MenuItem* found = child.find(wanted)) {
                return found;
            }
        }
        return nullptr;
    }
};

void read(const QDBusArgument& argument, MenuItem& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        read(child.variant().value<QDBusArgument>(), item.children.emplace_back());
    }
    argument.endArray();
    argument.endStructure();
}

// The program on a private X server and a private session bus, with a StatusNotifierItem
// tray started by the test before or after it, and a balance on a pseudo-terminal.
class StatusNotifierTrayTest : public ProgramTest {
protected:
    StatusNotifierTrayTest() { withTray = false; }

    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(bus.running()) << bus.error();
        sessionBus = bus.address();
        saveDevices(std::nullopt);
    }

    // A balance that sends its readings on the line, and a device that is off.
    void saveDevices(std::optional<TypingOutput> typing) const
    {
        DeviceProfile balance{.name = "Balance",
                              .source = SourceKind::Serial{.path = line.path()},
                              .parse = {.pattern = "(?<value>[0-9.]+) (?<unit>g)"}};
        balance.output.typing = std::move(typing);
        DeviceProfile idle{.name = "Idle", .enabled = false, .source = SourceKind::Serial{.path = "/dev/null-idle"}};
        ConfigStore(configFile).save(AppConfig{.devices = {balance, idle}});
    }

    // Read as it stands: the store's own load would tidy up the temporary file of a save
    // the program has under way.
    bool savedTypingPaused() const
    {
        const JsonValue saved = readJson(readRegularFile(configFile, ConfigStore::maxFileBytes));
        return decode<AppConfig>(saved).general.typingPaused;
    }

    void startHost()
    {
        host.emplace(desktop->server().display(), bus);
        ASSERT_TRUE(host->running()) << host->error();
    }

    // The program's item once it is registered with the watcher.
    bool findItem()
    {
        const QStringList items =
            bus.property(watcherService, "/StatusNotifierWatcher", watcherService, "RegisteredStatusNotifierItems")
                .toStringList();
        if (items.isEmpty()) {
            return false;
        }
        // A service name, or a service name and the item's path.
        const qsizetype slash = items.first().indexOf('/');
        itemService = slash < 0 ? items.first() : items.first().first(slash);
        itemPath = slash < 0 ? QStringLiteral("/StatusNotifierItem") : items.first().sliced(slash);
        menuPath = itemProperty("Menu").value<QDBusObjectPath>().path();
        return !menuPath.isEmpty();
    }

    QVariant itemProperty(const QString& name) const
    {
        return bus.property(itemService, itemPath, itemInterface, name);
    }

    QDBusMessage callMenu(const QString& method, const QVariantList& arguments) const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(itemService, menuPath, menuInterface, method);
        call.setArguments(arguments);
        return bus.connection().call(call, QDBus::Block, 5000);
    }

    MenuItem layout() const
    {
        const QDBusMessage reply = callMenu("GetLayout", {0, -1, QStringList()});
        MenuItem root;
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 2) {
            read(reply.arguments()[1].value<QDBusArgument>(), root);
        }
        return root;
    }

    // What a panel sends when the user chooses the item.
    void choose(int id) const
    {
        callMenu("Event", {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
    }

    bool menuShows(const QString& label) const
    {
        return runEventsUntil([&] { return layout().find(label) != nullptr; }, 10000);
    }

    test::PseudoTerminal line;
    test::SessionBus bus;
    std::optional<test::StatusNotifierHost> host;
    QString itemService, itemPath, menuPath;
};

// Readings change the menu's items in place: the panel is sent the changed item and the
// tooltip only when they change, the items keep their ids, and the menu follows changes
// after the panel opened it without saying that it closed.
TEST_F(StatusNotifierTrayTest, TheMenuKeepsItsIdsAndOnlyChangesAreSent)
{
    startHost();
    QProcess& program = start();
    ASSERT_TRUE(waitUntilLaunched());
    ASSERT_TRUE(runEventsUntil([&] { return findItem(); }, 10000));
    EXPECT_EQ(itemProperty("Id").toString().toStdString(), "qx Tavro");
    EXPECT_EQ(itemProperty("Title").toString().toStdString(), "qx Tavro");
    ASSERT_TRUE(menuShows("connected"));

    // The ids of the device's row, as it reads, and of items that never change.
    const auto ids = [this](const std::string& balance) {
        const MenuItem menu = layout();
        std::map<std::string, int> found;
        for (const std::string& label : {balance, std::string("Idle: –"), std::string("Pause Typing"),
                                        std::string("Settings…"), std::string("Quit qx Tavro")}) {
            const MenuItem* item = menu.find(QString::fromStdString(label));
            found[label == balance ? "Balance" : label] = item ? item->id : -1;
        }
        return found;
    };
    const std::map<std::string, int> before = ids("Balance: –");
    const auto count = [this](const QString& path, const QString& interface, const char* name) {
        return std::make_unique<SignalCount>(bus.connection(), itemService, path, interface, name);
    };
    const auto layouts = count(menuPath, menuInterface, "LayoutUpdated");
    const auto changes = count(menuPath, menuInterface, "ItemsPropertiesUpdated");
    const auto toolTips = count(itemPath, itemInterface, "NewToolTip");

    for (const char* value : {"1.5", "2.5", "3.5"}) {
        line.write(std::string(value) + " g\r\n");
        ASSERT_TRUE(menuShows(QStringLiteral("Balance: %1 g").arg(value)));
    }
    runEventsFor(500);
    EXPECT_EQ(layouts->count, 0);
    EXPECT_EQ(changes->count, 3); // the device's row, once per reading
    EXPECT_EQ(toolTips->count, 3);

    // The same value again changes nothing that shows.
    line.write("3.5 g\r\n3.5 g\r\n");
    ASSERT_TRUE(runEventsUntil([&] { return logged("Output Balance: 3.5 g") == 3; }, 5000));
    runEventsFor(500);
    EXPECT_EQ(layouts->count, 0);
    EXPECT_EQ(changes->count, 3);
    EXPECT_EQ(toolTips->count, 3);

    // The ids read before the readings still name the same items.
    EXPECT_EQ(ids("Balance: 3.5 g"), before);

    // Opened, and never a word that it closed.
    callMenu("AboutToShow", {0});
    callMenu("Event", {0, QStringLiteral("opened"), QVariant::fromValue(QDBusVariant(0)), 0u});
    line.write("4.5 g\r\n");
    EXPECT_TRUE(menuShows("Balance: 4.5 g"));

    choose(before.at("Pause Typing"));
    EXPECT_TRUE(runEventsUntil([&] { return savedTypingPaused(); }, 5000));
    EXPECT_TRUE(
        runEventsUntil([&] { return layout().find("Pause Typing")->properties.value("toggle-state").toInt() == 1; },
                       5000));

    choose(before.at("Quit qx Tavro"));
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(logLines().back(), "End");
}

// The panel draws the program's menu in its own process, and the open menu has the
// keyboard: a reading typed then would choose the item the user points at (the Enter after
// the value). It is refused instead; once the menu has closed, though the panel does not
// say so, the next reading is typed where the user works.
TEST_F(StatusNotifierTrayTest, AReadingIsNotTypedIntoTheMenuThatThePanelShows)
{
    saveDevices(TypingOutput{}); // the value and Enter
    TextFieldWindow field; // before the panel, which then lies above it
    ASSERT_TRUE(field.showFocused());
    startHost();
    QProcess& program = start();
    ASSERT_TRUE(waitUntilLaunched());
    ASSERT_TRUE(runEventsUntil([&] { return findItem(); }, 10000));
    std::optional<QPoint> icon;
    ASSERT_TRUE(runEventsUntil([&] { return (icon = host->iconCentre()).has_value(); }, 10000));

    test::BusMonitor monitor(bus, QStringLiteral("type='method_call',interface='%1'").arg(menuInterface));
    ASSERT_TRUE(monitor.running()) << monitor.error();
    click(*icon, Button3);
    ASSERT_TRUE(runEventsUntil([&] { return keyboardGrabbed(); }, 10000)) << "the panel's menu did not open";
    // The panel tells the program that it shows the menu. An answer to the test's own call,
    // which the bus passes on after the panel's, says that the program has heard it.
    ASSERT_TRUE(runEventsUntil(
        [&] { return monitor.calls(itemService, "AboutToShowGroup") + monitor.calls(itemService, "AboutToShow") > 0; },
        10000));
    ASSERT_TRUE(layout().find("Pause Typing"));
    // The user goes to "Pause Typing": the rows of the two devices, then past the separator.
    for (int row = 0; row < 3; ++row) {
        press({}, XK_Down);
    }

    line.write("12.5 g\r\n");
    // The panel's menu holds the keyboard, as every open menu does.
    const std::string refused =
        notTyped("Balance", "12.5 g", "A menu or another program holds the keyboard, not typed");
    EXPECT_TRUE(runEventsUntil([&] { return logged(refused) == 1; }, 10000)) << refused;
    EXPECT_TRUE(keyboardGrabbed()) << "the menu closed: an item was chosen";
    EXPECT_EQ(field.text().toStdString(), "");

    press({}, XK_Escape);
    ASSERT_TRUE(runEventsUntil([&] { return !keyboardGrabbed(); }, 10000)) << "the panel's menu did not close";
    line.write("13.5 g\r\n");
    EXPECT_TRUE(field.waitForKey(Qt::Key_Enter, 10000)) << field.text().toStdString();
    EXPECT_EQ(field.text().toStdString(), "13.5");
    EXPECT_TRUE(runEventsUntil([&] { return logged("Output Balance: 13.5 g") == 1; }, 5000));
    EXPECT_FALSE(savedTypingPaused());

    endAndExpectEnd(program, [this] { return logLines(); });
}

// The panel often starts after the program at login. Once it is there the icon shows, and
// closing the settings window no longer ends the program.
TEST_F(StatusNotifierTrayTest, ATrayThatStartsLaterGetsTheIcon)
{
    QProcess& program = start(QProcess::ForwardedOutputChannel);
    ASSERT_TRUE(waitUntilLaunched());
    ASSERT_TRUE(runEventsUntil([&] { return windowShown(display, "qx Tavro – Settings"); }, 15000));

    startHost();
    ASSERT_TRUE(runEventsUntil([&] { return findItem(); }, 10000));
    EXPECT_TRUE(menuShows("Quit qx Tavro"));
    closeWindow(display, "qx Tavro – Settings");
    EXPECT_FALSE(program.waitForFinished(1000));
    endAndExpectEnd(program, [this] { return logLines(); });
}

} // namespace
} // namespace tavro

#include "StatusNotifierTrayTests.moc"
