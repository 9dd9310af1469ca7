#pragma once

#include "TavroCore/Trigger.hpp"
#include "TavroPlatform/HotKeyBackend.hpp"
#include "TavroPlatform/MainLoop.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace tavro {

// The process's global keyboard shortcuts: registers them with the desktop through a
// backend and runs the action stored for a shortcut when it is pressed, on a later turn of
// the main loop. Each registration gets an id from 1 upwards that is never given again,
// also not after unregisterAll(); 0 is never an id. Main thread only.
class HotKeyCenter {
public:
    using Action = std::function<void()>;

    // Ids are handed out up to this one; registrations after it are refused.
    static constexpr std::uint32_t lastID = 4294967294u;

    // The one centre of the application, made on first use (safe against concurrent first
    // use) and never destroyed, so its shortcuts stay registered until the process ends.
    static HotKeyCenter& shared();

    // Tests make their own centres; firstID lets them start near the end of the range.
    explicit HotKeyCenter(std::uint32_t firstID = 1);
    // Unregisters nothing: the backend it shares decides what happens to the shortcuts.
    ~HotKeyCenter();

    HotKeyCenter(const HotKeyCenter&) = delete;
    HotKeyCenter& operator=(const HotKeyCenter&) = delete;

    // Set once, at start, before the first registration; later calls are ignored. The loop
    // must outlive the centre.
    void setBackend(std::shared_ptr<HotKeyBackend> backend, MainLoop& loop);

    // Registers the shortcut's key code and modifiers (its display text is not used) and
    // stores the action under a new id. True when the desktop accepted it; false when it
    // refused it (held by another program, already registered here), when presses cannot
    // be delivered at all (no backend, or it could not be installed), or when the ids are
    // used up. Nothing is stored then.
    bool registerHotKey(const HotKeySpec& shortcut, Action action);

    // Unregisters every shortcut registered here and forgets their actions. Ids go on
    // growing.
    void unregisterAll();

    // Runs the action stored under the id; an id without one does nothing. The action may
    // register or unregister shortcuts, its own included.
    void fire(std::uint32_t id);

    // Starts the backend's delivery of presses: done by the first registration, once per
    // centre, also when it fails. Whether delivery works.
    bool installHandler();

private:
    struct Alive {};

    void pressed(std::uint32_t id);

    std::shared_ptr<HotKeyBackend> backend_;
    MainLoop* loop_ = nullptr;
    std::map<std::uint32_t, Action> actions_;
    std::uint32_t nextID_;
    bool handlerInstalled_ = false;
    bool handlerWorks_ = false;
    // Presses are posted to the loop; they find the centre through this while it lives.
    std::shared_ptr<Alive> alive_ = std::make_shared<Alive>();
};

} // namespace tavro
