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
#include <string>
#include <vector>

namespace tavro {

// Types a reading, rendered through the profile's typing template, into the application in
// front: as key events carrying the text, or through the clipboard and the paste shortcut
// with the clipboard put back afterwards. Runs on the main thread; its pauses are timers on
// the main loop, so the loop keeps running (and the clipboard stays served) meanwhile. The
// loop, keyboard and pasteboard must outlive the typer.
class KeystrokeTyper final : public OutputSink {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    // Whether keys typed now would reach this program's own windows or menus.
    using OwnWindowsHaveKeyboard = std::function<bool()>;

    // The clock gives the time of the template's date and time placeholders.
    KeystrokeTyper(MainLoop& loop, KeyboardEvents& keyboard, Pasteboard& pasteboard,
                   OwnWindowsHaveKeyboard ownWindowsHaveKeyboard = [] { return false; },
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

    // Refuses (typing paused, no permission to post events, secure input on, the keyboard
    // with this program's own windows or menus, an application in front that the profile
    // does not allow), else notes the window that has the keyboard, renders the template,
    // waits up to 50 x 20 ms for the user to let go of modifier keys, and types or pastes.
    // A reading goes into that one window or stops: should the keyboard move to this
    // program's own windows or menus, or to any other window, before the next keys, it
    // stops there, and the reason names what had gone out already, since that is left in
    // the field and the next reading would run into it.
    void emit(const Reading& reading, const DeviceProfile& profile, std::int64_t counter, Done done) override;

    // Key events: text in chunks of at most 20 UTF-16 units, each followed by a pause of
    // delayMs when it is positive; keys pressed one by one, each followed by a pause of
    // delayMs but at least 5 ms when delayMs is positive. Into the window that has the
    // keyboard now, stopping as emit() does.
    void type(const std::vector<OutputToken>& tokens, std::int64_t delayMs, Done done);

    // Each text through the clipboard and the paste shortcut, followed by 80 ms; keys as key
    // events followed by delayMs when positive; 150 ms at the end, then the clipboard's
    // former contents are put back. Stops as type() does (a text counts as gone out once
    // its shortcut is pressed), and puts the clipboard back then.
    void paste(const std::vector<OutputToken>& tokens, std::int64_t delayMs, Done done);

    // Text as consecutive chunks of at most 20 UTF-16 units; a chunk never ends between the
    // two halves of a surrogate pair.
    static std::vector<std::u16string> chunks(std::u16string_view units);

private:
    struct Step {
        std::function<void()> action;
        std::int64_t pauseMs = 0; // after the action; none when not positive
        // Sends keys to whatever has the keyboard at that moment.
        bool sendsKeys = false;
        // What the keys put into the field, as the Output tab's preview shows it.
        std::string preview;
    };
    // One reading on its way.
    struct Delivery {
        std::vector<Step> steps;
        std::size_t next = 0;
        // The window that had the keyboard when the reading set out.
        std::uint64_t window = 0;
        // The previews of the steps that have sent their keys.
        std::string typed;
    };
    struct State {
        TaskHandle pause;
        // Set between a paste's save and its restore.
        std::optional<std::vector<PasteboardItem>> savedClipboard;
    };

    std::optional<std::string> refusal(const TypingOutput& typing);
    // The device's template, cut once and again only when the profile's template changes.
    const OutputTemplate& templateFor(const DeviceProfile& profile, const TypingOutput& typing);
    std::vector<Step> typeSteps(const std::vector<OutputToken>& tokens, std::int64_t delayMs);
    std::vector<Step> pasteSteps(const std::vector<OutputToken>& tokens, std::int64_t delayMs);
    // Bound for the window that has the keyboard now.
    std::shared_ptr<Delivery> newDelivery(std::vector<Step> steps);
    void waitForModifiers(int reads, std::function<void()> then);
    void run(std::shared_ptr<Delivery> delivery, Done done);
    // Why the next keys must not go out: the keyboard is no longer where the reading began.
    std::optional<std::string> stop(const Delivery& delivery);
    void restoreClipboard();
    void after(std::int64_t ms, std::function<void()> then);

    MainLoop& loop_;
    KeyboardEvents& keyboard_;
    Pasteboard& pasteboard_;
    OwnWindowsHaveKeyboard ownWindowsHaveKeyboard_;
    Clock clock_;
    std::string name_;
    bool paused_ = false;
    std::map<Uuid, OutputTemplate> templates_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace tavro
