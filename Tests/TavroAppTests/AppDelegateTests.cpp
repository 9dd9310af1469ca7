#include "AppTestRig.hpp"

#include "Support/PseudoTerminal.hpp"
#include "TavroEngineTests/RecordingSink.hpp"
#include "TavroApp/AppDelegate.hpp"
#include "TavroApp/Widgets/StateIcons.hpp"
#include "TavroAppModel/AppLog.hpp"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/ioctl.h>

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace tavro {
namespace {

using namespace std::chrono_literals;

DeviceProfile serialDevice(std::string name, std::string path)
{
    return DeviceProfile{.name = name, .source = SourceKind::Serial{.path = path}};
}

std::string lastLogLine()
{
    std::ifstream file(AppLog::url());
    std::string line, last;
    while (std::getline(file, line)) {
        last = line;
    }
    return last.substr(last.find(' ') + 1);
}

// Every line of the log so far, without its time.
std::vector<std::string> logMessages()
{
    std::ifstream file(AppLog::url());
    std::vector<std::string> messages;
    for (std::string line; std::getline(file, line);) {
        messages.push_back(line.substr(line.find(' ') + 1));
    }
    return messages;
}

// An open serial port holds its line exclusively; closing it lets go.
bool heldExclusively(const test::PseudoTerminal& line)
{
    int exclusive = 0;
    return ::ioctl(line.observer(), TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
}

class AppDelegateTest : public ::testing::Test {
protected:
    void TearDown() override { ::unsetenv("QX_TAVRO_SHOW_SETTINGS"); }

    std::unique_ptr<AppDelegate> makeDelegate(AppDelegateOptions options = {}, Engine::Sinks sinks = {})
    {
        options.model = {.configURL = rig.configFile, .sinks = std::move(sinks)};
        options.windowSettings = rig.folder / "windows.ini";
        return std::make_unique<AppDelegate>(rig.platform(), rig.services(), std::move(options));
    }

    test::AppTestRig rig;
};

TEST_F(AppDelegateTest, LaunchingOpensTheSettingsOnWelcomeWithoutDevicesOrWhenAsked)
{
    const struct {
        bool devices;
        const char* showSettings;
        bool opens;
    } cases[] = {
        {false, nullptr, true},
        {true, nullptr, false},
        {true, "", true},
        {false, "1", true},
    };
    for (const auto& [devices, showSettings, opens] : cases) {
        SCOPED_TRACE(std::to_string(devices) + " " + (showSettings ? showSettings : "(unset)"));
        std::filesystem::remove(rig.configFile);
        if (devices) {
            rig.store({serialDevice("Scale", "/dev/null-scale")});
        }
        if (showSettings) {
            ::setenv("QX_TAVRO_SHOW_SETTINGS", showSettings, 1);
        } else {
            ::unsetenv("QX_TAVRO_SHOW_SETTINGS");
        }
        const auto delegate = makeDelegate();
        delegate->launched();
        EXPECT_EQ(delegate->monitorWindow(), nullptr);
        if (!opens) {
            EXPECT_EQ(delegate->settingsWindow(), nullptr);
            EXPECT_EQ(delegate->navigation().selection(), Pane::permissions());
            continue;
        }
        ASSERT_NE(delegate->settingsWindow(), nullptr);
        EXPECT_TRUE(delegate->settingsWindow()->isVisible());
        EXPECT_EQ(delegate->settingsWindow()->windowTitle(), QStringLiteral("qx Tavro – Settings"));
        EXPECT_EQ(delegate->settingsWindow()->size(), QSize(980, 660));
        EXPECT_EQ(delegate->navigation().selection(), Pane::welcome());
        delegate->terminate();
    }
}

TEST_F(AppDelegateTest, EachWindowIsMadeOnceAndKeepsItsSelection)
{
    rig.store({serialDevice("Scale", "/dev/null-scale")});
    const auto delegate = makeDelegate();
    delegate->launched();

    delegate->showSettings(std::nullopt);
    AppWindow* settings = delegate->settingsWindow();
    delegate->navigation().setSelection(Pane::general());
    settings->close();
    EXPECT_FALSE(settings->isVisible());
    delegate->showSettings(std::nullopt);
    EXPECT_EQ(delegate->settingsWindow(), settings);
    EXPECT_TRUE(settings->isVisible());
    EXPECT_EQ(delegate->navigation().selection(), Pane::general());

    // Reopening with devices keeps the selection; without any it goes to the welcome pane.
    delegate->reopen();
    EXPECT_EQ(delegate->navigation().selection(), Pane::general());
    delegate->model().remove(delegate->model().config().devices[0].id);
    delegate->reopen();
    EXPECT_EQ(delegate->navigation().selection(), Pane::welcome());
    EXPECT_EQ(delegate->settingsWindow(), settings);

    const Uuid device = Uuid::random();
    delegate->showMonitor(device);
    AppWindow* monitor = delegate->monitorWindow();
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(monitor->windowTitle(), QStringLiteral("qx Tavro – Monitor"));
    EXPECT_EQ(monitor->size(), QSize(820, 520));
    EXPECT_EQ(delegate->navigation().monitorDevice(), device);
    delegate->showMonitor(std::nullopt);
    EXPECT_EQ(delegate->monitorWindow(), monitor);
    EXPECT_EQ(delegate->navigation().monitorDevice(), device);

    for (const AppWindow* window : {settings, monitor}) {
        EXPECT_EQ(window->windowIcon().cacheKey(), StateIcons::tray(Symbol::scalemass).cacheKey())
            << window->windowTitle().toStdString();
    }
    delegate->terminate();
}

TEST_F(AppDelegateTest, TheTraysTypingWarningOpensTheSettingsOnThePermissionsPane)
{
    rig.store({serialDevice("Scale", "/dev/null-scale")}); // types, on a desktop without XTEST
    const auto delegate = makeDelegate();
    delegate->launched();
    delegate->navigation().setSelection(Pane::general());
    QMenu& menu = delegate->statusItem()->menu();
    Q_EMIT menu.aboutToShow();
    menu.findChild<QAction*>(QStringLiteral("typingNeedsXTest"))->trigger();
    ASSERT_NE(delegate->settingsWindow(), nullptr);
    EXPECT_TRUE(delegate->settingsWindow()->isVisible());
    EXPECT_EQ(delegate->navigation().selection(), Pane::permissions());
    delegate->terminate();
}

TEST_F(AppDelegateTest, WindowSizesAreKeptUnderTheirFrameNames)
{
    rig.store({serialDevice("Scale", "/dev/null-scale")});
    {
        const auto delegate = makeDelegate();
        delegate->showSettings(std::nullopt);
        delegate->settingsWindow()->resize(1010, 700);
        delegate->settingsWindow()->close();
        delegate->showMonitor(std::nullopt);
        delegate->monitorWindow()->resize(700, 400); // still open when the program ends
    }
    const auto delegate = makeDelegate();
    delegate->showSettings(std::nullopt);
    delegate->showMonitor(std::nullopt);
    EXPECT_EQ(delegate->settingsWindow()->size(), QSize(1010, 700));
    EXPECT_EQ(delegate->monitorWindow()->size(), QSize(700, 400));
}

// Launching puts the icon into the tray; on the offscreen platform no tray ever appears,
// so the settings window stands in once the grace period is over.
TEST_F(AppDelegateTest, WithoutATrayTheSettingsOpenWhenTheGracePeriodIsOver)
{
    rig.store({serialDevice("Scale", "/dev/null-scale")});
    const auto delegate = makeDelegate();
    ::testing::internal::CaptureStderr();
    delegate->launched();
    ASSERT_NE(delegate->statusItem(), nullptr);
    EXPECT_TRUE(delegate->model().engine().onEmitted);

    rig.loop.advance(MissingTrayFallback::defaultGracePeriod - 1ms);
    EXPECT_EQ(delegate->settingsWindow(), nullptr);
    rig.loop.advance(1ms);
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(delegate->settingsWindow(), nullptr);
    EXPECT_TRUE(delegate->settingsWindow()->isVisible());
    EXPECT_EQ(delegate->navigation().selection(), Pane::permissions());
    EXPECT_THAT(said, ::testing::HasSubstr("no system tray"));
    delegate->terminate();
}

TEST_F(AppDelegateTest, TerminationStopsTheDevicesThenLogsTheEnd)
{
    test::PseudoTerminal line;
    rig.store({serialDevice("Scale", line.path())});
    const auto delegate = makeDelegate();
    delegate->launched();
    const auto status = delegate->model().engine().status(delegate->model().config().devices[0].id);
    ASSERT_TRUE(rig.loop.runUntil([&] { return status->isConnected(); }, 5s)) << status->stateText();

    ASSERT_TRUE(heldExclusively(line));

    delegate->terminate();
    EXPECT_EQ(lastLogLine(), "End");
    EXPECT_FALSE(heldExclusively(line)); // the port is closed
}

TEST_F(AppDelegateTest, TerminationLogsTheReadingsLeftInTheOutputsAsNotDeliveredBeforeTheEnd)
{
    DeviceProfile scale = serialDevice("Scale", "/dev/null-scale");
    scale.parse.pattern = R"(^(?<value>\d+(?:\.\d+)?)(?: (?<unit>[a-z]+))?$)";
    scale.output.filter.onlyStable = false;
    rig.store({scale});
    auto typing = std::make_shared<test::RecordingSink>("Typing");
    auto csv = std::make_shared<test::RecordingSink>("CSV");
    typing->reason = "window gone";
    csv->hold = true; // as a row waiting for another program's file lock
    const auto delegate = makeDelegate({}, Engine::Sinks{typing, csv});
    delegate->launched();
    const Uuid id = delegate->model().config().devices[0].id;
    delegate->model().engine().injectTestFrame(id, "12.34 g");
    delegate->model().engine().injectTestFrame(id, "5 g");
    rig.loop.runUntilIdle();
    delegate->model().engine().injectTestFrame(id, "6");
    ASSERT_EQ(csv->held.size(), 1u);

    const std::size_t before = logMessages().size();
    delegate->terminate();
    auto messages = logMessages();
    messages.erase(messages.begin(), messages.begin() + static_cast<std::ptrdiff_t>(before));
    const std::vector<std::string> expected{
        "Output Scale: 12.34 g Errors: Typing: window gone; the program ended",
        "Output Scale: 5 g Errors: the program ended",
        "Output Scale: 6 Errors: the program ended",
        "End",
    };
    EXPECT_EQ(messages, expected);

    // The file lock comes free after all: nothing more is written.
    csv->answer();
    rig.loop.runUntilIdle();
    EXPECT_EQ(logMessages().size(), before + expected.size());
}

} // namespace
} // namespace tavro
