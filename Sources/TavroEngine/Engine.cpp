/*
 * Turns a configuration into running device sessions and carries their readings to the outputs.
 * apply() compares the new profiles with the previous ones and stops, starts or keeps sessions
 * accordingly; startSession() wires each session back to the engine through hooks for finding
 * ports and for emitting. An emitted reading goes into the output queue, which reports back to
 * delivered() for the device's status and the outer hooks. Sessions and statuses sit in two tables
 * under the same device id, and a status can exist without a session. Port announcements take a
 * separate path that wakes idle serial sessions.
 */
#include "TavroEngine/Engine.hpp"

#include "TavroCore/Escapes.hpp"
#include "TavroOutput/AppleEventsBridge.hpp"
#include "TavroOutput/CSVLogger.hpp"

#include <filesystem>
#include <set>
#include <system_error>
#include <utility>
#include <variant>

namespace tavro {

namespace {

bool fileExists(const std::string& path)
{
    // With an error code the check does not throw: a path that cannot be examined counts as
    // absent.
    std::error_code error;
    return !path.empty() && std::filesystem::exists(path, error);
}

// Tells which sessions a port announcement must leave alone. Failed and disconnected ones are not
// busy and may be connected at once.
bool isBusy(const SourceState& state)
{
    return std::holds_alternative<SourceState::Connected>(state.value) ||
           std::holds_alternative<SourceState::Connecting>(state.value);
}

} // namespace

std::shared_ptr<Engine> Engine::create(Platform platform, AppConfig config, std::optional<Sinks> sinks)
{
    // make_shared needs a public constructor; the Token, which only the engine can make, still
    // keeps others from calling it.
    return std::make_shared<Engine>(Token{}, std::move(platform), std::move(config), std::move(sinks));
}

// Members are initialized in the order of their declaration, not of this list: platform_ has to
// stay declared before typer_, enumerator_ and output_, which are built from it. The parameter has
// been moved from by then, so the initializers read the member. The typer is made even when the
// caller supplies sinks.
Engine::Engine(Token, Platform platform, AppConfig config, std::optional<Sinks> sinks)
    : platform_(std::move(platform)),
      config_(std::move(config)),
      typer_(std::make_shared<KeystrokeTyper>(platform_.loop, platform_.keyboard, platform_.pasteboard,
                                              platform_.clock)),
      enumerator_(platform_.makePortEnumerator()),
      output_(
          platform_.loop,
          sinks ? std::move(*sinks)
                : Sinks{typer_, std::make_shared<CSVLogger>(platform_.loop, platform_.folders),
                        std::make_shared<AppleEventsBridge>(platform_.scripts)},
          // The queue is a member, so these never outlive the engine.
          [this](const Uuid& deviceID) {
              // A device may be removed while its readings still wait in the queue; its counter
              // then reads as 0.
              const auto status = this->status(deviceID);
              return status ? status->counter() : 0;
          },
          [this](const Reading& reading, const DeviceProfile& profile, std::vector<std::string> errors) {
              delivered(reading, profile, errors);
          })
{
    typer_->setPaused(config_.general.typingPaused);
}

Engine::~Engine()
{
    // Stopped sources close at once instead of whenever their queues let go.
    for (const auto& [id, session] : sessions_) {
        session->stop();
    }
}

std::shared_ptr<DeviceStatus> Engine::status(const Uuid& deviceID) const
{
    const auto found = statuses_.find(deviceID);
    return found == statuses_.end() ? nullptr : found->second;
}

void Engine::start()
{
    // The engine owns the enumerator and so this handler; a strong reference here would be a cycle
    // that keeps the engine alive for good. It is set before monitoring starts so that the first
    // announcement finds it.
    enumerator_->onChange = [weak = weak_from_this()](const Ports& ports) {
        if (auto self = weak.lock()) {
            self->portsAnnounced(ports);
        }
    };
    enumerator_->startMonitoring();
    apply(config_);
}

// Works in three passes: sessions of removed devices go first, then their statuses, then each
// configured profile is brought up to date. A session is stopped before its status is dropped or
// handed on, so that it cannot write into it later.
void Engine::apply(AppConfig config)
{
    // The old configuration stays in this local until the end, because previousByID points into
    // its profiles.
    const AppConfig previous = std::exchange(config_, std::move(config));
    std::map<Uuid, const DeviceProfile*> previousByID;
    for (const auto& profile : previous.devices) {
        previousByID.try_emplace(profile.id, &profile); // the first of an id counts
    }
    if (!(config_ == previous)) {
        changed.notify(EngineField::config);
    }
    typer_->setPaused(config_.general.typingPaused);

    std::set<Uuid> configured;
    for (const auto& profile : config_.devices) {
        configured.insert(profile.id);
    }
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        if (configured.contains(it->first)) {
            ++it;
            continue;
        }
        it->second->stop();
        it = sessions_.erase(it);
    }
    for (auto it = statuses_.begin(); it != statuses_.end();) {
        if (configured.contains(it->first)) {
            ++it;
            continue;
        }
        it = statuses_.erase(it);
        changed.notify(EngineField::statuses);
    }

    for (const auto& profile : config_.devices) {
        auto status = this->status(profile.id);
        if (!status) {
            status = std::make_shared<DeviceStatus>(profile.id, profile.name.str());
        }
        status->setName(profile.name.str());
        statuses_[profile.id] = status;
        changed.notify(EngineField::statuses);

        const auto running = sessions_.find(profile.id);
        if (running != sessions_.end()) {
            const auto before = previousByID.find(profile.id);
            // Compares whole profiles, so a changed name alone restarts the session. If two
            // profiles of a first configuration share an id, the second finds the first one's
            // session running but no previous profile, and replaces it.
            if (before != previousByID.end() && *before->second == profile) {
                continue;
            }
            running->second->stop();
            sessions_.erase(running);
        }
        // Also reached by an unchanged profile that has no session. That is how start() gets
        // devices running, although it applies the configuration already held.
        if (profile.enabled) {
            startSession(profile, status);
        } else {
            // Clears a leftover state or reason; after the stop above the state is already this
            // one, and storing it again notifies nobody.
            status->setState(SourceState::Disconnected{});
        }
    }
}

std::string Engine::openedPath(const std::string& path) const
{
    const auto alias = portAliases.find(path);
    return alias == portAliases.end() ? path : alias->second;
}

void Engine::startSession(const DeviceProfile& profile, const std::shared_ptr<DeviceStatus>& status)
{
    auto session = DeviceSession::create(profile, status, platform_.loop, platform_.makeSource, platform_.clock);
    // The engine owns the session and the session owns its hooks, so they hold the engine weakly
    // to avoid a cycle. The hooks must be in place before start(), which already connects.
    const std::weak_ptr<Engine> weak = weak_from_this();
    session->resolvePath = [weak](const std::string& path,
                                  const std::optional<PortMatch>& match) -> std::optional<std::string> {
        const auto self = weak.lock();
        return self ? self->resolvePort(path, match) : std::nullopt;
    };
    session->openPath = [weak](const std::string& path) {
        const auto self = weak.lock();
        return self ? self->openedPath(path) : path;
    };
    // The session runs this profile for good: its readings share one copy in the queue.
    session->onEmit = [weak, shared = std::make_shared<const DeviceProfile>(profile)](const Reading& reading,
                                                                                    const DeviceProfile&) {
        if (const auto self = weak.lock()) {
            self->enqueue(reading, shared);
        }
    };
    // Entered before start(), so that the table already holds the session when its first status
    // changes are notified.
    sessions_[profile.id] = session;
    session->start();
}

// Tries the alias table, then the announced ports, then the file system, and the first hit wins.
// The last step admits a path that exists but was not matched in the list. Without a result the
// session reports the port as unavailable and retries.
std::optional<std::string> Engine::resolvePort(const std::string& path, const std::optional<PortMatch>& match) const
{
    if (portAliases.contains(path)) {
        return path; // shown as configured; openPath gives the target
    }
    if (auto port = PortEnumerator::resolve(path, match, ports_)) {
        return port;
    }
    if (fileExists(path)) {
        return path;
    }
    return std::nullopt;
}

void Engine::shutdown()
{
    // The table is emptied before the first stop, so anything that runs during the stops finds no
    // session. The loop walks the detached map, which lives until the loop ends.
    for (const auto& [id, session] : std::exchange(sessions_, {})) {
        session->stop();
    }
    enumerator_->stopMonitoring();
}

std::vector<OutputQueue::Unfinished> Engine::takeUnfinished()
{
    return output_.takeUnfinished();
}

void Engine::showPorts(Ports ports)
{
    storePorts(std::move(ports));
}

void Engine::storePorts(Ports ports)
{
    if (ports == ports_) {
        return;
    }
    ports_ = std::move(ports);
    changed.notify(EngineField::ports);
}

void Engine::portsAnnounced(const Ports& ports)
{
    // An equal list is not stored or notified again, but the sessions below are still looked at.
    storePorts(ports);
    // A copy: connecting calls back into the engine's hooks.
    std::vector<std::shared_ptr<DeviceSession>> sessions;
    for (const auto& [id, session] : sessions_) {
        sessions.push_back(session);
    }
    for (const auto& session : sessions) {
        // Checked per session inside the loop, not while copying, since connecting an earlier one
        // may have changed the state of a later one.
        if (session->stopped() || session->profile().source.tcp() || isBusy(session->status()->state())) {
            continue;
        }
        // Otherwise the pending retry would fire later and replace the source opened here.
        session->cancelRetry();
        session->connect();
    }
}

void Engine::send(const Uuid& deviceID, std::string_view command, const std::string& label)
{
    if (const auto session = sessions_.find(deviceID); session != sessions_.end()) {
        const auto keep = session->second; // the session's notifications may reach observers
        keep->send(command, label);
    }
}

void Engine::trigger(const Uuid& deviceID, const Uuid& triggerID)
{
    for (const auto& profile : config_.devices) {
        if (profile.id != deviceID) {
            continue;
        }
        for (const auto& trigger : profile.triggers) {
            if (trigger.id == triggerID) {
                // Copies: sending notifies observers, which may post a new configuration.
                const std::string command = trigger.command.str();
                const std::string label = trigger.name.str();
                send(deviceID, command, label);
                return;
            }
        }
        // Stops here even when the trigger was not found, so a later profile with the same id is
        // not searched.
        return; // only the first profile of an id counts
    }
}

void Engine::injectTestFrame(const Uuid& deviceID, std::string_view line)
{
    if (const auto session = sessions_.find(deviceID); session != sessions_.end()) {
        // Holds the session for the whole call, even if its table entry is removed meanwhile.
        const auto keep = session->second;
        keep->handleFrame(Escapes::decode(line));
    }
}

void Engine::enqueue(const Reading& reading, std::shared_ptr<const DeviceProfile> profile)
{
    // The strong reference lets a running drain keep the engine until the waiting readings are
    // through.
    output_.enqueue(reading, std::move(profile), shared_from_this());
}

// Runs once a reading has passed its sinks. If the device has been removed by then, only the
// status part is skipped; the hooks still get the reading.
void Engine::delivered(const Reading& reading, const DeviceProfile& profile, const std::vector<std::string>& errors)
{
    if (const auto status = this->status(profile.id)) {
        for (const auto& error : errors) {
            status->log(MonitorEntry{.time = platform_.clock(), .kind = MonitorKind::error, .text = error});
        }
        // Two errors give two monitor entries, but only the first becomes the last error. A
        // delivery without errors clears the previous text. This does not depend on the monitor,
        // so it also works while that is paused.
        status->setLastError(errors.empty() ? std::nullopt : std::optional(errors.front()));
    }
    // Copies, so that a hook may replace itself.
    if (const EmittedHook hook = onEmitted) {
        hook(reading, profile, errors);
    }
    if (const EmittedHook hook = onEmittedLog) {
        hook(reading, profile, errors);
    }
}

} // namespace tavro
