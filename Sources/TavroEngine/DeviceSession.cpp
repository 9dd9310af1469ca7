#include "TavroEngine/DeviceSession.hpp"

#include "TavroCore/Escapes.hpp"
#include "TavroCore/Loc.hpp"
#include "TavroEngine/MonitorTexts.hpp"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>
#include <utility>

namespace tavro {

namespace {

std::string hostAndPort(const SourceKind::TCP& tcp)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, tcp.port).ptr;
    return tcp.host.str() + ":" + std::string(digits, end);
}

bool fileExists(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::exists(path, error);
}

} // namespace

std::shared_ptr<DeviceSession> DeviceSession::create(DeviceProfile profile, std::shared_ptr<DeviceStatus> status,
                                                     MainLoop& loop, SourceFactory makeSource, Clock clock)
{
    return std::make_shared<DeviceSession>(Token{}, std::move(profile), std::move(status), loop,
                                           std::move(makeSource), std::move(clock));
}

DeviceSession::DeviceSession(Token, DeviceProfile profile, std::shared_ptr<DeviceStatus> status, MainLoop& loop,
                             SourceFactory makeSource, Clock clock)
    : profile_(std::move(profile)),
      status_(std::move(status)),
      loop_(loop),
      makeSource_(makeSource ? std::move(makeSource) : SourceFactory(makeByteSource)),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })),
      framer_(profile_.framing, framerLimit),
      parser_(profile_.parse)
{
}

DeviceSession::~DeviceSession()
{
    // Their work would find the session gone; cancelling keeps repeating timers from
    // ticking on in the loop for nothing.
    for (const auto& timer : intervalTimers_) {
        timer.cancel();
    }
    retryWork_.cancel();
    idleWork_.cancel();
}

void DeviceSession::start()
{
    stopped_ = false;
    if (const auto& error = parser_.compileError()) {
        status_->setLastError(*error);
        log(MonitorKind::error, {}, *error);
    }
    connect();
    const std::weak_ptr<DeviceSession> weak = weak_from_this();
    for (const auto& trigger : profile_.triggers) {
        if (!trigger.intervalMs || *trigger.intervalMs < minimumInterval.count()) {
            continue;
        }
        intervalTimers_.push_back(loop_.repeat(
            std::chrono::milliseconds(*trigger.intervalMs),
            [weak, command = trigger.command.str(), label = trigger.name.str()] {
                if (auto self = weak.lock()) {
                    self->send(command, label);
                }
            }));
    }
}

void DeviceSession::stop()
{
    stopped_ = true;
    for (const auto& timer : intervalTimers_) {
        timer.cancel();
    }
    intervalTimers_.clear();
    retryWork_.cancel();
    retryWork_ = {};
    idleWork_.cancel();
    idleWork_ = {};
    releaseSource();
    status_->setState(SourceState::Disconnected{});
}

void DeviceSession::connect()
{
    if (stopped_) {
        return;
    }
    releaseSource();
    if (const auto* tcp = profile_.source.tcp()) {
        const std::string path = hostAndPort(*tcp);
        status_->setResolvedPath(path);
        openSource(path);
        return;
    }
    const auto& serial = *profile_.source.serial();
    std::optional<std::string> port;
    if (resolvePath) {
        port = resolvePath(serial.path.str(), serial.match);
    }
    if (!port && fileExists(serial.path.str())) {
        port = serial.path.str();
    }
    if (!port) {
        status_->setState(SourceState::Disconnected{Loc::loc("Port not available")});
        status_->setResolvedPath(std::nullopt);
        scheduleRetry();
        return;
    }
    status_->setResolvedPath(*port);
    openSource(openPath ? openPath(*port) : *port);
}

void DeviceSession::cancelRetry()
{
    retryWork_.cancel();
}

void DeviceSession::openSource(const std::string& path)
{
    source_ = makeSource_(profile_.source, path, profile_.serial);
    const auto generation = ++sourceGeneration_;
    // The source reports connecting itself. Reports are copied onto the main loop in the
    // order they were made; those of a source already stopped are dropped there, as a
    // source promises nothing more after stop() (a TCP source's trailing disconnected may
    // be on its way when the session reacts to the failure before it).
    const std::weak_ptr<DeviceSession> weak = weak_from_this();
    MainLoop* loop = &loop_;
    source_->start(
        [weak, loop, generation](Bytes bytes) {
            loop->post([weak, generation, bytes = std::move(bytes)] {
                if (auto self = weak.lock(); self && self->isCurrentSource(generation)) {
                    self->received(bytes);
                }
            });
        },
        [weak, loop, generation](SourceState state) {
            loop->post([weak, generation, state = std::move(state)] {
                if (auto self = weak.lock(); self && self->isCurrentSource(generation)) {
                    self->stateChanged(state);
                }
            });
        });
}

bool DeviceSession::isCurrentSource(std::uint64_t generation) const
{
    return source_ && generation == sourceGeneration_;
}

void DeviceSession::releaseSource()
{
    if (auto source = std::exchange(source_, nullptr)) {
        source->stop();
    }
}

void DeviceSession::received(const Bytes& bytes)
{
    // Posted before stop(), run after it: the status may already be the next session's.
    if (stopped_) {
        return;
    }
    status_->addReceived(static_cast<std::int64_t>(bytes.size()));
    log(MonitorKind::rx, bytes, Escapes::visible(bytes));
    const auto overflowsBefore = framer_.overflowCount();
    for (const auto& frame : framer_.feed(bytes)) {
        handleFrame(frame);
    }
    if (framer_.overflowCount() > overflowsBefore) {
        log(MonitorKind::error, {}, Loc::loc("Buffer overflow: no line ending detected. Check framing settings."));
    }
    if (const auto* gap = std::get_if<FramingRule::IdleGap>(&profile_.framing.value)) {
        armIdleFlush(gap->milliseconds);
    }
}

void DeviceSession::armIdleFlush(std::int64_t gapMs)
{
    idleWork_.cancel();
    const auto delay = std::max(std::chrono::milliseconds(gapMs), minimumIdleGap);
    idleWork_ = loop_.postAfter(delay, [weak = weak_from_this()] {
        if (auto self = weak.lock(); self && !self->stopped_) {
            self->flushFramer();
        }
    });
}

void DeviceSession::flushFramer()
{
    if (auto frame = framer_.flush()) {
        handleFrame(*frame);
    }
}

void DeviceSession::handleFrame(const Bytes& frame)
{
    const auto now = clock_();
    const ParseResult result = parser_.parse(frame, profile_.name, now);
    if (const Text* text = result.deviceError()) {
        status_->setLastError(Loc::loc("Device reports: {text}", {{"text", text->str()}}));
        log(MonitorKind::error, frame, Loc::loc("Device error: {text}", {{"text", text->str()}}));
        return;
    }
    if (const Text* text = result.noMatch()) {
        log(MonitorKind::dropped, frame, Loc::loc("not recognized: {text}", {{"text", text->str()}}));
        return;
    }
    const Reading* reading = result.reading();
    if (!reading) { // ignored
        return;
    }
    status_->setLastReading(*reading);
    const FilterDecision decision = filter_.decide(*reading, profile_.output.filter, now);
    if (const auto* drop = decision.drop()) {
        log(MonitorKind::dropped, frame, MonitorTexts::dropped(*reading, drop->reason));
        return;
    }
    status_->incrementCounter();
    status_->setLastEmitted(*reading);
    log(MonitorKind::reading, frame, MonitorTexts::emitted(*reading));
    if (onEmit) {
        onEmit(*reading, profile_);
    }
}

void DeviceSession::stateChanged(const SourceState& state)
{
    if (stopped_) {
        return;
    }
    status_->setState(state);
    if (std::holds_alternative<SourceState::Connected>(state.value)) {
        connected();
    } else if (const auto* failure = std::get_if<SourceState::Failed>(&state.value)) {
        failed(failure->reason);
    } else if (const auto* end = std::get_if<SourceState::Disconnected>(&state.value); end && end->reason) {
        failed(*end->reason);
    }
}

void DeviceSession::connected()
{
    retryDelay_ = firstRetryDelay;
    status_->setLastError(std::nullopt);
    log(MonitorKind::info, {}, Loc::loc("connected: {path}", {{"path", status_->resolvedPath().value_or("")}}));
    const std::string label = Loc::loc("Start (label)");
    for (const auto& command : profile_.initCommands) {
        send(command.str(), label);
    }
}

void DeviceSession::failed(const std::string& reason)
{
    status_->setLastError(reason);
    log(MonitorKind::error, {}, reason);
    releaseSource();
    // What the device sent before the line broke is still a frame.
    flushFramer();
    scheduleRetry();
}

void DeviceSession::scheduleRetry()
{
    if (stopped_) {
        return;
    }
    retryWork_.cancel();
    retryWork_ = loop_.postAfter(retryDelay_, [weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->connect();
        }
    });
    retryDelay_ = std::min(retryDelay_ * 2, maximumRetryDelay);
}

void DeviceSession::send(std::string_view command, const std::string& label)
{
    Bytes bytes = Escapes::decode(command);
    if (!source_ || !status_->isConnected()) {
        log(MonitorKind::error, {}, Loc::loc("{label}: not connected", {{"label", label}}));
        return;
    }
    source_->send(bytes);
    std::string text = Escapes::visible(bytes);
    log(MonitorKind::tx, std::move(bytes), std::move(text));
}

void DeviceSession::log(MonitorKind kind, Bytes bytes, std::string text)
{
    status_->log(MonitorEntry{.time = clock_(), .kind = kind, .bytes = std::move(bytes), .text = std::move(text)});
}

} // namespace tavro
