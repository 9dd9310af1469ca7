#pragma once

// Qt and gtest first: the X headers define macros (None, Bool, KeyPress) that clash with them.
#include "Support/TempFolder.hpp"
#include "Support/XvfbApplication.hpp"
#include "TavroProgramTests/TrayHost.hpp"

#include <QPoint>
#include <QProcess>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro {

// The log line of a reading that was not typed for the typer's reason (its text-table key).
std::string notTyped(const std::string& device, const std::string& value, const char* reason);

// Whether a top-level window with this title is on the screen.
bool windowShown(Display* display, const std::string& title);
// Asks the window to close, as a window manager's close button does.
void closeWindow(Display* display, const std::string& title);

// The program on a private X server with a tray, as on a user's desktop, and with folders
// of its own. A fixture that sets withTray to false in its constructor runs without one.
class ProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Starts qx_tavro; its output goes to this process's unless the mode says otherwise.
    QProcess& start(QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels);
    std::vector<std::string> logLines() const;
    std::size_t logged(std::string_view start) const;
    // Launching has finished once the permission line is written.
    bool waitUntilLaunched() const;
    static void endAndExpectEnd(QProcess& process, const std::function<std::vector<std::string>()>& lines);
    void press(std::vector<KeySym> modifiers, KeySym key) const;
    // Presses and lets go of a mouse button at a point of the screen.
    void click(QPoint point, unsigned button) const;
    // Whether a client holds the keyboard, as an open menu does; keys go to it then.
    bool keyboardGrabbed() const;

    static inline test::XvfbApplication* desktop = nullptr;

    bool withTray = true;
    std::optional<test::TrayHost> tray;
    // The program's session bus; without one it puts its icon into the X tray.
    std::optional<QString> sessionBus;
    test::TempFolder folder{"tavro-program"};
    std::filesystem::path configFile = folder / "config.json";
    Display* display = nullptr;
    std::vector<std::unique_ptr<QProcess>> processes;
};

} // namespace tavro
