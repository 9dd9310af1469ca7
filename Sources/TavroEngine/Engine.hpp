#pragma once

#include "TavroConfig/AppConfig.hpp"
#include "TavroCore/DeviceProfile.hpp"
#include "TavroCore/Reading.hpp"
#include "TavroEngine/DeviceSession.hpp"
#include "TavroEngine/DeviceStatus.hpp"
#include "TavroEngine/OutputQueue.hpp"
#include "TavroEngine/Platform.hpp"
#include "TavroOutput/KeystrokeTyper.hpp"
#include "TavroOutput/OutputSink.hpp"
#include "TavroPlatform/Signal.hpp"
#include "TavroPlatform/Uuid.hpp"
#include "TavroSerial/PortEnumerator.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro {

// The observable fields of an Engine; a notification names the one that changed.
enum class EngineField { config, statuses, ports };

// Runs every configured device. It keeps one DeviceStatus per configured device, enabled
// or not, and one DeviceSession per enabled one; each new configuration is reconciled by
// comparing whole profiles, so that unchanged devices keep running untouched. Every
// reading a session emits goes into one output queue, which delivers the readings of all
// devices in arrival order through the sinks. It watches the serial ports and reconnects
// idle serial devices at once when the list is announced. Commands, triggers and test
// lines reach the sessions only through the engine.
//
// Main thread only. Lives behind a shared_ptr (create()): the session hooks and the port
// handler hold it weakly, and a running drain holds it until the queue is empty.
//
// Notifications: config when a stored configuration differs, ports when a stored list
// differs, statuses on every store into the table (also of the same status) and on every
// removal. Observers must not call mutating operations re-entrantly; they post instead.
class Engine final : public std::enable_shared_from_this<Engine> {
    class Token {
        explicit Token() = default;
        friend Engine;
    };

public:
    using Sinks = OutputQueue::Sinks;
    using Statuses = std::map<Uuid, std::shared_ptr<DeviceStatus>>;
    using Ports = PortEnumerator::Ports;
    // Called once per delivered reading; errors holds "sink name: reason" per failing sink.
    using EmittedHook = std::function<void(const Reading& reading, const DeviceProfile& profile,
                                           const std::vector<std::string>& errors)>;

    // Holds the configuration and starts nothing: no statuses, sessions or port watching
    // until start() or apply(). Without sinks the outputs are the engine's typer, a CSV
    // logger and the spreadsheet bridge, in that order; an empty list means no outputs.
    static std::shared_ptr<Engine> create(Platform platform, AppConfig config,
                                          std::optional<Sinks> sinks = std::nullopt);
    Engine(Token, Platform platform, AppConfig config, std::optional<Sinks> sinks);
    ~Engine();

    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Signal<EngineField> changed;

    // The menu-bar value; called on the main loop after every sink has run.
    EmittedHook onEmitted;
    // The application log; called right after onEmitted.
    EmittedHook onEmittedLog;
    // Port path as shown and stored in profiles -> the path actually opened. A serial
    // device whose path is a key counts as present.
    std::map<std::string, std::string> portAliases;
    // The path opened for a port path as shown: its alias, else the path itself.
    std::string openedPath(const std::string& path) const;

    // The desktop services the engine was made with; the windows take their main loop,
    // keyboard and user folders from here too.
    const Platform& platform() const { return platform_; }
    const AppConfig& config() const { return config_; }
    // One per configured device, keyed by the profile's id.
    const Statuses& statuses() const { return statuses_; }
    // The device's status, or null when no configured device has that id.
    std::shared_ptr<DeviceStatus> status(const Uuid& deviceID) const;
    // As last announced by the port watch or shown with showPorts().
    const Ports& ports() const { return ports_; }
    const Sinks& sinks() const { return output_.sinks(); }
    // The keystroke sink; paused while the configuration's typing is paused, whether or
    // not it is among the sinks.
    const KeystrokeTyper& typer() const { return *typer_; }
    bool draining() const { return output_.draining(); }

    // Starts watching the ports (the first announcement stores the list) and applies the
    // engine's configuration. Called once.
    void start();

    // Reconciles with the new configuration: removed devices lose session and status;
    // then, profile by profile in order, each gets its status (kept, or new) with the
    // profile's name; an unchanged profile keeps its session, a changed one is stopped and
    // started anew, a disabled one has no session and shows disconnected. Where several
    // profiles share an id they share one status, and a later one replaces the session.
    void apply(AppConfig config);

    // Stops every session and the port watching; configuration, statuses, aliases, hooks
    // and the output queue stay, and a running drain goes on.
    void shutdown();

    // Takes every reading that has not passed all its sinks out of the output queue, for
    // the end of the program, which waits for no output: the one the sinks are working on
    // first, with the reasons its sinks gave so far, then the waiting ones, oldest first.
    // None of them is delivered (no hooks, no status change); a sink answering later is
    // ignored, and draining() is false afterwards.
    std::vector<OutputQueue::Unfinished> takeUnfinished();

    // Makes the list the current ports (notifies only when it differs); reconnects nothing.
    void showPorts(Ports ports);

    // Hands a command in escape notation to the device's session, which sends it or logs
    // why not. Without a session (no such device, disabled, shut down) nothing happens.
    void send(const Uuid& deviceID, std::string_view command, const std::string& label);

    // Sends the first trigger with that id of the first profile with that id, labelled
    // with the trigger's name; nothing when either is missing.
    void trigger(const Uuid& deviceID, const Uuid& triggerID);

    // Processes the decoded line as one frame received by the device's session (counted
    // and delivered, but without an rx entry, the framer or the byte count); nothing
    // without a session.
    void injectTestFrame(const Uuid& deviceID, std::string_view line);

private:
    void startSession(const DeviceProfile& profile, const std::shared_ptr<DeviceStatus>& status);
    std::optional<std::string> resolvePort(const std::string& path, const std::optional<PortMatch>& match) const;
    void portsAnnounced(const Ports& ports);
    void storePorts(Ports ports);
    void enqueue(const Reading& reading, std::shared_ptr<const DeviceProfile> profile);
    void delivered(const Reading& reading, const DeviceProfile& profile, const std::vector<std::string>& errors);

    const Platform platform_;
    AppConfig config_;
    Statuses statuses_;
    Ports ports_;
    const std::shared_ptr<KeystrokeTyper> typer_;
    const std::unique_ptr<PortEnumerator> enumerator_;
    std::map<Uuid, std::shared_ptr<DeviceSession>> sessions_;
    OutputQueue output_;
};

} // namespace tavro
