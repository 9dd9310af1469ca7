#pragma once

#include "TavroCore/DeviceProfile.hpp"
#include "TavroCore/Reading.hpp"
#include "TavroOutput/OutputSink.hpp"
#include "TavroPlatform/MainLoop.hpp"
#include "TavroPlatform/Uuid.hpp"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavro {

// The readings of every device on their way to the sinks, strictly in arrival order. One
// drain at a time runs on the main loop: it takes the oldest entry, hands it to each sink
// in turn, waiting for one to finish before the next begins, reports the sinks' reasons
// ("name: reason") and goes on until the queue is empty. Main thread only.
//
// A sink that answers at once lets the drain go on in the same loop iteration, without
// recursion; one that answers later resumes it through the loop. The drain holds the
// owner handed to enqueue() until the queue is empty, and the owner must own this queue,
// so neither goes away under a running drain.
class OutputQueue {
public:
    // A reading that had not passed all its sinks when it was taken out.
    struct Unfinished {
        Reading reading;
        std::shared_ptr<const DeviceProfile> profile;
        // "name: reason" of its sinks that had already failed.
        std::vector<std::string> errors;
    };

    using Sinks = std::vector<std::shared_ptr<OutputSink>>;
    // The running number passed to the sinks, read when the entry is taken out.
    using CounterOf = std::function<std::int64_t(const Uuid& deviceID)>;
    // Called once per reading after its last sink; errors is empty when every sink delivered.
    using Delivered =
        std::function<void(const Reading& reading, const DeviceProfile& profile, std::vector<std::string> errors)>;

    OutputQueue(MainLoop& loop, Sinks sinks, CounterOf counterOf, Delivered delivered);

    OutputQueue(const OutputQueue&) = delete;
    OutputQueue& operator=(const OutputQueue&) = delete;

    const Sinks& sinks() const { return sinks_; }
    // True from the first enqueue until the drain has emptied the queue.
    bool draining() const { return draining_; }
    // Entries not yet taken out.
    std::size_t waiting() const { return queue_.size(); }

    // Appends the entry; unless a drain runs, posts one that keeps owner alive. A session's
    // profile never changes, so its readings share one copy.
    void enqueue(Reading reading, std::shared_ptr<const DeviceProfile> profile, std::shared_ptr<void> owner);

    // Takes out every reading that has not passed all its sinks, without waiting for them:
    // the one the sinks are working on first, with its reasons so far, then the waiting
    // ones, oldest first. Nothing is delivered for them; the drain stops (draining() is
    // false) and the answer of a sink still working on one of them is ignored.
    std::vector<Unfinished> takeUnfinished();

private:
    struct Entry {
        Reading reading;
        std::shared_ptr<const DeviceProfile> profile;
    };
    // The entry the sinks are working on.
    struct Delivery {
        Entry entry;
        std::int64_t counter = 0;
        std::vector<std::string> errors;
        std::size_t nextSink = 0;
    };

    // Runs until the queue is empty or a sink has not answered yet.
    void drain(const std::shared_ptr<void>& owner);
    // Starts the next sink; false when it has not answered yet.
    bool emitToNextSink(const std::shared_ptr<void>& owner);
    void record(const OutputSink& sink, const OutputSink::Result& result);

    MainLoop& loop_;
    const Sinks sinks_;
    const CounterOf counterOf_;
    const Delivered delivered_;
    std::deque<Entry> queue_;
    std::optional<Delivery> current_;
    bool draining_ = false;
    // Counts the runs ended by takeUnfinished(); posted work and sink answers of an ended
    // run do nothing.
    std::uint64_t run_ = 0;
};

} // namespace tavro
