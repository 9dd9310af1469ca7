#include "TavroEngine/HotKeyCenter.hpp"

#include <algorithm>

namespace tavro {

HotKeyCenter& HotKeyCenter::shared()
{
    // Never destroyed: shortcuts stay registered until the process ends, and no backend is
    // torn down behind a press still on its way.
    static HotKeyCenter* const center = new HotKeyCenter;
    return *center;
}

HotKeyCenter::HotKeyCenter(std::uint32_t firstID) : nextID_(std::max<std::uint32_t>(firstID, 1)) {}

HotKeyCenter::~HotKeyCenter() = default;

void HotKeyCenter::setBackend(std::shared_ptr<HotKeyBackend> backend, MainLoop& loop)
{
    if (backend_ || !backend) {
        return;
    }
    backend_ = std::move(backend);
    loop_ = &loop;
}

bool HotKeyCenter::installHandler()
{
    if (!handlerInstalled_) {
        handlerInstalled_ = true;
        handlerWorks_ = backend_ && backend_->install([this, weak = std::weak_ptr(alive_)](std::uint32_t id) {
            if (weak.lock()) {
                pressed(id);
            }
        });
    }
    return handlerWorks_;
}

bool HotKeyCenter::registerHotKey(const HotKeySpec& shortcut, Action action)
{
    // Shortcuts that could never fire are refused rather than reported as registered.
    if (!installHandler() || nextID_ > lastID) {
        return false;
    }
    // Used up also when the registration is refused.
    const std::uint32_t id = nextID_++;
    if (!backend_->registerHotKey(shortcut.keyCode, shortcut.carbonModifiers, id)) {
        return false;
    }
    actions_[id] = std::move(action);
    return true;
}

void HotKeyCenter::unregisterAll()
{
    for (const auto& [id, action] : actions_) {
        backend_->unregisterHotKey(id);
    }
    actions_.clear();
}

void HotKeyCenter::fire(std::uint32_t id)
{
    const auto found = actions_.find(id);
    if (found == actions_.end()) {
        return;
    }
    // A copy: the action may unregister itself while it runs.
    const Action action = found->second;
    if (action) {
        action();
    }
}

void HotKeyCenter::pressed(std::uint32_t id)
{
    // The action runs on a turn of its own, not inside the backend's event handling.
    loop_->post([this, weak = std::weak_ptr(alive_), id] {
        if (weak.lock()) {
            fire(id);
        }
    });
}

} // namespace tavro
