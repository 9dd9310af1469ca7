// Qt and gtest first: the X headers define macros (None, Bool, KeyPress) that clash with them.
#include "Support/TempFolder.hpp"
#include "Support/XvfbServer.hpp"
#include "TavroConfig/ConfigStore.hpp"
#include "TavroCore/TemplateLibrary.hpp"
#include "TavroSimKit/PTYSimulator.hpp"
#include "TavroSimKit/SimModels.hpp"
#include "TavroTypingTests/TextFieldWindow.hpp"

#include <QApplication>
#include <QProcess>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>

namespace tavro {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using test::TempFolder;
using test::XvfbServer;

const HotKeySpec controlF5{.keyCode = 96, .carbonModifiers = 4096, .display = "⌃F5"};

// Whether a top-level window with this title is on the screen.
bool windowShown(Display* display, const std::string& title)
{
    Window root, parent;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        return false;
    }
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    bool found = false;
    for (unsigned index = 0; index < count && !found; ++index) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[index], &attributes) || attributes.map_state != IsViewable) {
            continue;
        }
        Atom type;
        int format;
        unsigned long length, remaining;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[index], name, 0, 1024, False, utf8, &type, &format, &length,
                               &remaining, &data) == Success && data) {
            found = std::string(reinterpret_cast<char*>(data), length) == title;
            XFree(data);
        }
    }
    XFree(children);
    return found;
}

// The program on a private X server, with folders of its own.
class ProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new XvfbServer;
        if (server->running()) {
            ::setenv("DISPLAY", server->display().c_str(), 1);
            ::setenv("QT_QPA_PLATFORM", "xcb", 1);
            app = new QApplication(argc, argv);
        }
    }

    static void TearDownTestSuite()
    {
        delete app;
        app = nullptr;
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(server->running()) << server->error();
        display = XOpenDisplay(server->display().c_str());
        ASSERT_NE(display, nullptr);
        std::filesystem::create_directories(folder / "run");
        ::chmod((folder / "run").c_str(), 0700);
    }

    void TearDown() override
    {
        for (auto& process : processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        }
        if (display) {
            XCloseDisplay(display);
        }
    }

    QProcess& start()
    {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", QString::fromStdString(server->display()));
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString((folder / "config").string()));
        environment.insert("XDG_STATE_HOME", QString::fromStdString((folder / "state").string()));
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((folder / "run").string()));
        environment.insert("QX_TAVRO_CONFIG", QString::fromStdString(configFile.string()));
        environment.insert("LSAN_OPTIONS", "suppressions=" QX_TAVRO_LEAK_SUPPRESSIONS);
        environment.remove("QX_TAVRO_SHOW_SETTINGS");
        auto& process = *processes.emplace_back(std::make_unique<QProcess>());
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QX_TAVRO_PROGRAM, {});
        EXPECT_TRUE(process.waitForStarted());
        return process;
    }

    std::vector<std::string> logLines() const
    {
        std::vector<std::string> lines;
        std::ifstream file(folder / "state" / "Logs" / "qx_tavro_dev.log");
        for (std::string line; std::getline(file, line);) {
            lines.push_back(line.substr(line.find(' ') + 1));
        }
        return lines;
    }

    std::size_t logged(std::string_view start) const
    {
        const auto lines = logLines();
        return std::ranges::count_if(lines, [&](const std::string& line) { return line.starts_with(start); });
    }

    // Launching has finished once the permission line is written.
    bool waitUntilLaunched() const
    {
        return runEventsUntil([this] { return logged("Post events permission") > 0; }, 10000);
    }

    static void endAndExpectEnd(QProcess& process, const std::function<std::vector<std::string>()>& lines)
    {
        process.terminate(); // SIGTERM
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
        ASSERT_FALSE(lines().empty());
        EXPECT_EQ(lines().back(), "End");
    }

    void press(std::vector<KeySym> modifiers, KeySym key) const
    {
        const auto code = [this](KeySym symbol) { return XKeysymToKeycode(display, symbol); };
        for (const KeySym modifier : modifiers) {
            XTestFakeKeyEvent(display, code(modifier), True, CurrentTime);
        }
        XTestFakeKeyEvent(display, code(key), True, CurrentTime);
        XTestFakeKeyEvent(display, code(key), False, CurrentTime);
        for (const KeySym modifier : modifiers) {
            XTestFakeKeyEvent(display, code(modifier), False, CurrentTime);
        }
        XSync(display, False);
    }

    static inline XvfbServer* server = nullptr;
    static inline QApplication* app = nullptr;
    static inline int argc = 1;
    static inline char name[] = "TavroProgramTests";
    static inline char* argv[] = {name, nullptr};

    TempFolder folder{"tavro-program"};
    std::filesystem::path configFile = folder / "config.json";
    Display* display = nullptr;
    std::vector<std::unique_ptr<QProcess>> processes;
};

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

// A user's day: a balance on a serial port, its weight asked for by a hot key, typed into
// the focused text field and logged to CSV.
TEST_F(ProgramTest, AHotKeyAsksTheBalanceWhoseWeightIsTypedAndLogged)
{
    const auto weight = std::make_shared<WeightState>(12.34, 0, 0, 1000000);
    const auto balance = PTYSimulator::create(*SimModels::named("mtsics"), weight);
    const std::string port = balance->start();

    const auto templates = TemplateLibrary::builtIn();
    const auto mtsics = std::ranges::find(templates, Text("mettler-mtsics"), &DeviceTemplate::id);
    ASSERT_NE(mtsics, templates.end());
    DeviceProfile profile = mtsics->makeProfile(Text("Balance"), SourceKind::Serial{.path = port});
    ASSERT_EQ(profile.triggers[0].command, Text("SI\\r\\n"));
    profile.triggers[0].hotKey = controlF5;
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

} // namespace
} // namespace tavro
