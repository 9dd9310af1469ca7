/*
 * Copies of a handle share one state, so cancelling through one cancels them all.
 */
#include "TavroPlatform/MainLoop.hpp"

#include <limits>

namespace tavro {

void TaskHandle::cancel() const
{
    if (!state_ || state_->cancelled) {
        return;
    }
    state_->cancelled = true;
    // Moved out first, so the hook runs once and what it captured is released afterwards.
    if (auto onCancel = std::move(state_->onCancel)) {
        onCancel();
    }
}

TaskHandle TaskHandle::make(std::function<void()> onCancel)
{
    TaskHandle handle;
    handle.state_ = std::make_shared<State>();
    handle.state_->onCancel = std::move(onCancel);
    return handle;
}

std::chrono::milliseconds::rep saturatingAdd(std::chrono::milliseconds::rep base, MainLoop::Duration delta)
{
    using Rep = std::chrono::milliseconds::rep;
    Rep sum = 0;
    // On overflow the sign of delta tells which end was passed.
    if (__builtin_add_overflow(base, delta.count(), &sum)) {
        return delta.count() > 0 ? std::numeric_limits<Rep>::max() : std::numeric_limits<Rep>::min();
    }
    return sum;
}

} // namespace tavro
