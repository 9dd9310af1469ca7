#pragma once

#include "TavroApp/Tray/TrayHostWatcher.hpp"
#include "TavroPlatform/MainLoop.hpp"

#include <QObject>

#include <chrono>
#include <functional>

namespace tavro {

// Keeps the program within the user's reach where no tray shows its icon (a bare X
// server, a desktop without a tray, a panel that starts later): when no tray has appeared
// by the end of the grace period, a line on standard error says so and the settings window
// is shown; and whenever no tray is there, closing the last window ends the program. A
// tray that appears later gets the icon all the same, and from then on closing windows
// ends nothing. Main thread only; needs a QApplication. trays must outlive the fallback.
class MissingTrayFallback final : public QObject {
public:
    static constexpr std::chrono::milliseconds defaultGracePeriod{5000};

    MissingTrayFallback(MainLoop& loop, TrayHostWatcher& trays, std::chrono::milliseconds gracePeriod,
                        std::function<void()> showSettings);
    ~MissingTrayFallback() override;

    MissingTrayFallback(const MissingTrayFallback&) = delete;
    MissingTrayFallback& operator=(const MissingTrayFallback&) = delete;

private:
    void graceOver();
    void lastWindowClosed();

    TrayHostWatcher& trays_;
    std::function<void()> showSettings_;
    TaskHandle grace_;
};

} // namespace tavro
