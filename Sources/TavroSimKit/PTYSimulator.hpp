#pragma once

#include "TavroPlatform/Bytes.hpp"
#include "TavroPlatform/OwnedFd.hpp"
#include "TavroPlatform/SerialQueue.hpp"
#include "TavroSimKit/PrintSchedule.hpp"
#include "TavroSimKit/PseudoTerminalPair.hpp"
#include "TavroSimKit/SimError.hpp"
#include "TavroSimKit/SimModel.hpp"
#include "TavroSimKit/SimOptions.hpp"
#include "TavroSimKit/WeightState.hpp"

#include <chrono>
#include <memory>
#include <string>

namespace tavro {

// One simulated instrument on a pseudo-terminal. The application opens slavePath() like
// any serial port; what it writes there is cut into commands and answered by the model,
// and in the two print modes the model's value is also printed at a fixed period.
// Everything a started simulator does runs on its own queue, labelled "qx.tavro.sim".
class PTYSimulator final : public std::enable_shared_from_this<PTYSimulator> {
    // The read watch and the print timer hold the simulator weakly, so it only exists
    // behind a shared_ptr.
    class Token {
        explicit Token() = default;
        friend PTYSimulator;
    };

public:
    // Copies the model and keeps the options; opens nothing. The owner keeps the state
    // and may change the weight from any thread at any time.
    static std::shared_ptr<PTYSimulator> create(const SimModel& model, std::shared_ptr<WeightState> state,
                                                SimOptions options = {});
    PTYSimulator(Token, std::unique_ptr<SimModel> model, std::shared_ptr<WeightState> state, SimOptions options);
    // Stops first. Safe on the simulator's own queue, when a handler held the last owner.
    ~PTYSimulator();

    PTYSimulator(const PTYSimulator&) = delete;
    PTYSimulator& operator=(const PTYSimulator&) = delete;

    const SimModel& model() const { return *model_; }
    const std::shared_ptr<WeightState>& state() const { return state_; }
    const SimOptions& options() const { return options_; }
    // Empty until start() succeeds; read it on the thread that called start().
    const std::string& slavePath() const { return slavePath_; }

    // Opens the pseudo-terminal, starts answering (and printing) and returns the slave's
    // path. Called once, never on the simulator's queue; a second call throws SimError
    // with EALREADY. Throws SimError (domain "sim", the system error number) when the
    // pair cannot be opened or the slave cannot be put into raw mode; nothing is then left
    // open and nothing changes. rawMode is there for tests that make that step fail.
    std::string start(const PseudoTerminalPair::RawMode& rawMode = PseudoTerminalPair::makeRaw);

    // Stops printing and reading and closes both sides, so a device on the slave sees a
    // hang-up; waits for a running answer or print. Does nothing before start() and the
    // second time. Not started again afterwards.
    void stop();

    // Schedules one print on the simulator's queue and returns at once. Injected errors
    // apply; nothing is written unless the simulator runs.
    void printNow();

private:
    using Clock = PrintSchedule::Clock;

    // All of these run on queue_.
    void readCommands();
    void handle(const std::string& command);
    void print();
    void send(const std::string& line);
    void write(const Bytes& bytes);
    bool errorInjected() const;
    void scheduleTick(Clock::time_point due);
    void tick(Clock::time_point due);

    const std::unique_ptr<SimModel> model_;
    const std::shared_ptr<WeightState> state_;
    const SimOptions options_;
    const Bytes terminator_;
    std::string slavePath_;
    bool started_ = false;
    SerialQueue queue_;

    // Touched only on queue_ once start() has handed them over.
    OwnedFd master_;
    OwnedFd slave_;
    bool reading_ = false;
    bool printing_ = false;
    std::chrono::milliseconds period_{0};
    Bytes inbuf_;
};

} // namespace tavro
