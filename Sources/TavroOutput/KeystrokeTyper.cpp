#include "TavroOutput/KeystrokeTyper.hpp"

#include "TavroCore/Loc.hpp"

#include <unicode/unistr.h>

#include <algorithm>
#include <chrono>

namespace tavro {

namespace {

constexpr std::size_t chunkUnits = 20;
constexpr int modifierReads = 50;
constexpr std::int64_t modifierPollMs = 20;
constexpr std::int64_t minimumKeyPauseMs = 5;
constexpr std::int64_t pastePauseMs = 80;
constexpr std::int64_t restorePauseMs = 150;

KeyboardKey keyboardKey(SpecialKey key)
{
    switch (key) {
    case SpecialKey::tab: return KeyboardKey::tab;
    case SpecialKey::enter: return KeyboardKey::keypadEnter;
    case SpecialKey::return_: return KeyboardKey::return_;
    case SpecialKey::down: return KeyboardKey::down;
    case SpecialKey::up: return KeyboardKey::up;
    case SpecialKey::left: return KeyboardKey::left;
    case SpecialKey::right: return KeyboardKey::right;
    case SpecialKey::esc: return KeyboardKey::escape;
    case SpecialKey::space: return KeyboardKey::space;
    }
    return KeyboardKey::space;
}

std::u16string utf16(const std::string& text)
{
    const auto converted = icu::UnicodeString::fromUTF8(text);
    return std::u16string(converted.getBuffer(), converted.getBuffer() + converted.length());
}

std::string utf8(std::u16string_view units)
{
    std::string text;
    icu::UnicodeString(false, units.data(), static_cast<int32_t>(units.size())).toUTF8String(text);
    return text;
}

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

std::string ownWindowsRefusal()
{
    return Loc::loc("Window or menu of this program active, not typed");
}

} // namespace

KeystrokeTyper::KeystrokeTyper(MainLoop& loop, KeyboardEvents& keyboard, Pasteboard& pasteboard,
                               OwnWindowsHaveKeyboard ownWindowsHaveKeyboard, Clock clock)
    : loop_(loop),
      keyboard_(keyboard),
      pasteboard_(pasteboard),
      ownWindowsHaveKeyboard_(std::move(ownWindowsHaveKeyboard)),
      clock_(std::move(clock)),
      name_(Loc::loc("Typing"))
{
}

KeystrokeTyper::~KeystrokeTyper()
{
    state_->pause.cancel();
    restoreClipboard();
}

void KeystrokeTyper::restoreClipboard()
{
    if (auto saved = std::exchange(state_->savedClipboard, std::nullopt)) {
        pasteboard_.restore(*saved);
    }
}

std::optional<std::string> KeystrokeTyper::refusal(const TypingOutput& typing)
{
    if (paused_) {
        return Loc::loc("Typing paused");
    }
    if (!keyboard_.mayPostEvents()) {
        return Loc::loc("X display with XTEST missing");
    }
    if (keyboard_.secureInputEnabled()) {
        return Loc::loc("Password field active, not typed");
    }
    // A reading typed into the program's own form or menu would fill in its fields or
    // press its buttons.
    if (ownWindowsHaveKeyboard_()) {
        return ownWindowsRefusal();
    }
    if (!typing.onlyWhenFrontmost.empty()) {
        const Text identifier = keyboard_.frontmostApplication().value_or(std::string());
        if (std::find(typing.onlyWhenFrontmost.begin(), typing.onlyWhenFrontmost.end(), identifier)
            == typing.onlyWhenFrontmost.end()) {
            return Loc::loc("Target application not in foreground ({id})", {{"id", identifier.str()}});
        }
    }
    return std::nullopt;
}

void KeystrokeTyper::emit(const Reading& reading, const DeviceProfile& profile, std::int64_t counter, Done done)
{
    if (!profile.output.typing) {
        done(std::nullopt);
        return;
    }
    const TypingOutput& typing = *profile.output.typing;
    if (auto reason = refusal(typing)) {
        done(std::move(reason));
        return;
    }
    // Rendered before the modifier wait, so the time placeholders show this moment.
    const auto tokens = templateFor(profile, typing).render(reading, typing.fractionDigits, typing.decimalSeparator,
                                                            counter, clock_());
    auto delivery = newDelivery(typing.method == TypingMethod::paste ? pasteSteps(tokens, typing.perChunkDelayMs)
                                                                     : typeSteps(tokens, typing.perChunkDelayMs));
    waitForModifiers(1, [this, delivery = std::move(delivery), done = std::move(done)]() mutable {
        run(std::move(delivery), std::move(done));
    });
}

const OutputTemplate& KeystrokeTyper::templateFor(const DeviceProfile& profile, const TypingOutput& typing)
{
    auto found = templates_.find(profile.id);
    if (found == templates_.end() || found->second.source() != typing.template_.str()) {
        found = templates_.insert_or_assign(profile.id, OutputTemplate(typing.template_.str())).first;
    }
    return found->second;
}

void KeystrokeTyper::waitForModifiers(int reads, std::function<void()> then)
{
    if (!keyboard_.modifiersHeld()) {
        then();
        return;
    }
    after(modifierPollMs, [this, reads, then = std::move(then)]() mutable {
        if (reads >= modifierReads) {
            then();
        } else {
            waitForModifiers(reads + 1, std::move(then));
        }
    });
}

std::vector<std::u16string> KeystrokeTyper::chunks(std::u16string_view units)
{
    std::vector<std::u16string> result;
    while (!units.empty()) {
        std::size_t length = std::min(chunkUnits, units.size());
        if (length < units.size() && length > 1 && isHighSurrogate(units[length - 1])) {
            --length; // the pair opens the next chunk
        }
        result.emplace_back(units.substr(0, length));
        units.remove_prefix(length);
    }
    return result;
}

void KeystrokeTyper::type(const std::vector<OutputToken>& tokens, std::int64_t delayMs, Done done)
{
    run(newDelivery(typeSteps(tokens, delayMs)), std::move(done));
}

void KeystrokeTyper::paste(const std::vector<OutputToken>& tokens, std::int64_t delayMs, Done done)
{
    run(newDelivery(pasteSteps(tokens, delayMs)), std::move(done));
}

std::shared_ptr<KeystrokeTyper::Delivery> KeystrokeTyper::newDelivery(std::vector<Step> steps)
{
    return std::make_shared<Delivery>(Delivery{.steps = std::move(steps), .window = keyboard_.keyboardWindow()});
}

std::vector<KeystrokeTyper::Step> KeystrokeTyper::typeSteps(const std::vector<OutputToken>& tokens,
                                                            std::int64_t delayMs)
{
    std::vector<Step> steps;
    for (const auto& token : tokens) {
        if (const auto* key = token.key()) {
            steps.push_back({[this, k = keyboardKey(key->key)] { keyboard_.pressKey(k); },
                             delayMs > 0 ? std::max(delayMs, minimumKeyPauseMs) : 0, true,
                             std::string(previewSymbol(key->key))});
        } else if (const auto* text = token.text()) {
            for (auto& chunk : chunks(utf16(text->text.str()))) {
                std::string preview = utf8(chunk);
                steps.push_back({[this, chunk = std::move(chunk)] { keyboard_.typeText(chunk); }, delayMs, true,
                                 std::move(preview)});
            }
        }
    }
    return steps;
}

std::vector<KeystrokeTyper::Step> KeystrokeTyper::pasteSteps(const std::vector<OutputToken>& tokens,
                                                             std::int64_t delayMs)
{
    std::vector<Step> steps;
    steps.push_back({[this] { state_->savedClipboard = pasteboard_.contents(); }});
    for (const auto& token : tokens) {
        if (const auto* key = token.key()) {
            steps.push_back({[this, k = keyboardKey(key->key)] { keyboard_.pressKey(k); }, delayMs, true,
                             std::string(previewSymbol(key->key))});
        } else if (const auto* text = token.text()) {
            steps.push_back({[this, text = text->text.str()] {
                                 pasteboard_.setText(text);
                                 keyboard_.pressPasteChord();
                             },
                             pastePauseMs, true, text->text.str()});
        }
    }
    steps.push_back({{}, restorePauseMs});
    steps.push_back({[this] { restoreClipboard(); }});
    return steps;
}

void KeystrokeTyper::run(std::shared_ptr<Delivery> delivery, Done done)
{
    while (delivery->next < delivery->steps.size()) {
        const Step& step = delivery->steps[delivery->next++];
        if (step.sendsKeys) {
            if (auto reason = stop(*delivery)) {
                restoreClipboard();
                done(std::move(reason));
                return;
            }
        }
        if (step.action) {
            step.action();
        }
        delivery->typed += step.preview;
        if (step.pauseMs > 0) {
            after(step.pauseMs, [this, delivery = std::move(delivery), done = std::move(done)]() mutable {
                run(std::move(delivery), std::move(done));
            });
            return;
        }
    }
    done(std::nullopt);
}

std::optional<std::string> KeystrokeTyper::stop(const Delivery& delivery)
{
    // During the wait for the modifiers or a pause, the keyboard may have moved: to one of
    // this program's windows, where the keys would fill in its form, or to another window,
    // which would get the rest of a reading that began elsewhere.
    const bool ownWindows = ownWindowsHaveKeyboard_();
    if (!ownWindows && keyboard_.keyboardWindow() == delivery.window) {
        return std::nullopt;
    }
    if (delivery.typed.empty()) {
        return ownWindows ? ownWindowsRefusal() : Loc::loc("Another window active, not typed");
    }
    return Loc::loc(ownWindows ? "Stopped after “{typed}”: window or menu of this program active"
                               : "Stopped after “{typed}”: another window active",
                    {{"typed", delivery.typed}});
}

void KeystrokeTyper::after(std::int64_t ms, std::function<void()> then)
{
    // Held weakly: a typer destroyed during the pause must not be touched afterwards.
    state_->pause = loop_.postAfter(std::chrono::milliseconds(ms),
                                    [weak = std::weak_ptr<State>(state_), then = std::move(then)] {
                                        if (!weak.expired()) {
                                            then();
                                        }
                                    });
}

} // namespace tavro
