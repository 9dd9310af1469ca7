#pragma once

#include "TavroCore/DeviceProfile.hpp"
#include "TavroPlatform/Signal.hpp"

#include <functional>

namespace tavro {

// The device editor's working copy of a profile, which its header and tabs edit. Nothing
// here reaches the configuration: the editor hands the copy to the model on Apply.
// Main thread only.
class DraftHolder {
public:
    explicit DraftHolder(DeviceProfile draft) : draft_(std::move(draft)) {}

    DraftHolder(const DraftHolder&) = delete;
    DraftHolder& operator=(const DraftHolder&) = delete;

    // Notified after every change of the copy, also one that leaves it equal.
    Signal<> changed;

    const DeviceProfile& draft() const { return draft_; }

    // A user's edit of the copy.
    void edit(const std::function<void(DeviceProfile&)>& change)
    {
        change(draft_);
        changed.notify();
    }

    // Discard: the copy becomes the stored profile.
    void replace(DeviceProfile draft)
    {
        draft_ = std::move(draft);
        changed.notify();
    }

private:
    DeviceProfile draft_;
};

} // namespace tavro
