/*
 * Drives a StatusItemController over a model from the test rig and reads back what a tray would
 * show: the menu as text lines, the title, the symbol and the tooltip. Device states and readings
 * are set by hand on the engine's status objects, and outputs are reported by calling the engine's
 * hook, so no hardware takes part. The menu is then brought up to date either by emitting its show
 * signal or by letting the event loop run. Choices made in the menu are checked in the model, in
 * the stored configuration and in the lists that the window callbacks fill.
 */
#include "AppTestRig.hpp"

#include "TavroApp/Tray/StatusItemController.hpp"
#include "TavroApp/Widgets/StatusDot.hpp"
#include "TavroPlatform/UserLocale.hpp"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

namespace tavro {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// The display string is part of the item's text, as in "Print  (⌃⌥P)". It is no Qt shortcut, which
// describe() would put in braces.
const HotKeySpec controlOptionP{.keyCode = 35, .carbonModifiers = 0x1800, .display = "⌃⌥P"};

// On a port that is not there.
DeviceProfile device(std::string name, std::vector<Trigger> triggers = {})
{
    // The random part of the path gives each device a port name of its own, so two devices in one
    // test do not share a path.
    return DeviceProfile{.name = std::move(name),
                         .source = SourceKind::Serial{.path = "/dev/null-" + Uuid::random().text()},
                         .parse = {.pattern = "(?<value>[0-9.]+) (?<unit>g)"},
                         .triggers = std::move(triggers)};
}

DeviceProfile withoutTyping(DeviceProfile profile)
{
    // A default profile has a typing output. An enabled device that types adds the warning about
    // typing to the menu, so tests that expect the plain menu take it out first.
    profile.output.typing.reset();
    return profile;
}

DeviceProfile disabled(DeviceProfile profile)
{
    profile.enabled = false;
    return profile;
}

// A number reading when the text is a number, else a text reading.
Reading reading(std::string text, std::optional<std::string> unit)
{
    Reading result{.text = text};
    if (const auto value = Decimal::parsePlain(text)) {
        result.value = *value;
        // Counts the characters after the point: "12.5" has 4 characters with the point at 2, so 4
        // - 2 - 1 = 1 digit, and "1.0" keeps its zero as 1 digit.
        result.fractionDigits = text.find('.') == std::string::npos ? 0 : text.size() - text.find('.') - 1;
    } else {
        result.isText = true;
    }
    if (unit) {
        result.unit = Text(*unit);
    }
    return result;
}

// The dot's colour by the name of the first state that has it.
std::string dotColour(const QIcon& icon)
{
    // One pixel from the middle of a 10 by 10 rendering stands for the whole dot, which keeps
    // clear of the blended edge.
    const QColor centre = icon.pixmap(QSize(10, 10)).toImage().pixelColor(5, 5);
    const std::pair<DotState, const char*> names[] = {
        {DotState::disabled, "faded"}, {DotState::unknown, "grey"}, {DotState::connectedWithError, "orange"},
        {DotState::connected, "green"}, {DotState::failed, "red"},
    };
    // Stored premultiplied, a translucent colour comes back a shade off.
    const auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
    for (const auto& [state, name] : names) {
        const QColor colour = StatusDot::color(state);
        if (near(colour.red(), centre.red()) && near(colour.green(), centre.green()) &&
            near(colour.blue(), centre.blue()) && near(colour.alpha(), centre.alpha())) {
            return name;
        }
    }
    return "no dot";
}

// The items a menu shows.
std::vector<QAction*> shownItems(const QMenu& menu)
{
    // The pointers still belong to the menu. Separators are kept, since they are visible actions
    // too, so positions in the result count them.
    std::vector<QAction*> shown;
    std::ranges::copy_if(menu.actions(), std::back_inserter(shown), &QAction::isVisible);
    return shown;
}

// The menu as lines: "---" for a separator, else the text with what sets it apart:
// (off) disabled, (x) checked, {shortcut}, <dot colour>; a submenu's lines follow indented.
void describe(const QMenu& menu, const std::string& indent, std::vector<std::string>& lines)
{
    for (const QAction* action : shownItems(menu)) {
        // Separators are dealt with first, because the text and the marks below would only add
        // noise to them.
        if (action->isSeparator()) {
            lines.push_back(indent + "---");
            continue;
        }
        std::string line = indent + action->text().toStdString();
        if (!action->isEnabled()) {
            line += " (off)";
        }
        if (action->isChecked()) {
            line += " (x)";
        }
        if (!action->shortcut().isEmpty()) {
            line += " {" + action->shortcut().toString().toStdString() + "}";
        }
        if (!action->icon().isNull()) {
            line += " <" + dotColour(action->icon()) + ">";
        }
        lines.push_back(line);
        if (action->menu()) {
            describe(*action->menu(), indent + "  ", lines);
        }
    }
}

std::vector<std::string> describe(const QMenu& menu)
{
    std::vector<std::string> lines;
    describe(menu, "", lines);
    return lines;
}

// What the menu reads each time it opens.
std::vector<std::string> open(StatusItemController& controller)
{
    // Emitting the signals by hand gives the controller its cue without a window on the screen.
    // The lines are read between the two, while the menu counts as open.
    Q_EMIT controller.menu().aboutToShow();
    std::vector<std::string> lines = describe(controller.menu());
    Q_EMIT controller.menu().aboutToHide();
    return lines;
}

QAction* findItem(const QMenu& menu, const QString& text)
{
    // Depth first and by exact text, hidden items included, so the first match wins: "Turn Off" is
    // the first device's, and "Monitor…" is found in a device's submenu before the one at the top
    // level. Doubled ampersands have to be given as they stand. Null when nothing matches.
    for (QAction* action : menu.actions()) {
        if (action->text() == text) {
            return action;
        }
        if (action->menu()) {
            if (QAction* found = findItem(*action->menu(), text)) {
                return found;
            }
        }
    }
    return nullptr;
}

// Holds one model and one controller at a time and records which windows the controller asks for.
// Tests call make() first; until then model and controller are null.
class StatusItemTest : public ::testing::Test {
protected:
    // The locale override outlives a test object, so it is cleared here to keep the German format
    // of one test out of the next.
    void TearDown() override { setUserLocaleOverride(std::nullopt); }

    // A model on these devices, started or not, with the controller on it.
    void make(std::vector<DeviceProfile> devices, bool start = true)
    {
        // The devices are stored before the model is made, so that it comes up with them in its
        // configuration.
        rig.store(std::move(devices));
        model = rig.makeModel();
        if (start) {
            model->start();
        }
        // Assignment alone would build the new controller while the old one is still alive; the
        // reset makes sure there is just one.
        controller.reset();
        controller = std::make_unique<StatusItemController>(
            *model, rig.desktop.keyboard, trays, [this](std::optional<Pane> pane) { settingsOpened.push_back(pane); },
            [this](std::optional<Uuid> id) { monitorsOpened.push_back(id); });
    }

    // Dereferences without a check: the index has to exist and the engine must already have a
    // status for that device. The case that does not start the model has no arrange step and so
    // never comes here.
    DeviceStatus& status(std::size_t index) { return *model->engine().status(model->config().devices[index].id); }

    // The order of these members matters. The watcher needs the rig's loop, and the controller
    // refers to the model and the watcher, so it is declared after them and destroyed before them.
    test::AppTestRig rig;
    // Never one on the offscreen platform.
    TrayHostWatcher trays{rig.loop};
    std::shared_ptr<AppModel> model;
    std::unique_ptr<StatusItemController> controller;
    // An empty entry means that settings were asked for without naming a pane.
    std::vector<std::optional<Pane>> settingsOpened;
    // An empty entry comes from the "Monitor…" item at the top level, one with an id from a
    // device's own item.
    std::vector<std::optional<Uuid>> monitorsOpened;
};

TEST_F(StatusItemTest, TheMenuShowsEveryDeviceWithItsStateAndCommands)
{
    const Trigger print{.name = "Print", .command = "P\\r\\n", .hotKey = controlOptionP};
    const Trigger tare{.name = "Tare", .command = "T\\r\\n"};
    const Trigger hidden{.name = "Hidden", .command = "H\\r\\n", .showInMenu = false};
    const std::vector<std::string> tail = {"---", "Pause Typing", "Monitor…", "Settings… {Ctrl+,}",
                                           "---", "Quit qx Tavro {Ctrl+Q}"};
    const auto withTail = [&](std::vector<std::string> lines) {
        lines.insert(lines.end(), tail.begin(), tail.end());
        return lines;
    };
    // The warning takes a place between the separator and "Pause Typing". The separator is added
    // here, so the tail is appended from its second line on, or there would be two in a row.
    const auto permissionTail = [&](std::vector<std::string> lines) {
        lines.push_back("---");
        lines.push_back("\u26A0\uFE0E Typing needs an X display with XTEST…");
        lines.insert(lines.end(), tail.begin() + 1, tail.end());
        return lines;
    };

    // Each row is a whole menu, compared line by line, so an extra or a missing item fails as well
    // as a wrong text.
    const struct {
        const char* name;
        std::vector<DeviceProfile> devices;
        // Left empty, the device stays in the state that starting, or not starting, the model gave
        // it.
        bool started;
        // Sets the first device's status.
        std::function<void(DeviceStatus&)> arrange;
        std::vector<std::string> lines;
    } cases[] = {
        {"no devices", {}, true, {}, withTail({"No device set up yet (off)"})},
        {"connected, with a reading, a path, an error and commands",
         {withoutTyping(device("Balance", {print, hidden, tare}))},
         true,
         [](DeviceStatus& status) {
             status.setState(SourceState::Connected{});
             // The path gets a line of its own below the state; the cases without one have no such
             // line.
             status.setResolvedPath("/dev/ttyUSB0");
             status.setLastReading(reading("12.5", "g"));
             // An error on a connected device turns the dot from green to orange and adds a line
             // with the warning sign.
             status.setLastError("CSV: disk full");
         },
         withTail({"Balance: 12.5 g <orange>", "  connected (off)", "  /dev/ttyUSB0 (off)",
                   "  \u26A0\uFE0E CSV: disk full (off)", "  ---", "  Print  (⌃⌥P)", "  Tare", "  ---", "  Turn Off",
                   "  Monitor…"})},
        {"connected without an error; a text reading without unit",
         {withoutTyping(device("Scanner"))},
         true,
         [](DeviceStatus& status) {
             status.setState(SourceState::Connected{});
             status.setLastReading(reading("4006381333931", std::nullopt));
         },
         withTail({"Scanner: 4006381333931 <green>", "  connected (off)", "  ---", "  Turn Off", "  Monitor…"})},
        {"every command hidden: two separators in a row",
         {withoutTyping(device("Balance", {hidden}))},
         true,
         [](DeviceStatus& status) { status.setState(SourceState::Connected{}); },
         withTail({"Balance: – <green>", "  connected (off)", "  ---", "  ---", "  Turn Off", "  Monitor…"})},
        {"connecting: commands shown disabled",
         {withoutTyping(device("Balance", {print}))},
         true,
         [](DeviceStatus& status) { status.setState(SourceState::Connecting{}); },
         withTail({"Balance: – <grey>", "  connecting… (off)", "  ---", "  Print  (⌃⌥P) (off)", "  ---", "  Turn Off",
                   "  Monitor…"})},
        {"failed",
         {withoutTyping(device("Balance"))},
         true,
         [](DeviceStatus& status) { status.setState(SourceState::Failed{.reason = "gone"}); },
         withTail({"Balance: – <red>", "  Error: gone (off)", "  ---", "  Turn Off", "  Monitor…"})},
        {"no status yet: dashes, grey, commands disabled",
         {withoutTyping(device("Balance", {tare}))},
         false,
         {},
         withTail({"Balance: – <grey>", "  – (off)", "  ---", "  Tare (off)", "  ---", "  Turn Off", "  Monitor…"})},
        {"only a disabled device types, and typing is not permitted",
         {disabled(device("Balance")), withoutTyping(device("Scanner"))},
         true,
         [](DeviceStatus& status) { status.setState(SourceState::Connected{}); },
         permissionTail({"Balance: – <faded>", "  disabled (off)", "  ---", "  Turn On", "  Monitor…",
                         "Scanner: – <grey>", "  disconnected (Port not available) (off)", "  ---", "  Turn Off", "  Monitor…"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh model and controller for each row, so that no state or reading is carried over
        // from the row before.
        make(c.devices, c.started);
        if (c.arrange) {
            // Just the first device is arranged. In the last row the second one therefore shows
            // what the engine found by itself, that its port is not available.
            c.arrange(status(0));
        }
        EXPECT_THAT(open(*controller), ElementsAreArray(c.lines));
    }
}

TEST_F(StatusItemTest, PauseTypingIsCheckedWhilePaused)
{
    make({});
    AppConfig config = model->config();
    config.general.typingPaused = true;
    model->commit(config);
    const auto lines = open(*controller);
    EXPECT_EQ(lines[2], "Pause Typing (x)");
}

// A delivered reading sets the symbol and the title; the tooltip shows the title after
// the application's name.
TEST_F(StatusItemTest, TheOutputHookShowsTheValueAndTheState)
{
    DeviceProfile balance = device("Balance");
    // The title takes its digits from here: 12.5 is shown as "12,50" and 1.0 as "1,00". The
    // scanner has no typing output, so its text is shown as it was read.
    balance.output.typing->fractionDigits = 2;
    DeviceProfile scanner = withoutTyping(device("Scanner"));
    make({balance, scanner});
    // Set after the controller exists, so the format has to be looked up when a value is shown,
    // not when the controller is built.
    setUserLocaleOverride("de_DE");
    auto& hook = model->engine().onEmitted;
    // The hook is called directly below, in place of a real delivery, so it has to be set by now.
    ASSERT_TRUE(hook);

    // Commits a changed copy of the whole configuration. It runs before the hook in each round, so
    // that the delivery is shown under the new settings.
    const auto setGeneral = [this](bool showValue, bool paused) {
        AppConfig config = model->config();
        config.general.showValueInMenuBar = showValue;
        config.general.typingPaused = paused;
        model->commit(config);
    };
    const std::vector<std::string> failure = {"CSV: disk full"};
    // The rows run in order on one controller, and the order counts: "back to rest" follows two
    // failures and shows that a delivery without errors takes the warning symbol away again.
    const struct {
        const char* name;
        bool showValue, paused;
        const DeviceProfile& profile;
        Reading reading;
        std::vector<std::string> errors;
        QString title;
        Symbol symbol;
    } cases[] = {
        {"digits of the typing output, the locale's comma", true, false, balance, reading("12.5", "g"), {},
         QStringLiteral(" 12,50 g"), Symbol::scalemass},
        {"no typing output: the reading's own text", true, false, scanner, reading("4006381333931", std::nullopt), {},
         QStringLiteral(" 4006381333931"), Symbol::scalemass},
        {"an output failed", true, false, balance, reading("1.0", "g"), failure, QStringLiteral(" 1,00 g"),
         Symbol::exclamationmarkTriangle},
        {"no value in the menu bar, but the error shows", false, false, balance, reading("1.0", "g"), failure, {},
         Symbol::exclamationmarkTriangle},
        {"back to rest without errors", true, false, balance, reading("2.0", "g"), {}, QStringLiteral(" 2,00 g"),
         Symbol::scalemass},
        {"paused wins over errors", true, true, balance, reading("3.0", "g"), failure, QStringLiteral(" 3,00 g"),
         Symbol::pauseCircle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setGeneral(c.showValue, c.paused);
        hook(c.reading, c.profile, c.errors);
        EXPECT_EQ(controller->title(), c.title);
        EXPECT_EQ(controller->symbol(), c.symbol);
        // The title brings its own leading space, so joining gives "qx Tavro 12,50 g", and with an
        // empty title just the name, without a space at the end.
        EXPECT_EQ(controller->toolTip(), QStringLiteral("qx Tavro") + c.title);
    }
}

TEST_F(StatusItemTest, TextsFromDataKeepTheirAmpersandsAndStayShort)
{
    const std::string longName(4000, 'N');
    const Trigger weigh{.name = "Weigh & print\tnow", .command = "W"};
    make({withoutTyping(device("Balance (A&D standard format)", {weigh})), withoutTyping(device(longName + "End"))});
    status(0).setState(SourceState::Connected{});
    status(0).setLastReading(reading("12\t5", "g"));
    status(1).setLastError(std::string(3000, 'E') + "<b>end</b>");

    const auto lines = open(*controller);
    // Qt takes a single ampersand in an item's text as the mark of a mnemonic and a tab as the
    // start of the shortcut column. So "A&D" has to be doubled, and the tab in "12\t5" becomes a
    // space.
    EXPECT_EQ(lines[0], "Balance (A&&D standard format): 12 5 g <green>");
    EXPECT_EQ(lines[3], "  Weigh && print now");

    QAction* row = shownItems(controller->menu())[1];
    const QString title = row->text();
    // The full title is over 4000 characters long. It is cut in the middle: 50 characters, the
    // ellipsis at index 50 and 49 more make 100, and the end with the reading stays in sight.
    EXPECT_EQ(title.size(), 100);
    EXPECT_TRUE(title.startsWith(QStringLiteral("NNNN")));
    EXPECT_TRUE(title.endsWith(QStringLiteral("NNEnd: –")));
    EXPECT_EQ(title[50], QChar(0x2026));
    // What the cut takes away can still be read in the tooltip.
    EXPECT_THAT(row->toolTip().toStdString(), HasSubstr(longName + "End: –"));

    // No path is set, so the error comes right after the state line.
    QAction* error = shownItems(*row->menu())[1];
    EXPECT_EQ(error->text().size(), 101); // the warning sign and its selector are one character
    EXPECT_TRUE(error->text().endsWith(QStringLiteral("EEE<b>end</b>")));
    // A Qt tooltip may be taken as rich text, so markup in an error has to be escaped there. The
    // item's own text is plain and keeps the brackets.
    EXPECT_THAT(error->toolTip().toStdString(), HasSubstr("&lt;b&gt;end&lt;/b&gt;")); // shown as written
}

// Choosing an item acts on the device as it was when the menu was built; the items that
// change the configuration leave the menu alone until it opens again (this runs under
// AddressSanitizer: a rebuild inside the item's own signal would free the running item).
TEST_F(StatusItemTest, ItemsActOnTheModelTheEngineAndTheWindows)
{
    const Trigger tare{.name = "Tare", .command = "T\\r\\n"};
    make({withoutTyping(device("Balance", {tare}))});
    // Copied, because it is needed after the device has left the configuration.
    const Uuid id = model->config().devices[0].id;
    status(0).setState(SourceState::Connected{});
    // Brings the commands up to date with the state just set. A disabled item would ignore
    // trigger().
    Q_EMIT controller->menu().aboutToShow();

    findItem(controller->menu(), QStringLiteral("Tare"))->trigger();
    ASSERT_FALSE(status(0).monitor().empty());
    EXPECT_EQ(status(0).monitor().back().text, "Tare: not connected"); // the session never connected

    // Both menus are really shown, since the click needs laid out items and has to pass through
    // the submenu's own mouse handling, with the item's signal running inside it.
    controller->menu().popup(QPoint(0, 0));
    QMenu* submenu = shownItems(controller->menu())[0]->menu();
    submenu->popup(QPoint(200, 0));
    QAction* turnOff = findItem(*submenu, QStringLiteral("Turn Off"));
    QTest::mouseClick(submenu, Qt::LeftButton, {}, submenu->actionGeometry(turnOff).center());
    EXPECT_FALSE(model->device(id)->enabled);
    // Read back from the file, to show that the switch was saved and not just changed in memory.
    EXPECT_FALSE(ConfigStore(rig.configFile).load().config.devices[0].enabled);
    QCoreApplication::processEvents(); // the items go once their signal is over
    Q_EMIT controller->menu().aboutToHide();
    EXPECT_EQ(open(*controller)[0], "Balance: – <faded>");

    // A device removed meanwhile: the old item does nothing.
    Q_EMIT controller->menu().aboutToShow();
    QAction* turnOn = findItem(controller->menu(), QStringLiteral("Turn On"));
    // No events are handled between the removal and the trigger, so the item is still there
    // although its device is gone. It must find the device by id and give up, not bring it back.
    model->remove(id);
    turnOn->trigger();
    EXPECT_TRUE(model->config().devices.empty());

    model->upsert(withoutTyping(device("Scale")));
    Q_EMIT controller->menu().aboutToShow();
    findItem(controller->menu(), QStringLiteral("Pause Typing"))->trigger();
    EXPECT_TRUE(model->config().general.typingPaused);
    // The symbol follows the setting at once, without a new delivery. No reading has gone through
    // the hook, so the title is still empty.
    EXPECT_EQ(controller->symbol(), Symbol::pauseCircle);
    EXPECT_EQ(controller->title(), QString());

    // A key equivalent works while the menu or a submenu is open, and closes them.
    controller->menu().popup(QPoint(0, 0));
    QMenu* deviceMenu = shownItems(controller->menu())[0]->menu();
    deviceMenu->popup(QPoint(200, 0));
    // The key goes to the device's submenu although "Settings…" belongs to the menu above it.
    QTest::keyClick(deviceMenu, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(settingsOpened, std::vector<std::optional<Pane>>{std::nullopt});
    EXPECT_FALSE(controller->menu().isVisible());
    EXPECT_FALSE(deviceMenu->isVisible());
    shownItems(controller->menu())[0]->menu()->actions().back()->trigger(); // the device's "Monitor…"
    // Found by object name, because a search by text would return the device's "Monitor…" first.
    controller->menu().findChild<QAction*>(QStringLiteral("monitor"))->trigger();
    EXPECT_THAT(monitorsOpened, ElementsAreArray({std::optional(model->config().devices[0].id),
                                                  std::optional<Uuid>()}));
}

// Nothing can be granted on this desktop: the warning leads to the pane that says what
// typing needs.
TEST_F(StatusItemTest, TheTypingWarningOpensThePermissionsPane)
{
    make({device("Balance")});
    Q_EMIT controller->menu().aboutToShow();
    QAction* warning = controller->menu().findChild<QAction*>(QStringLiteral("typingNeedsXTest"));
    ASSERT_TRUE(warning);
    // A lookup by name also finds hidden items, so being there is not enough.
    ASSERT_TRUE(warning->isVisible());
    warning->trigger();
    EXPECT_EQ(settingsOpened, std::vector<std::optional<Pane>>{Pane::permissions()});
}

// A tray host that shows the menu over D-Bus knows each item by an id that lives as long
// as the item, and is sent every change of an item: the items stay, change in place and
// only where something changed, also while the menu is open (hosts do not always say
// when it closed).
TEST_F(StatusItemTest, TheMenuKeepsItsItemsAndFollowsChangesOpenOrNot)
{
    make({withoutTyping(device("Balance")), withoutTyping(device("Scale"))});
    // Taken without opening the menu: it is filled from the start.
    const std::vector<QAction*> items = shownItems(controller->menu());
    QAction* balance = items[0];
    // Kept to compare the pointers later. Equal texts would not show whether an item was replaced.
    const QList<QAction*> balanceItems = balance->menu()->actions();
    int balanceChanges = 0;
    QObject::connect(balance, &QAction::changed, [&] { ++balanceChanges; });
    const auto lineShows = [&](std::size_t index, const std::string& line) {
        // Updates arrive through the event loop, so this keeps it running until the line matches
        // or the wait times out. The index is not checked and has to lie within the menu.
        return QTest::qWaitFor([&] { return describe(controller->menu())[index] == line; });
    };

    status(0).setState(SourceState::Connected{});
    ASSERT_TRUE(lineShows(1, "  connected (off)"));
    // Connecting changed the dot as well; from here on just the readings count.
    balanceChanges = 0;
    // Opened without a word about closing, as some hosts do.
    Q_EMIT controller->menu().aboutToShow();
    for (const char* value : {"1.5", "2.5"}) {
        status(0).setLastReading(reading(value, "g"));
        ASSERT_TRUE(lineShows(0, std::string("Balance: ") + value + " g <green>"));
    }
    EXPECT_EQ(balanceChanges, 2); // its text, once per reading
    status(0).setLastReading(reading("2.5", "g"));
    // There is no condition to wait for when nothing should happen, so an update is given time to
    // show up.
    QTest::qWait(400);
    EXPECT_EQ(balanceChanges, 2);

    // A device comes and one goes: the others keep their items.
    model->upsert(withoutTyping(device("Caliper")));
    ASSERT_TRUE(lineShows(10, "Caliper: – <grey>"));
    model->remove(model->config().devices[1].id);
    ASSERT_TRUE(lineShows(5, "Caliper: – <grey>"));
    EXPECT_EQ(shownItems(controller->menu())[0], balance);
    EXPECT_EQ(balance->menu()->actions(), balanceItems);
    EXPECT_EQ(items.back(), shownItems(controller->menu()).back()); // "Quit"
}

// However many devices there are, the menu fits the screen with "Pause Typing",
// "Settings…" and "Quit" on it: devices that would not fit move into a "Devices" submenu,
// which scrolls, and come back when they fit again.
TEST_F(StatusItemTest, ManyDevicesMoveIntoADevicesSubmenuSoThatTheMenuFitsTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // A failed ASSERT in here leaves just the lambda, and the test goes on.
    const auto expectWithinScreen = [&](QMenu& menu) {
        menu.popup(screen.center());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        // Where the platform puts it is its business; a menu that scrolls fits in height.
        EXPECT_LE(menu.height(), screen.height());
    };
    const auto expectKeyItemsShown = [&] {
        QMenu& menu = controller->menu();
        expectWithinScreen(menu);
        for (const char* name : {"pauseTyping", "settings", "quit"}) {
            // The geometry is relative to the menu, so it is moved by the menu's position before
            // it is compared with the screen. It is read while the menu is shown, when the layout
            // is final.
            const QRect item = menu.actionGeometry(menu.findChild<QAction*>(QString::fromLatin1(name)));
            EXPECT_TRUE(screen.contains(item.translated(menu.pos()))) << name;
        }
        menu.hide();
    };

    std::vector<DeviceProfile> many;
    for (int index = 0; index < 1000; ++index) {
        many.push_back(withoutTyping(device("Device " + std::to_string(index))));
    }
    make(many);
    const std::vector<QAction*> items = shownItems(controller->menu());
    ASSERT_EQ(items[0]->text(), QStringLiteral("Devices"));
    QMenu& devices = *items[0]->menu();
    EXPECT_EQ(devices.actions().size(), 1000);
    EXPECT_EQ(devices.actions()[999]->text(), QStringLiteral("Device 999: –"));
    expectKeyItemsShown();
    // The submenu is tried by itself: 1000 rows cannot fit, so it has to limit its height and
    // scroll.
    expectWithinScreen(devices);
    devices.hide();

    AppConfig few = model->config();
    // Keeps the first three devices, few enough for the top level again.
    few.devices.erase(few.devices.begin() + 3, few.devices.end());
    model->commit(few);
    Q_EMIT controller->menu().aboutToShow();
    EXPECT_EQ(describe(controller->menu())[10], "Device 2: – <grey>");
    EXPECT_EQ(shownItems(controller->menu())[0]->text(), QStringLiteral("Device 0: –"));
    expectKeyItemsShown();
}

} // namespace
} // namespace tavro
