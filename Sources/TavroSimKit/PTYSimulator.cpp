#include "TavroSimKit/PTYSimulator.hpp"

#include "TavroCore/Escapes.hpp"
#include "TavroSimKit/PrintSchedule.hpp"
#include "TavroSimKit/SimCommands.hpp"
#include "TavroSimKit/SimError.hpp"
#include "TavroSimKit/SimRandom.hpp"

#include <unistd.h>

#include <cerrno>

namespace tavro {

namespace {

constexpr std::size_t readChunk = 512;

} // namespace

std::shared_ptr<PTYSimulator> PTYSimulator::create(const SimModel& model, std::shared_ptr<WeightState> state,
                                                   SimOptions options)
{
    return std::make_shared<PTYSimulator>(Token{}, model.clone(), std::move(state), std::move(options));
}

PTYSimulator::PTYSimulator(Token, std::unique_ptr<SimModel> model, std::shared_ptr<WeightState> state,
                           SimOptions options)
    : model_(std::move(model)),
      state_(std::move(state)),
      options_(std::move(options)),
      terminator_(Escapes::decode(model_->terminator())),
      queue_("qx.tavro.sim")
{
}

PTYSimulator::~PTYSimulator()
{
    // The handlers reach the simulator weakly and find it gone, so this waits at most for
    // one of them to notice. On the queue itself, sync runs inline.
    stop();
}

std::string PTYSimulator::start(const PseudoTerminalPair::RawMode& rawMode)
{
    if (started_) {
        throw SimError("Starting the simulator again", EALREADY);
    }
    auto pair = PseudoTerminalPair::open(rawMode);
    started_ = true;
    slavePath_ = pair.slavePath;

    queue_.sync([this, &pair] {
        master_ = std::move(pair.master);
        slave_ = std::move(pair.slave);
        reading_ = true;
        queue_.watch(master_.get(), [weak = weak_from_this()](short) {
            if (const auto self = weak.lock()) {
                self->readCommands();
            }
        });
        if (const auto period = options_.printPeriod()) {
            period_ = *period;
            printing_ = true;
            scheduleTick(PrintSchedule::after(Clock::now(), period_));
        }
    });
    return slavePath_;
}

void PTYSimulator::stop()
{
    queue_.sync([this] {
        printing_ = false;
        reading_ = false;
        // Unwatched before closing, so the queue never polls a number the system may
        // hand out again.
        queue_.unwatch();
        master_.reset();
        slave_.reset();
    });
}

void PTYSimulator::printNow()
{
    queue_.async([weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->print();
        }
    });
}

void PTYSimulator::scheduleTick(Clock::time_point due)
{
    const auto delay = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now());
    queue_.asyncAfter(delay, [weak = weak_from_this(), due] {
        if (const auto self = weak.lock()) {
            self->tick(due);
        }
    });
}

void PTYSimulator::tick(Clock::time_point due)
{
    if (!printing_) {
        return;
    }
    const auto now = Clock::now();
    if (now < due) {
        // The queue waits at most some weeks at a time; a longer period is not over yet.
        scheduleTick(due);
        return;
    }
    printNow();
    scheduleTick(PrintSchedule::next(due, now, period_));
}

void PTYSimulator::readCommands()
{
    if (!reading_ || !master_.isOpen()) {
        return;
    }
    std::uint8_t chunk[readChunk];
    while (true) {
        const auto got = ::read(master_.get(), chunk, sizeof chunk);
        if (got <= 0) {
            break;
        }
        inbuf_.insert(inbuf_.end(), chunk, chunk + got);
    }
    for (const auto& command : SimCommands::take(inbuf_, model_->singleCharCommands())) {
        handle(command);
    }
}

void PTYSimulator::handle(const std::string& command)
{
    if (errorInjected()) {
        send(std::string(model_->errorLine()));
        return;
    }
    const auto reply = model_->respond(command, *state_, options_.unit, options_.decimals);
    if (!reply) {
        return;
    }
    for (const auto& line : *reply) {
        send(line);
    }
}

void PTYSimulator::print()
{
    if (errorInjected()) {
        send(std::string(model_->errorLine()));
        return;
    }
    if (const auto frame = model_->printBytes(*state_, options_.unit, options_.decimals)) {
        write(*frame);
        return;
    }
    send(model_->printLine(*state_, options_.unit, options_.decimals));
}

void PTYSimulator::send(const std::string& line)
{
    auto bytes = SimCommands::encodeLine(line);
    bytes.insert(bytes.end(), terminator_.begin(), terminator_.end());
    write(bytes);
}

void PTYSimulator::write(const Bytes& bytes)
{
    // The master does not block: what it cannot take at once is dropped, as an
    // instrument's output is lost when nobody reads it.
    std::size_t written = 0;
    while (master_.isOpen() && written < bytes.size()) {
        const auto count = ::write(master_.get(), bytes.data() + written, bytes.size() - written);
        if (count <= 0) {
            return;
        }
        written += static_cast<std::size_t>(count);
    }
}

bool PTYSimulator::errorInjected() const
{
    // No draw at all without a chance of error.
    return options_.errorRate > 0 && options_.errorRate > SimRandom::unit();
}

} // namespace tavro
