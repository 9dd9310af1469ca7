#pragma once

#include "TavroEngine/SourceFactory.hpp"
#include "TavroPlatform/KeyboardEvents.hpp"
#include "TavroPlatform/MainLoop.hpp"
#include "TavroPlatform/Pasteboard.hpp"
#include "TavroPlatform/ScriptRunner.hpp"
#include "TavroPlatform/UserFolders.hpp"
#include "TavroSerial/PortEnumerator.hpp"

#include <chrono>
#include <functional>
#include <memory>

namespace tavro {

// The desktop services that the engine hands down to everything it makes, so that nothing
// below the application reaches a global for them. The application fills it from the real
// implementations; a test from fakes or from the real parts it wants:
//   Platform{.loop = loop, .keyboard = keys, .pasteboard = clipboard, .scripts = scripts,
//            .folders = [&] { return folders; }, .watchPorts = [] { return nullptr; }}
// The services referred to must outlive the engine and whatever it made from them.
struct Platform {
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    MainLoop& loop;
    KeyboardEvents& keyboard;
    Pasteboard& pasteboard;
    ScriptRunner& scripts;
    // The user's folders, asked anew wherever they are used (the CSV logs' default folder).
    std::function<UserFolders()> folders = UserFolders::current;
    // Wall-clock time of readings, monitor entries and log rows.
    Clock clock = [] { return std::chrono::system_clock::now(); };
    // The byte source of each connection attempt.
    SourceFactory makeSource = makeByteSource;
    // The serial ports present now; empty for udev's list.
    PortEnumerator::Scan scanPorts;
    // The watch for ports that come and go; empty for udev's. One that gives null leaves
    // the list unwatched.
    PortEnumerator::MonitorFactory watchPorts;

    // An enumerator on the loop with this platform's scan and watch.
    std::unique_ptr<PortEnumerator> makePortEnumerator() const
    {
        return std::make_unique<PortEnumerator>(loop, scanPorts, watchPorts);
    }
};

} // namespace tavro
