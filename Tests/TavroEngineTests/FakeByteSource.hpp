#pragma once

#include "TavroCore/Escapes.hpp"
#include "TavroSerial/ByteSource.hpp"

#include <memory>
#include <string>
#include <vector>

namespace tavro {

// A byte source driven by the test: it records start, send and stop in a shared call
// list, each followed by " " and the label when it has one (to tell several sources
// apart), and the test plays the device by calling the handlers it was started with.
class FakeByteSource final : public ByteSource {
public:
    explicit FakeByteSource(std::shared_ptr<std::vector<std::string>> calls, std::string label = {})
        : calls_(std::move(calls)), suffix_(label.empty() ? "" : " " + label)
    {
    }

    void start(DataHandler onData, StateHandler onState) override
    {
        calls_->push_back("start" + suffix_);
        this->onData = std::move(onData);
        this->onState = std::move(onState);
    }
    void send(Bytes bytes) override { calls_->push_back("send " + Escapes::visible(bytes) + suffix_); }
    void stop() override { calls_->push_back("stop" + suffix_); }

    DataHandler onData;
    StateHandler onState;

private:
    std::shared_ptr<std::vector<std::string>> calls_;
    std::string suffix_;
};

} // namespace tavro
