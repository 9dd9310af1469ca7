// Qt and gtest first: the X headers (also through ProgramTest.hpp) define macros (None,
// Bool, KeyPress) that clash with them.
#include "Support/TempFolder.hpp"
#include "TavroConfig/ConfigStore.hpp"
#include "TavroCore/TemplateLibrary.hpp"
#include "TavroSimKit/PTYSimulator.hpp"
#include "TavroSimKit/SimModels.hpp"
#include "TavroTypingTests/TextFieldWindow.hpp"

#include <QApplication>
#include <QProcess>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TavroProgramTests/ProgramTest.hpp"

#include <X11/keysym.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace tavro {
namespace {

using ::testing::HasSubstr;

const HotKeySpec controlF5{.keyCode = 96, .carbonModifiers = 4096, .display = "⌃F5"};

// A balance on the simulator's port whose weight Control+F5 asks for.
DeviceProfile balanceOn(const std::string& port)
{
    const auto templates = TemplateLibrary::builtIn();
    const auto mtsics = std::ranges::find(templates, Text("mettler-mtsics"), &DeviceTemplate::id);
    if (mtsics == templates.end()) {
        throw std::runtime_error("no built-in template mettler-mtsics");
    }
    DeviceProfile profile = mtsics->makeProfile(Text("Balance"), SourceKind::Serial{.path = port});
    EXPECT_EQ(profile.triggers.at(0).command, Text("SI\\r\\n"));
    profile.triggers.at(0).hotKey = controlF5;
    return profile;
}

TEST_F(ProgramTest, ASecondStartReopensTheFirstAndSigtermEndsItCleanly)
{
    DeviceProfile idle{.name = "Idle", .enabled = false, .source = SourceKind::Serial{.path = "/dev/null-idle"}};
    ConfigStore(configFile).save(AppConfig{.devices = {idle}});
    QProcess& first = start();
    ASSERT_TRUE(waitUntilLaunched());
    EXPECT_FALSE(windowShown(display, "qx Tavro – Settings"));

    QProcess& second = start();
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(runEventsUntil([&] { return windowShown(display, "qx Tavro – Settings"); }, 10000));
    EXPECT_EQ(logged("Start "), 1u);

    endAndExpectEnd(first, [this] { return logLines(); });
}

// A running program that cannot answer (here stopped) is reported, not taken for reopened.
TEST_F(ProgramTest, ASecondStartReportsAFirstThatDoesNotAnswerWithinFiveSeconds)
{
    DeviceProfile idle{.name = "Idle", .enabled = false, .source = SourceKind::Serial{.path = "/dev/null-idle"}};
    ConfigStore(configFile).save(AppConfig{.devices = {idle}});
    QProcess& first = start();
    ASSERT_TRUE(waitUntilLaunched());
    ASSERT_EQ(::kill(static_cast<pid_t>(first.processId()), SIGSTOP), 0);

    const auto started = std::chrono::steady_clock::now();
    QProcess& second = start(QProcess::SeparateChannels);
    const bool finished = second.waitForFinished(15000);
    const auto waited = std::chrono::steady_clock::now() - started;
    ::kill(static_cast<pid_t>(first.processId()), SIGCONT);
    ASSERT_TRUE(finished);
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_GE(waited, std::chrono::milliseconds(4900));
    EXPECT_EQ(second.readAllStandardError().toStdString(), "qx Tavro is already running but does not answer.\n");

    // Awake again, the first one takes the request that waited for it and runs on.
    EXPECT_TRUE(runEventsUntil([&] { return windowShown(display, "qx Tavro – Settings"); }, 10000));
    endAndExpectEnd(first, [this] { return logLines(); });
}

// Ctrl+C or SIGTERM while a second start waits for a running program that does not
// answer ends the wait at once, and nothing is started.
TEST_F(ProgramTest, ASecondStartWaitingForAnAnswerEndsAtOnceOnATerminationSignal)
{
    DeviceProfile idle{.name = "Idle", .enabled = false, .source = SourceKind::Serial{.path = "/dev/null-idle"}};
    ConfigStore(configFile).save(AppConfig{.devices = {idle}});
    QProcess& first = start();
    ASSERT_TRUE(waitUntilLaunched());
    ASSERT_EQ(::kill(static_cast<pid_t>(first.processId()), SIGSTOP), 0);

    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        QProcess& second = start(QProcess::SeparateChannels);
        // Well into its wait of five seconds, which begins once the program runs.
        ASSERT_FALSE(second.waitForFinished(1500));
        const auto signalled = std::chrono::steady_clock::now();
        ASSERT_EQ(::kill(static_cast<pid_t>(second.processId()), signal), 0);
        ASSERT_TRUE(second.waitForFinished(5000));
        EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(2)) << "not the five seconds";
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 1);
        EXPECT_EQ(second.readAllStandardError().toStdString(), "");
    }

    ::kill(static_cast<pid_t>(first.processId()), SIGCONT);
    EXPECT_EQ(logged("Start "), 1u);
    endAndExpectEnd(first, [this] { return logLines(); });
}

// A user's day: a balance on a serial port, its weight asked for by a hot key, typed into
// the focused text field and logged to CSV.
TEST_F(ProgramTest, AHotKeyAsksTheBalanceWhoseWeightIsTypedAndLogged)
{
    const auto weight = std::make_shared<WeightState>(12.34, 0, 0, 1000000);
    const auto balance = PTYSimulator::create(*SimModels::named("mtsics"), weight);
    DeviceProfile profile = balanceOn(balance->start());
    profile.output.csv = CSVOutput{.folder = (folder / "csv").string()};
    ConfigStore(configFile).save(AppConfig{.devices = {profile}});

    TextFieldWindow field;
    ASSERT_TRUE(field.showFocused());
    QProcess& program = start();
    ASSERT_TRUE(waitUntilLaunched());
    press({XK_Control_L}, XK_F5);

    ASSERT_TRUE(field.waitForKey(Qt::Key_Enter, 10000)) << field.text().toStdString();
    EXPECT_EQ(field.text(), QStringLiteral("12.34"));
    ASSERT_TRUE(runEventsUntil([&] { return logged("Output Balance: 12.34 g") == 1; }, 5000));
    const auto csvFiles = test::namesIn(folder / "csv");
    ASSERT_EQ(csvFiles.size(), 1u);
    const std::string csv = test::readText(folder / "csv" / csvFiles[0]);
    EXPECT_EQ(std::ranges::count(csv, '\n'), 2) << csv; // the header and one row
    EXPECT_THAT(csv, HasSubstr("12.34"));

    endAndExpectEnd(program, [this] { return logLines(); });
}

// The weight asked for while the program's own settings window has the keyboard is
// refused, not typed into the settings.
TEST_F(ProgramTest, AWeightIsNotTypedIntoTheProgramsOwnWindow)
{
    const auto weight = std::make_shared<WeightState>(12.34, 0, 0, 1000000);
    const auto balance = PTYSimulator::create(*SimModels::named("mtsics"), weight);
    ConfigStore(configFile).save(AppConfig{.devices = {balanceOn(balance->start())}});

    TextFieldWindow field;
    ASSERT_TRUE(field.showFocused());
    QProcess& program = start();
    ASSERT_TRUE(waitUntilLaunched());
    start(); // brings the running program's settings window up, with the keyboard
    ASSERT_TRUE(runEventsUntil([] { return QApplication::activeWindow() == nullptr; }, 10000));
    ASSERT_TRUE(windowShown(display, "qx Tavro – Settings"));
    press({XK_Control_L}, XK_F5);

    const std::string refused = notTyped("Balance", "12.34 g", "Window or menu of this program active, not typed");
    EXPECT_TRUE(runEventsUntil([&] { return logged(refused) == 1; }, 10000)) << refused;
    EXPECT_EQ(field.text().toStdString(), "");

    endAndExpectEnd(program, [this] { return logLines(); });
}

} // namespace
} // namespace tavro
