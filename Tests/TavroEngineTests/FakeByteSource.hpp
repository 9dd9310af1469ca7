#pragma once

#include "TavroCore/Escapes.hpp"
#include "TavroSerial/ByteSource.hpp"

#include <memory>
#include <string>
#include <vector>

namespace tavro {

// A byte source driven by the test: it records start, send and stop in a shared call
// list, and the test plays the device by calling the handlers it was started with.
class FakeByteSource final : public ByteSource {
public:
    explicit FakeByteSource(std::shared_ptr<std::vector<std::string>> calls) : calls_(std::move(calls)) {}

    void start(DataHandler onData, StateHandler onState) override
    {
        calls_->push_back("start");
        this->onData = std::move(onData);
        this->onState = std::move(onState);
    }
    void send(Bytes bytes) override { calls_->push_back("send " + Escapes::visible(bytes)); }
    void stop() override { calls_->push_back("stop"); }

    DataHandler onData;
    StateHandler onState;

private:
    std::shared_ptr<std::vector<std::string>> calls_;
};

} // namespace tavro
