#pragma once

#include <cstdint>
#include <functional>

namespace tavro {

// The desktop's system-wide keyboard shortcuts, as the hot-key centre needs them. Shortcuts
// are given in the stored numbering: the key code of the key's position on the keyboard
// (Escape is 53) and a modifier mask of command 256, shift 512, option 2048 and control
// 4096. Each registration carries an id chosen by the caller, never 0, and unique among
// the live registrations. Main thread only.
class HotKeyBackend {
public:
    // Called on the main thread with the id of a registered shortcut each time it is
    // pressed (once per press, not again while the key repeats); 0 when the press cannot
    // be told apart.
    using Pressed = std::function<void(std::uint32_t id)>;

    virtual ~HotKeyBackend() = default;

    // Starts delivering presses to onPressed. False when shortcuts cannot be delivered at
    // all (no display to connect to); registrations made then would never fire.
    virtual bool install(Pressed onPressed) = 0;

    // Takes the shortcut for this process under the id. False when it is refused: the
    // key has no place on this keyboard, another program holds the combination, or this
    // process already does. A refused registration leaves nothing behind.
    virtual bool registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, std::uint32_t id) = 0;

    // Gives the shortcut registered under the id back; an unknown id is ignored.
    virtual void unregisterHotKey(std::uint32_t id) = 0;
};

} // namespace tavro
