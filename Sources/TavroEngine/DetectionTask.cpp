#include "TavroEngine/DetectionTask.hpp"

namespace tavro {

DetectionTask& DetectionTask::operator=(DetectionTask&& other)
{
    if (this != &other) {
        stop();
        thread_ = std::move(other.thread_);
    }
    return *this;
}

void DetectionTask::stop()
{
    if (!thread_.joinable()) {
        return;
    }
    thread_.request_stop();
    if (thread_.get_id() == std::this_thread::get_id()) {
        // Its callback is the last thing the thread does; it ends on its own.
        thread_.detach();
        return;
    }
    thread_.join();
}

} // namespace tavro
