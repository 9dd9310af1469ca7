#pragma once

#include <thread>

namespace tavro {

// The handle of a detection running on its own thread (AutoDetect::start). Stopping
// it, or dropping it, asks the detection to end and waits until it has: the current
// capture ends early, no further capture is made and no callback runs afterwards.
class DetectionTask {
public:
    DetectionTask() = default;
    explicit DetectionTask(std::jthread thread) : thread_(std::move(thread)) {}
    DetectionTask(DetectionTask&&) = default;
    // Stops the detection held so far before taking the other one.
    DetectionTask& operator=(DetectionTask&& other);
    ~DetectionTask() { stop(); }

    // Waits for the thread, which is quick once asked to end. From one of the
    // detection's own callbacks it only asks, since the thread cannot wait for itself.
    // Safe twice, and on a detection that has already finished.
    void stop();

private:
    std::jthread thread_;
};

} // namespace tavro
