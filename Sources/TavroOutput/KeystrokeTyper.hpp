#pragma once

#include "TavroCore/OutputFormatter.hpp"
#include "TavroCore/OutputTemplate.hpp"
#include "TavroOutput/OutputSink.hpp"
#include "TavroPlatform/KeyboardEvents.hpp"
#include "TavroPlatform/MainLoop.hpp"
#include "TavroPlatform/Pasteboard.hpp"
#include "TavroPlatform/Uuid.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavro {

// Types a reading, rendered through the profile's typing template, into the application in
// front: as key events carrying the text, or through the clipboard and the paste shortcut
// with the clipboard put back afterwards. Runs on the main thread; its pauses are timers on
// the main loop or kept by the keyboard, so the loop keeps running (and the clipboard stays
// served) meanwhile. The loop, keyboard and pasteboard must outlive the typer.
//
// A reading waits while the user holds a modifier key or a pointer button (at most 50 looks
// 20 ms apart), so that the user's own shortcuts and clicks keep their meaning; it then goes
// into the one window that has the keyboard, or stops: each step of keys goes out only
// while that window has the keyboard and no client holds it, in one send that no other
// program can come between. Typed readings whose pauses add up to no more than
// wholeReadingPauseMs go out whole in one such step, so that a window change during them
// takes effect after them. Pastes, longer pauses and keys waiting for a spare keycode go
// step by step; a stop part-way names what had gone out, since that is left in the field
// and the next reading would run into it. A pasted text stays on the clipboard until the
// window's program has fetched it.
class KeystrokeTyper final : public OutputSink {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // The longest pauses that one step of keys may hold: the keyboard keeps them while no
    // other program is served.
    static constexpr std::int64_t wholeReadingPauseMs = 50;
    // The longest wait for the window's program to fetch a pasted text.
    static constexpr std::int64_t pasteFetchTimeoutMs = 2000;

    // The clock gives the time of the template's date and time placeholders.
    KeystrokeTyper(MainLoop& loop, KeyboardEvents& keyboard, Pasteboard& pasteboard,
                   Clock clock = std::chrono::system_clock::now);
    // Drops an emit in progress (its done is never called) and puts a clipboard that a
    // paste has replaced back at once.
    ~KeystrokeTyper() override;

    KeystrokeTyper(const KeystrokeTyper&) = delete;
    KeystrokeTyper& operator=(const KeystrokeTyper&) = delete;

    std::string name() const override { return name_; }

    // Written by the engine from the configuration; a paused typer refuses every emit.
    bool paused() const { return paused_; }
    void setPaused(bool paused) { paused_ = paused; }

    // Refuses (typing paused, no permission to post events, secure input on, an application
    // in front that the profile does not allow), else renders the template, waits up to
    // 50 x 20 ms for the user to let go of modifier keys and pointer buttons, and types or
    // pastes into the window that has the keyboard then. Refused as well when that window
    // is one of this program's (the keys would fill in its forms), when no window has the
    // keyboard, or when a client holds it (a menu, a window switcher).
    void emit(const Reading& reading, const DeviceProfile& profile, std::int64_t counter, Done done) override;

    // Key events: text in chunks of at most 20 UTF-16 units, each followed by a pause of
    // delayMs when it is positive; keys pressed one by one, each followed by a pause of
    // delayMs but at least 5 ms when delayMs is positive. Waits for the user and stops as
    // emit() does.
    void type(const std::vector<OutputToken>& tokens, std::int64_t delayMs, Done done);

    // Each text through the clipboard and the paste shortcut, followed by a wait until the
    // window's program has fetched it, at least 80 ms and at most pasteFetchTimeoutMs; keys
    // as key events followed by delayMs when positive; 150 ms at the end, then the
    // clipboard's former contents are put back. Stops as type() does (a text counts as gone
    // out once its shortcut is pressed), or when a text is not fetched in time, and puts the
    // clipboard back then.
    void paste(const std::vector<OutputToken>& tokens, std::int64_t delayMs, Done done);

    // Text as consecutive chunks of at most 20 UTF-16 units; a chunk never ends between the
    // two halves of a surrogate pair.
    static std::vector<std::u16string> chunks(std::u16string_view units);

private:
    // Keys with what they put into the field, as the Output tab's preview shows it.
    struct Input {
        KeyInput keys;
        std::string preview; // of a key or a paste; a text shows as its own characters
    };
    // Work that goes out at once, followed by a pause on the loop.
    struct Step {
        std::function<void()> prepare; // the clipboard's part, before the keys
        std::vector<Input> inputs;      // sent as one, their pauses kept by the keyboard
        std::int64_t pauseMs = 0;
        // A paste: the pause lasts until the window's program has fetched the text.
        bool awaitsFetch = false;
    };
    // One reading on its way.
    struct Delivery {
        std::vector<Step> steps;
        std::size_t next = 0;
        // How far the next step has gone: its clipboard part, and its keys when they wait
        // for a spare keycode.
        bool prepared = false;
        std::size_t sentInputs = 0;
        std::size_t sentUnits = 0;
        // The looks that found the user holding a modifier key or a pointer button.
        int busyLooks = 0;
        // The window that had the keyboard when the reading set out; none until the user
        // has let go.
        std::optional<std::uint64_t> window;
        // The focus window of the last send, whose program fetches a paste.
        std::uint64_t focus = 0;
        // What the keys sent so far put into the field.
        std::string typed;
        // The paste waiting for its fetch: how long it has waited, how many of the fetches
        // have been looked at, and what the field held before it.
        std::int64_t fetchWaitedMs = 0;
        std::size_t fetchesSeen = 0;
        std::size_t typedBeforePaste = 0;
    };
    struct State {
        TaskHandle pause;
        // Set between a paste's save and its restore.
        std::optional<std::vector<PasteboardItem>> savedClipboard;
    };

    std::optional<std::string> refusal(const TypingOutput& typing);
    // The device's template, cut once and again only when the profile's template changes.
    const OutputTemplate& templateFor(const DeviceProfile& profile, const TypingOutput& typing);
    static std::vector<Step> typeSteps(const std::vector<OutputToken>& tokens, std::int64_t delayMs);
    std::vector<Step> pasteSteps(const std::vector<OutputToken>& tokens, std::int64_t delayMs);
    void start(std::vector<Step> steps, Done done);
    void run(std::shared_ptr<Delivery> delivery, Done done);
    // While the wait for the user lasts, nothing goes out; after it, the user's modifiers
    // are lifted for the keys.
    static WhileUserHolds whileUserHolds(const Delivery& delivery);
    void lookAgainLater(std::shared_ptr<Delivery> delivery, Done done);
    void awaitFetch(std::shared_ptr<Delivery> delivery, Done done, std::int64_t ms);
    bool fetchedByWindow(Delivery& delivery);
    // The step's keys that have not gone out yet.
    static std::vector<KeyInput> unsent(const Delivery& delivery, const Step& step);
    // Notes how far the step's keys went, and what they put into the field.
    static void advance(Delivery& delivery, const Step& step, const KeysSent& sent);
    // Why the reading stopped, with what had gone out.
    static std::string stopReason(const Delivery& delivery, KeysHalt halt);
    void saveClipboard();
    void restoreClipboard();
    void after(std::int64_t ms, std::function<void()> then);

    MainLoop& loop_;
    KeyboardEvents& keyboard_;
    Pasteboard& pasteboard_;
    Clock clock_;
    std::string name_;
    bool paused_ = false;
    std::map<Uuid, OutputTemplate> templates_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace tavro
