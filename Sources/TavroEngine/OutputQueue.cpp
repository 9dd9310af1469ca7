/*
 * Takes queued readings through the sinks one at a time, as a loop that can pause. enqueue() posts
 * a drain; drain() moves the front entry into current_, calls emitToNextSink() until nextSink
 * reaches the end, then reports the result. While an answer is pending, current_ and draining_
 * stay set, and the posted answer re-enters drain(). takeUnfinished() clears this state and raises
 * run_, so work posted earlier does nothing.
 */
#include "TavroEngine/OutputQueue.hpp"

#include <utility>

namespace tavro {

OutputQueue::OutputQueue(MainLoop& loop, Sinks sinks, CounterOf counterOf, Delivered delivered)
    : loop_(loop), sinks_(std::move(sinks)), counterOf_(std::move(counterOf)), delivered_(std::move(delivered))
{
}

void OutputQueue::enqueue(Reading reading, std::shared_ptr<const DeviceProfile> profile, std::shared_ptr<void> owner)
{
    queue_.push_back({std::move(reading), std::move(profile)});
    if (draining_) {
        return; // the running drain takes it
    }
    draining_ = true;
    // run is a copy: if takeUnfinished() comes first, run_ goes from 0 to 1, the copy stays 0 and
    // this drain never starts.
    loop_.post([this, owner = std::move(owner), run = run_] {
        if (run == run_) {
            drain(owner);
        }
    });
}

std::vector<OutputQueue::Unfinished> OutputQueue::takeUnfinished()
{
    std::vector<Unfinished> unfinished;
    if (current_) {
        unfinished.push_back({std::move(current_->entry.reading), std::move(current_->entry.profile),
                              std::move(current_->errors)});
        current_.reset();
    }
    for (auto& entry : queue_) {
        unfinished.push_back({std::move(entry.reading), std::move(entry.profile), {}});
    }
    queue_.clear();
    draining_ = false;
    // Without a new number, a late answer from the ended run would be recorded against a reading
    // of the next one.
    ++run_;
    return unfinished;
}

void OutputQueue::drain(const std::shared_ptr<void>& owner)
{
    while (true) {
        // A resumed drain finds current_ still set and carries on with its next sink and the
        // counter already read.
        if (!current_) {
            if (queue_.empty()) {
                draining_ = false;
                return;
            }
            Entry entry = std::move(queue_.front());
            queue_.pop_front();
            // Now, not at enqueue: readings counted while an earlier one was being typed
            // all see the count as it stands when their turn comes.
            const std::int64_t counter = counterOf_(entry.profile->id);
            current_.emplace(Delivery{.entry = std::move(entry), .counter = counter});
        }
        if (current_->nextSink < sinks_.size()) {
            if (!emitToNextSink(owner)) {
                return; // the sink's answer resumes the drain
            }
            continue;
        }
        // Cleared before the callback, so a takeUnfinished() called from it does not return this
        // finished reading. draining_ is still true, so a reading enqueued there is taken by this
        // loop.
        Delivery done = std::move(*current_);
        current_.reset();
        delivered_(done.entry.reading, *done.entry.profile, std::move(done.errors));
    }
}

bool OutputQueue::emitToNextSink(const std::shared_ptr<void>& owner)
{
    struct Answer {
        bool emitReturned = false;
        std::optional<OutputSink::Result> result;
    };
    // Advanced before the answer, so a resumed drain starts at the following sink: with two sinks
    // it goes 0, 1, 2, and 2 ends the reading.
    const std::shared_ptr<OutputSink>& sink = sinks_[current_->nextSink++];
    auto answer = std::make_shared<Answer>();
    sink->emit(current_->entry.reading, *current_->entry.profile, current_->counter,
               [this, owner, answer, sink = sink.get(), run = run_](OutputSink::Result result) {
                   // An answer given during emit() is only stored; the code below records it and
                   // returns true, so drain() loops instead of nesting.
                   if (!answer->emitReturned) {
                       answer->result = std::move(result);
                       return;
                   }
                   // Resumed through the loop rather than from inside the sink's own
                   // completion, which may still have work to finish after calling us.
                   loop_.post([this, owner, sink, run, result = std::move(result)] {
                       if (run != run_) {
                           return; // its reading was taken out unfinished
                       }
                       record(*sink, result);
                       drain(owner);
                   });
               });
    answer->emitReturned = true;
    if (!answer->result) {
        return false;
    }
    record(*sink, *answer->result);
    return true;
}

void OutputQueue::record(const OutputSink& sink, const OutputSink::Result& result)
{
    // A result holds the reason for a failure; an empty one means delivered.
    if (result) {
        current_->errors.push_back(sink.name() + ": " + *result);
    }
}

} // namespace tavro
