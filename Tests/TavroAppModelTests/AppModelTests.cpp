/*
 * Tests AppModel on a fake desktop, and reads back its configuration, errors, log and effects. The
 * fixture holds a configuration file in a temporary folder, a manual loop and fakes for sources,
 * hot keys and the login item; store() must write the file before makeModel() reads it. The fakes
 * keep what was asked of them: source calls go to one shared list, hot keys to a map. Tests send
 * events back through the fakes' callbacks and then run the loop, so that queued work is done
 * before they check.
 */
#include "TestFolders.hpp"

#include "Support/TempFolder.hpp"
#include "TavroAppModel/AppModel.hpp"
#include "TavroConfig/ConfigFileError.hpp"
#include "TavroCore/TemplateLibrary.hpp"
#include "TavroEngineTests/FakeByteSource.hpp"
#include "TavroEngineTests/FakeDesktop.hpp"
#include "TavroPlatform/ManualLoop.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <set>

namespace tavro {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::Optional;
using ::testing::StartsWith;

const HotKeySpec controlF5{.keyCode = 96, .carbonModifiers = 4096, .display = "⌃F5"};

// The desktop's hot keys: one holder per combination.
class FakeHotKeys final : public HotKeyBackend {
public:
    bool install(Pressed onPressed) override
    {
        // Kept in a public member, so that a test presses a hot key by calling it with a
        // registered id.
        press = std::move(onPressed);
        return true;
    }
    bool registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, std::uint32_t id) override
    {
        // Counts refused attempts too, which lets a test tell a new registration from one left
        // alone.
        ++registrations;
        // The map is keyed by id, so a combination held under another id has to be searched for.
        for (const auto& [heldID, combination] : held) {
            if (combination == std::pair(keyCode, modifiers)) {
                return false;
            }
        }
        held[id] = {keyCode, modifiers};
        return true;
    }
    void unregisterHotKey(std::uint32_t id) override { held.erase(id); }

    Pressed press;
    std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> held;
    int registrations = 0;
};

// A login item that is a plain flag, with a failure that a test can switch on.
class FakeLoginItem final : public LoginItem {
public:
    bool isEnabled() override { return enabled; }
    void registerItem() override { change(true); }
    void unregisterItem() override { change(false); }

    bool enabled = false;
    // An errno value such as EACCES. While it is set, both registering and unregistering throw.
    std::optional<int> failure;

private:
    void change(bool to)
    {
        // Thrown before the flag changes, so a failed call leaves the item as it was.
        if (failure) {
            throw LoginItemError("Could not write {path}", "/autostart/qx-tavro.desktop", *failure);
        }
        enabled = to;
    }
};

// The host is the device's name, so the recorded calls tell devices apart: "Scale" appears there
// as "Scale:4001". Each call makes a new profile, and the tests rely on its id being its own.
DeviceProfile tcpDevice(std::string name, std::vector<Trigger> triggers = {})
{
    return DeviceProfile{
        .name = name,
        .source = SourceKind::TCP{.host = name, .port = 4001},
        .parse = {.pattern = "(?<value>\\d+)"},
        .triggers = std::move(triggers),
    };
}

// The command holds the escapes \r and \n as typed, a backslash and a letter each; a recorded send
// shows them as <CR><LF>.
Trigger print(std::optional<HotKeySpec> hotKey = std::nullopt)
{
    return Trigger{.name = "Print", .command = "P\\r\\n", .hotKey = std::move(hotKey)};
}

// Keeps the configuration's order, so that comparing the names checks the order too.
std::vector<std::string> namesOf(const AppConfig& config)
{
    std::vector<std::string> names;
    for (const auto& device : config.devices) {
        names.push_back(device.name);
    }
    return names;
}

// A model made in a test's body goes away before the fixture does, so the loop, the desktop and
// the fakes outlive it.
class AppModelTest : public ::testing::Test {
protected:
    // The log is one file for the whole program; starting it empty lets a test count its lines.
    void SetUp() override { test::clearLog(); }

    Platform platform()
    {
        return Platform{
            .loop = loop,
            .keyboard = desktop.keyboard,
            .pasteboard = desktop.pasteboard,
            .scripts = desktop.scripts,
            .makeSource =
                [this](const SourceKind&, const std::string& path, const SerialSettings&) {
                    // The fixture stays an owner of each source, so that a test can report state
                    // changes through it.
                    sources.push_back(std::make_shared<FakeByteSource>(calls, path));
                    return sources.back();
                },
            .scanPorts = [] { return PortEnumerator::Ports{}; },
            .watchPorts = [] { return nullptr; },
        };
    }

    // Without a path the model looks for the location itself, which only the location test wants;
    // the other tests pass one inside the temporary folder.
    std::shared_ptr<AppModel> makeModel(std::optional<std::filesystem::path> configURL)
    {
        auto model = AppModel::create(platform(), {.hotKeys = hotKeys, .loginItem = loginItem},
                                      {.configURL = std::move(configURL), .sinks = Engine::Sinks{}});
        // Connected after creation, so notified holds only what changes later. The member serves
        // one model at a time, the last one made.
        connection = model->changed.connect([this](AppModelField field) { notified.push_back(field); });
        return model;
    }

    std::shared_ptr<AppModel> makeModel() { return makeModel(url); }

    void store(std::vector<DeviceProfile> devices)
    {
        // Saved through ConfigStore, so the model reads the same format that it writes.
        ConfigStore(url).save(AppConfig{.devices = std::move(devices)});
    }

    test::TempFolder folder{"tavro-model"};
    // Built from folder, so it has to be declared after it.
    std::filesystem::path url = folder / "config.json";
    ManualLoop loop;
    test::FakeDesktop desktop;
    std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();
    std::vector<std::shared_ptr<FakeByteSource>> sources;
    std::shared_ptr<FakeHotKeys> backend = std::make_shared<FakeHotKeys>();
    HotKeyCenter hotKeys;
    FakeLoginItem loginItem;
    std::vector<AppModelField> notified;
    Connection connection;

public:
    // The body runs when all members exist. The backend must be set before a model registers its
    // first hot key.
    AppModelTest() { hotKeys.setBackend(backend, loop); }
};

TEST_F(AppModelTest, CreationLoadsTheFileLogsTheStartAndRunsNothing)
{
    store({tcpDevice("Scale"), tcpDevice("Gauge")});
    const auto model = makeModel();
    EXPECT_EQ(namesOf(model->config()), (std::vector<std::string>{"Scale", "Gauge"}));
    EXPECT_EQ(model->loadError(), std::nullopt);
    EXPECT_EQ(model->appName(), "qx Tavro");
    EXPECT_EQ(model->templates().size(), TemplateLibrary::builtIn().size());
    const auto lines = test::logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(test::withoutTime(lines[0]), "Start qx Tavro, 2 devices, configuration " + url.string() + ", " +
                                               std::to_string(model->templates().size()) + " templates");
    // Creation opens no source and takes no hot key; both wait for start().
    EXPECT_THAT(*calls, IsEmpty());
    EXPECT_EQ(backend->registrations, 0);
}

TEST_F(AppModelTest, AnUnreadableFileGivesTheDefaultsAndItsMessage)
{
    // Cut off inside the array, so it cannot be parsed.
    test::writeText(url, "{\"devices\": [");
    const auto model = makeModel();
    EXPECT_EQ(model->config(), AppConfig{});
    ASSERT_TRUE(model->loadError());
    EXPECT_THAT(*model->loadError(), StartsWith("Configuration unreadable, backed up as "));
    const auto lines = test::logLines();
    // The load error is logged before the start line, which then counts the 0 devices of the
    // defaults.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(test::withoutTime(lines[0]), "Configuration: " + *model->loadError());
    EXPECT_THAT(test::withoutTime(lines[1]), StartsWith("Start qx Tavro, 0 devices"));
}

TEST_F(AppModelTest, TheLocationComesFromTheArgumentThenTheEnvironmentThenTheDefault)
{
    const auto cwd = std::filesystem::current_path();
    const struct {
        std::optional<std::filesystem::path> argument;
        const char* variable;
        std::filesystem::path expected;
    } cases[] = {
        {url, "/elsewhere/config.json", url},
        {std::nullopt, "/elsewhere/config.json", "/elsewhere/config.json"},
        // A relative path is taken once, from the folder the program started in.
        {std::nullopt, "relative/config.json", cwd / "relative/config.json"},
        // Set but empty is set: saving then fails where the user sees it.
        {std::nullopt, "", ""},
        {std::nullopt, nullptr, ConfigStore::defaultURL(ConfigStore::appFolder())},
    };
    for (const auto& [argument, variable, expected] : cases) {
        SCOPED_TRACE(variable ? variable : "(unset)");
        // A null pointer means that the variable is not set at all, which has another result than
        // an empty value.
        if (variable) {
            ::setenv("QX_TAVRO_CONFIG", variable, 1);
        } else {
            ::unsetenv("QX_TAVRO_CONFIG");
        }
        const auto model = makeModel(argument);
        EXPECT_EQ(model->store().url(), expected);
        // Nothing can be saved to an empty path: commit() still returns, and the reason is in
        // saveError().
        if (expected.empty()) {
            model->commit(AppConfig{.devices = {tcpDevice("Scale")}});
            EXPECT_THAT(model->saveError(), Optional(StartsWith("Save failed: ")));
        }
    }
    ::unsetenv("QX_TAVRO_CONFIG");
    // The default file lies in the program's folder within the configuration folder, so two steps
    // up lead to the latter.
    EXPECT_EQ(ConfigStore::defaultURL(ConfigStore::appFolder()).parent_path().parent_path(),
              test::programFolder() / "config");
}

TEST_F(AppModelTest, StartRunsTheDevicesAndLogsPermissionAndEveryDeliveredReading)
{
    store({tcpDevice("Scale"), tcpDevice("Gauge")});
    const auto model = makeModel();
    model->start();
    EXPECT_THAT(*calls, ElementsAre("start Scale:4001", "start Gauge:4001"));
    // start() has set this callback; calling it by hand below takes the place of a delivered
    // reading.
    ASSERT_TRUE(model->engine().onEmittedLog);

    const Reading weight{.text = "12.5", .unit = Text("g")};
    // The unit follows the value after a space, and the errors are joined by semicolons. The
    // second reading has neither, so its line ends after the 7.
    model->engine().onEmittedLog(weight, tcpDevice("Scale"), {"CSV: disk full", "Excel: no osascript"});
    model->engine().onEmittedLog(Reading{.text = "7"}, tcpDevice("Gauge"), {});
    const auto lines = test::logLines();
    // The start line, the permission line and one line for each reading.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(test::withoutTime(lines[1]), "Post events permission (Accessibility): no");
    EXPECT_EQ(test::withoutTime(lines[2]), "Output Scale: 12.5 g Errors: CSV: disk full; Excel: no osascript");
    EXPECT_EQ(test::withoutTime(lines[3]), "Output Gauge: 7");
}

TEST_F(AppModelTest, CommittingAnEqualConfigurationNotifiesNobodyButSavesAppliesAndRegisters)
{
    store({tcpDevice("Scale", {print(controlF5)})});
    const auto model = makeModel();
    model->start();
    // Taken after start(), so that only the commit's own registrations are counted below.
    const int registrations = backend->registrations;
    // Removed, so that its return proves that the commit saved.
    std::filesystem::remove(url);
    notified.clear();

    model->commit(model->config());
    EXPECT_THAT(notified, IsEmpty());
    EXPECT_TRUE(std::filesystem::exists(url));
    EXPECT_THAT(*calls, ElementsAre("start Scale:4001")); // the running session goes on
    // The hot key is registered anew although nothing changed, and there is still one holder.
    EXPECT_EQ(backend->registrations, registrations + 1);
    EXPECT_EQ(backend->held.size(), 1u);
}

TEST_F(AppModelTest, ProfilesSharingAnIdAreFoundAndReplacedFirstAndRemovedTogether)
{
    auto first = tcpDevice("First");
    auto second = tcpDevice("Second");
    second.id = first.id;
    store({tcpDevice("Other"), first, second});
    const auto model = makeModel();

    // Looking up and replacing both take the first profile with the id, so "Second" stays as it
    // is.
    EXPECT_THAT(model->device(first.id), Optional(first));
    auto renamed = first;
    renamed.name = "Renamed";
    model->upsert(renamed);
    EXPECT_EQ(namesOf(model->config()), (std::vector<std::string>{"Other", "Renamed", "Second"}));
    // An id that is not there yet is added at the end.
    model->upsert(tcpDevice("New"));
    EXPECT_EQ(namesOf(model->config()), (std::vector<std::string>{"Other", "Renamed", "Second", "New"}));

    // Unlike the lookup, removing takes every profile with the id: both "Renamed" and "Second" go.
    model->remove(first.id);
    EXPECT_EQ(namesOf(model->config()), (std::vector<std::string>{"Other", "New"}));
    // Reads the file afresh, to see that the changes reached the disk as well.
    EXPECT_EQ(ConfigStore(url).load().config, model->config());
}

TEST_F(AppModelTest, DuplicateAppendsADisabledCopyWithFreshTriggersAndNoHotKeys)
{
    // One trigger has a hot key and the other an interval, so both what the copy drops and what it
    // keeps can be seen.
    auto scale = tcpDevice("Scale", {print(controlF5), print()});
    scale.triggers[1].intervalMs = 500;
    store({scale, tcpDevice("Gauge")});
    const auto model = makeModel();

    const auto copyID = model->duplicate(scale.id);
    ASSERT_TRUE(copyID);
    const auto copy = model->config().devices.back();
    EXPECT_EQ(copy.id, *copyID);
    EXPECT_NE(copy.id, scale.id);
    EXPECT_EQ(copy.name, Text("Scale (copy)"));
    EXPECT_FALSE(copy.enabled);
    ASSERT_EQ(copy.triggers.size(), 2u);
    for (std::size_t index = 0; index < copy.triggers.size(); ++index) {
        // The ids are new and the hot key is dropped: a copied one would collide with the
        // original's once the copy is enabled.
        EXPECT_NE(copy.triggers[index].id, scale.triggers[index].id);
        EXPECT_EQ(copy.triggers[index].hotKey, std::nullopt);
        EXPECT_EQ(copy.triggers[index].name, scale.triggers[index].name);
        EXPECT_EQ(copy.triggers[index].intervalMs, scale.triggers[index].intervalMs);
    }
    EXPECT_EQ(copy.parse, scale.parse);

    // The suffix is added again, not counted up.
    model->duplicate(*copyID);
    EXPECT_EQ(model->config().devices.back().name, Text("Scale (copy) (copy)"));
    const auto before = model->config();
    // An unknown id gives no copy and leaves the configuration alone.
    EXPECT_EQ(model->duplicate(Uuid::random()), std::nullopt);
    EXPECT_EQ(model->config(), before);
}

TEST_F(AppModelTest, ImportAppendsTheFilesProfilesDisabledWithNewIds)
{
    store({tcpDevice("One"), tcpDevice("Two")});
    const std::vector<DeviceProfile> exported{tcpDevice("A"), tcpDevice("B"), tcpDevice("C")};
    const Bytes bytes = ConfigStore::exportProfiles(exported);
    test::writeText(folder / "devices.qxtavro", std::string(bytes.begin(), bytes.end()));
    const auto model = makeModel();

    EXPECT_EQ(model->importDevices(folder / "devices.qxtavro"), 3);
    EXPECT_EQ(namesOf(model->config()), (std::vector<std::string>{"One", "Two", "A", "B", "C"}));
    // Indices 0 and 1 are the devices that were there before, so the imported device at index 2
    // came from exported[0].
    for (std::size_t index = 2; index < 5; ++index) {
        // Disabled and with a new id, an imported device neither starts a session at once nor
        // shares an id with its original.
        EXPECT_FALSE(model->config().devices[index].enabled);
        EXPECT_NE(model->config().devices[index].id, exported[index - 2].id);
    }
}

TEST_F(AppModelTest, ImportReadsOnlyRegularFilesOfBoundedSizeAndChangesNothingOnFailure)
{
    store({tcpDevice("One")});
    // Opening a fifo for reading normally blocks until a writer comes, so the import has to
    // recognise it without waiting.
    const auto fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto huge = folder / "huge.qxtavro";
    test::writeText(huge, "");
    // One byte over the limit. Resizing sets the length without writing 64 MiB of content.
    std::filesystem::resize_file(huge, ConfigStore::maxFileBytes + 1);
    test::writeText(folder / "broken.qxtavro", "{\"devices\": 3");
    const struct {
        std::filesystem::path file;
        const char* reason;
    } cases[] = {
        {fifo, "not a regular file"},
        {folder.path(), "not a regular file"},
        {huge, "larger than 64 MiB"},
        {folder / "missing.qxtavro", "No such file"},
        {folder / "broken.qxtavro", "JSON"},
    };
    const auto model = makeModel();
    const auto before = model->config();
    for (const auto& [file, reason] : cases) {
        SCOPED_TRACE(file);
        // Written out because the message is checked as well; an import that returns counts as a
        // failure.
        try {
            model->importDevices(file);
            ADD_FAILURE() << "imported";
        } catch (const std::exception& error) {
            EXPECT_THAT(error.what(), HasSubstr(reason));
        }
        // Checked after each case, so that a partial import shows up beside the file that caused
        // it.
        EXPECT_EQ(model->config(), before);
    }
}

TEST_F(AppModelTest, ExportWritesTheChosenProfilesInConfigurationOrder)
{
    const auto one = tcpDevice("One"), two = tcpDevice("Two"), three = tcpDevice("Three");
    store({one, two, three});
    const auto model = makeModel();
    const auto file = folder / "export.qxtavro";

    // Asked for as Three, One; the file follows the configuration instead, and the unknown id is
    // passed over.
    model->exportDevices({three.id, Uuid::random(), one.id}, file);
    const std::string text = test::readText(file);
    const auto imported = ConfigStore::importProfiles(Bytes(text.begin(), text.end()));
    ASSERT_EQ(imported.size(), 2u);
    EXPECT_EQ(imported[0].name, Text("One"));
    EXPECT_EQ(imported[1].name, Text("Three"));

    // An empty choice still writes a file that can be imported, with no profiles in it.
    model->exportDevices({}, file);
    const std::string empty = test::readText(file);
    EXPECT_THAT(ConfigStore::importProfiles(Bytes(empty.begin(), empty.end())), IsEmpty());

    // The export does not make missing folders; it throws.
    EXPECT_THROW(model->exportDevices({one.id}, folder / "missing" / "export.qxtavro"), ConfigFileError);
    EXPECT_EQ(test::readText(file), empty);
}

TEST_F(AppModelTest, ExportThroughALinkReplacesTheFileItLeadsTo)
{
    const auto one = tcpDevice("One");
    store({one});
    const auto model = makeModel();
    std::filesystem::create_directory(folder / "shared");
    test::writeText(folder / "shared" / "devices.qxtavro", "old");
    const auto link = folder / "devices.qxtavro";
    // The target is relative to the link's folder, not to the current one, and has to be resolved
    // from there.
    std::filesystem::create_symlink("shared/devices.qxtavro", link);

    model->exportDevices({one.id}, link);
    // A file renamed onto the link's own path would have replaced the link and left the old target
    // as it was.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    const std::string text = test::readText(folder / "shared" / "devices.qxtavro");
    ASSERT_EQ(ConfigStore::importProfiles(Bytes(text.begin(), text.end())).size(), 1u);
    // No temporary file stays beside the target.
    EXPECT_THAT(test::namesIn(folder / "shared"), ElementsAre("devices.qxtavro"));
}

TEST_F(AppModelTest, AHotKeyTakenEarlierIsAConflictUntilItsHolderIsDisabled)
{
    auto first = tcpDevice("First", {print(controlF5)});
    auto second = tcpDevice("Second", {print(controlF5)});
    auto disabled = tcpDevice("Off", {print(HotKeySpec{.keyCode = 97, .carbonModifiers = 4096, .display = "⌃F6"})});
    // Its hot key is free, but a disabled device takes none, so one key is held below and not two.
    disabled.enabled = false;
    store({first, second, disabled});
    const auto model = makeModel();
    model->start();
    // The earlier device in the configuration gets the key; the message names the key, then the
    // device and the trigger that went without.
    EXPECT_THAT(model->hotKeyConflicts(), ElementsAre("⌃F5 (Second: Print) is already assigned"));
    EXPECT_EQ(backend->held.size(), 1u);

    first.enabled = false;
    model->upsert(first);
    // With First off the combination is free, and Second, refused at the start, now holds it.
    EXPECT_THAT(model->hotKeyConflicts(), IsEmpty());
    EXPECT_EQ(backend->held.size(), 1u);
    EXPECT_EQ(backend->registrations, 3); // First, Second at start; Second again
}

TEST_F(AppModelTest, AHotKeyPressSendsItsTriggerWhileTheModelLives)
{
    store({tcpDevice("Scale", {print(controlF5)})});
    auto model = makeModel();
    model->start();
    loop.runUntilIdle();
    ASSERT_EQ(sources.size(), 1u);
    // A command goes out only on a connected device, so the source reports its connection first.
    sources[0]->onState(SourceState::Connected{});
    loop.runUntilIdle();

    // The test does not choose the id, so it is read from the one registration held.
    const auto id = backend->held.begin()->first;
    backend->press(id);
    loop.runUntilIdle();
    EXPECT_THAT(*calls, Contains("send P<CR><LF> Scale:4001"));

    calls->clear();
    // The backend still has its callback after the model is gone, so a late press with the old id
    // must come to nothing.
    model.reset();
    backend->press(id);
    loop.runUntilIdle();
    EXPECT_THAT(*calls, Not(Contains(StartsWith("send"))));
}

TEST_F(AppModelTest, AFailedSaveKeepsTheDevicesRunningUntilAGoodSaveClearsTheError)
{
    // The configuration's folder is a file: saving fails even for root.
    const auto blocked = folder / "blocked";
    test::writeText(blocked, "");
    const auto model = makeModel(blocked / "config.json");
    model->start();

    // The change stays in memory and is applied although it cannot be saved, so the device starts.
    model->upsert(tcpDevice("Scale"));
    ASSERT_TRUE(model->saveError());
    EXPECT_THAT(*model->saveError(), StartsWith("Save failed: "));
    // The same text goes to the log, as its last line.
    EXPECT_EQ(test::withoutTime(test::logLines().back()), *model->saveError());
    EXPECT_THAT(*calls, ElementsAre("start Scale:4001"));

    // With the file out of the way the folder can be made. The next save writes the whole
    // configuration, including "Scale" from the failed one.
    std::filesystem::remove(blocked);
    model->upsert(tcpDevice("Gauge"));
    EXPECT_EQ(model->saveError(), std::nullopt);
    EXPECT_EQ(namesOf(ConfigStore(blocked / "config.json").load().config),
              (std::vector<std::string>{"Scale", "Gauge"}));
}

TEST_F(AppModelTest, LaunchAtLoginStoresTheFlagAndReportsAFailedRegistration)
{
    const auto model = makeModel();
    model->setLaunchAtLogin(true);
    EXPECT_TRUE(model->launchAtLogin());
    EXPECT_TRUE(model->config().general.launchAtLogin);
    EXPECT_EQ(model->saveError(), std::nullopt);

    loginItem.failure = EACCES;
    model->setLaunchAtLogin(false);
    // launchAtLogin() tells the item's real state, which is still on, while the configuration
    // holds what was asked for, now off.
    EXPECT_TRUE(model->launchAtLogin());
    EXPECT_FALSE(model->config().general.launchAtLogin);
    EXPECT_THAT(model->saveError(), Optional(StartsWith("Login item: Could not write ")));
    // The save itself worked; the error comes from the login item alone.
    EXPECT_EQ(ConfigStore(url).load().config.general.launchAtLogin, false);

    // A failed save wins over the login item's failure.
    const auto blocked = folder / "blocked";
    test::writeText(blocked, "");
    // loginItem.failure is still set, so this model faces a blocked save and a failing login item
    // together.
    const auto unsaved = makeModel(blocked / "config.json");
    unsaved->setLaunchAtLogin(true);
    EXPECT_THAT(unsaved->saveError(), Optional(StartsWith("Save failed: ")));
    EXPECT_TRUE(unsaved->config().general.launchAtLogin);
}

} // namespace
} // namespace tavro
