#include "TavroSimKit/PTYSimulator.hpp"

#include "Support/PseudoTerminal.hpp"
#include "TavroSimKit/MTSICSSim.hpp"
#include "TavroSimKit/SimError.hpp"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <future>
#include <string>

namespace tavro {
namespace {

using namespace std::chrono_literals;
using test::TerminalLine;

constexpr auto patience = 5s;

std::shared_ptr<WeightState> weight()
{
    return std::make_shared<WeightState>(8.09, 0, 0, 1e6);
}

// What this process's descriptors are open on.
std::vector<std::string> openFiles()
{
    std::vector<std::string> targets;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        targets.push_back(std::filesystem::read_symlink(entry.path(), error).string());
    }
    return targets;
}

long countOf(const std::vector<std::string>& files, const std::string& target)
{
    return std::count(files.begin(), files.end(), target);
}

TEST(PTYSimulatorLifecycleTests, SlaveThatCannotBeMadeRawFailsTheStartWithNothingLeftOpen)
{
    auto sim = PTYSimulator::create(MTSICSSim{}, weight());
    const auto ptmxBefore = countOf(openFiles(), "/dev/ptmx");
    std::string slavePath;
    try {
        sim->start([&](int fd) {
            slavePath = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd)).string();
            return EIO;
        });
        FAIL() << "start() succeeded";
    } catch (const SimError& error) {
        EXPECT_EQ(SimError::domain, "sim");
        EXPECT_EQ(error.code(), EIO);
        EXPECT_NE(std::string(error.what()).find("(sim error 5)"), std::string::npos) << error.what();
    }
    ASSERT_EQ(slavePath.rfind("/dev/pts/", 0), 0u) << slavePath;
    const auto after = openFiles();
    EXPECT_EQ(countOf(after, slavePath), 0);
    EXPECT_EQ(countOf(after, "/dev/ptmx"), ptmxBefore);
    EXPECT_EQ(sim->slavePath(), "");

    // Nothing was left half set: stopping is harmless and a real start still works.
    sim->stop();
    TerminalLine line(sim->start());
    line.write("SI\r\n");
    EXPECT_EQ(line.read(18), "S S       8.09 g\r\n");
}

TEST(PTYSimulatorLifecycleTests, DestroyingARunningSimulatorHangsUpTheLine)
{
    auto sim = PTYSimulator::create(MTSICSSim{}, weight());
    TerminalLine line(sim->start());
    sim.reset();
    EXPECT_TRUE(line.waitForHangUp());
}

// Holds its answer until the test has let go of the simulator, so that the simulator's
// last owner is the read handler on the simulator's own queue; says when it is destroyed
// with its simulator.
class GatedModel final : public SimModel {
public:
    struct Gates {
        std::promise<void> answering;
        std::shared_future<void> released;
        // The name of the thread that destroyed the simulator's copy.
        std::promise<std::string> destroyed;
    };

    explicit GatedModel(std::shared_ptr<Gates> gates) : gates_(std::move(gates)) {}
    GatedModel(const GatedModel&) = default;
    ~GatedModel() override
    {
        if (owner_) {
            char name[16] = {};
            ::pthread_getname_np(::pthread_self(), name, sizeof name);
            gates_->destroyed.set_value(name);
        }
    }

    std::unique_ptr<SimModel> clone() const override
    {
        auto copy = std::make_unique<GatedModel>(*this);
        copy->owner_ = true;
        return copy;
    }
    std::string_view id() const override { return "gated"; }
    std::string_view terminator() const override { return "\\r\\n"; }
    std::string printLine(const WeightState&, std::string_view, int) const override { return "value"; }
    SimReply respond(std::string_view, WeightState&, std::string_view, int) const override
    {
        gates_->answering.set_value();
        gates_->released.wait_for(patience);
        return SimReply({"answer"});
    }
    std::string_view errorLine() const override { return "error"; }

private:
    std::shared_ptr<Gates> gates_;
    bool owner_ = false;
};

TEST(PTYSimulatorLifecycleTests, LastOwnerLettingGoOnTheSimulatorsQueueDoesNotDeadlock)
{
    auto gates = std::make_shared<GatedModel::Gates>();
    std::promise<void> release;
    gates->released = release.get_future().share();
    auto destroyed = gates->destroyed.get_future();
    auto answering = gates->answering.get_future();

    auto sim = PTYSimulator::create(GatedModel(gates), weight());
    TerminalLine line(sim->start());
    line.write("go\r\n");
    ASSERT_EQ(answering.wait_for(patience), std::future_status::ready);
    sim.reset();
    release.set_value();

    // The handler finishes its answer, then stops and destroys the simulator on its own
    // queue. (The hang-up that follows at once discards the answer unread.)
    ASSERT_EQ(destroyed.wait_for(patience), std::future_status::ready);
    EXPECT_EQ(destroyed.get(), "qx.tavro.sim");
    EXPECT_TRUE(line.waitForHangUp());
}

} // namespace
} // namespace tavro
