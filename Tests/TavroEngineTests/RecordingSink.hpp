#pragma once

#include "TavroOutput/OutputSink.hpp"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavro::test {

// A sink that records every reading it is handed and answers at once with its reason
// (none: delivered); while holding, it keeps each answer back until the test gives it.
// Calls of several sinks can go into one shared journal to show their order.
class RecordingSink final : public OutputSink {
public:
    struct Call {
        std::string device;
        std::string value;
        std::int64_t counter = 0;
        friend bool operator==(const Call&, const Call&) = default;
    };

    explicit RecordingSink(std::string name, std::shared_ptr<std::vector<std::string>> journal = {})
        : name_(std::move(name)), journal_(std::move(journal))
    {
    }

    std::string name() const override { return name_; }

    void emit(const Reading& reading, const DeviceProfile& profile, std::int64_t counter, Done done) override
    {
        calls.push_back({profile.name.str(), reading.text.str(), counter});
        if (journal_) {
            journal_->push_back(name_ + " " + reading.text.str());
        }
        if (hold) {
            held.push_back(std::move(done));
            return;
        }
        done(reason);
    }

    // Gives the oldest held answer.
    void answer(Result result = std::nullopt)
    {
        auto done = std::move(held.front());
        held.pop_front();
        done(std::move(result));
    }

    Result reason;
    bool hold = false;
    std::vector<Call> calls;
    std::deque<Done> held;

private:
    std::string name_;
    std::shared_ptr<std::vector<std::string>> journal_;
};

} // namespace tavro::test
