/*
 * Delivers a reading to the window in front as a list of steps, each made of optional clipboard
 * work, keys sent together and a pause. emit() checks, renders and builds the steps with
 * typeSteps() or pasteSteps(); run() then works through them, leaves whenever it has to wait, and
 * is called again from a timer. The Delivery passed along holds all progress, so each call picks
 * up where the last one left off. The saved clipboard and the current timer live in state_,
 * outside any delivery, so the destructor can reach them.
 */
#include "TavroOutput/KeystrokeTyper.hpp"

#include "TavroCore/Loc.hpp"

#include <unicode/unistr.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace tavro {

namespace {

constexpr std::size_t chunkUnits = 20;
// Together with the next value this bounds the wait for the user: 50 looks 20 ms apart, about one
// second for a whole reading.
constexpr int modifierReads = 50;
constexpr std::int64_t modifierPollMs = 20;
constexpr std::int64_t minimumKeyPauseMs = 5;
// The first look for a paste's fetch comes after this pause; later looks follow at fetchPollMs.
constexpr std::int64_t pastePauseMs = 80;
constexpr std::int64_t fetchPollMs = 10;
constexpr std::int64_t restorePauseMs = 150;

// There is no default case, so a compiler can warn when a key is added without a mapping. The
// return after the switch only serves values outside the enumeration. Note that enter is the
// keypad's key, apart from return_.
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

// Invalid UTF-8 comes out as U+FFFD instead of failing.
std::u16string utf16(const std::string& text)
{
    const auto converted = icu::UnicodeString::fromUTF8(text);
    return std::u16string(converted.getBuffer(), converted.getBuffer() + converted.length());
}

// The false tells ICU that the units are not NUL-terminated, which a view into the middle of a
// text cannot promise.
std::string utf8(std::u16string_view units)
{
    std::string text;
    icu::UnicodeString(false, units.data(), static_cast<int32_t>(units.size())).toUTF8String(text);
    return text;
}

// The first half of a surrogate pair; cutting right after it would split a character.
bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// The reasons of a stop, before anything went out and after something did.
struct StopTexts {
    // Both are lookup texts that stopText() translates on use, and the {typed} placeholder must
    // keep its name in the second one.
    const char* notTyped;
    const char* stoppedAfter;
};

StopTexts stopTexts(KeysHalt halt)
{
    switch (halt) {
    case KeysHalt::ownWindow:
        return {"Window or menu of this program active, not typed",
                "Stopped after “{typed}”: window or menu of this program active"};
    case KeysHalt::noWindow:
        return {"No window has the keyboard, not typed", "Stopped after “{typed}”: no window has the keyboard"};
    case KeysHalt::keyboardHeld:
        return {"A menu or another program holds the keyboard, not typed",
                "Stopped after “{typed}”: a menu or another program holds the keyboard"};
    // run() handles none and userBusy itself before it asks for a reason, so in practice only
    // anotherWindow takes the text below.
    case KeysHalt::none:
    case KeysHalt::userBusy:
    case KeysHalt::anotherWindow:
        break;
    }
    return {"Another window active, not typed", "Stopped after “{typed}”: another window active"};
}

const StopTexts pasteNotTaken{"The window did not take the pasted text, not typed",
                              "Stopped after “{typed}”: the window did not take the pasted text"};

// An empty typed means that nothing reached the field, which decides between the two texts.
std::string stopText(const StopTexts& texts, const std::string& typed)
{
    return typed.empty() ? Loc::loc(texts.notTyped) : Loc::loc(texts.stoppedAfter, {{"typed", typed}});
}

} // namespace

KeystrokeTyper::KeystrokeTyper(MainLoop& loop, KeyboardEvents& keyboard, Pasteboard& pasteboard, Clock clock)
    : loop_(loop), keyboard_(keyboard), pasteboard_(pasteboard), clock_(std::move(clock)),
      name_(Loc::loc("Typing"))
{
}

KeystrokeTyper::~KeystrokeTyper()
{
    // Cancelled before the restore, so that no later step can put a reading's text back on the
    // clipboard.
    state_->pause.cancel();
    restoreClipboard();
}

void KeystrokeTyper::saveClipboard()
{
    // Only the first save counts. With two texts in one reading, the second save would otherwise
    // keep the first text as if it were the user's own contents.
    if (!state_->savedClipboard) {
        state_->savedClipboard = pasteboard_.contents();
    }
}

void KeystrokeTyper::restoreClipboard()
{
    // Emptying the slot makes a repeated call do nothing and lets the next saveClipboard() take
    // fresh contents.
    if (auto saved = std::exchange(state_->savedClipboard, std::nullopt)) {
        pasteboard_.restore(*saved);
    }
}

// Gives the first reason not to type, or none. Nothing has been rendered or sent at this point, so
// a refusal has no effects to undo.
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
    // An empty list allows every application. When the one in front is unknown it counts as an
    // empty identifier, which a list without such an entry refuses.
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
    // Building the steps touches neither keyboard nor clipboard: the clipboard work is stored in
    // prepare functions that run() calls later.
    auto steps = typing.method == TypingMethod::paste ? pasteSteps(tokens, typing.perChunkDelayMs)
                                                      : typeSteps(tokens, typing.perChunkDelayMs);
    start(std::move(steps), std::move(done));
}

const OutputTemplate& KeystrokeTyper::templateFor(const DeviceProfile& profile, const TypingOutput& typing)
{
    auto found = templates_.find(profile.id);
    // The source text is compared as well as the id, so an edited template takes effect with the
    // next reading.
    if (found == templates_.end() || found->second.source() != typing.template_.str()) {
        found = templates_.insert_or_assign(profile.id, OutputTemplate(typing.template_.str())).first;
    }
    return found->second;
}

std::vector<std::u16string> KeystrokeTyper::chunks(std::u16string_view units)
{
    std::vector<std::u16string> result;
    while (!units.empty()) {
        std::size_t length = std::min(chunkUnits, units.size());
        // A text of 45 units gives chunks of 20, 20 and 5; if unit 20 opens a pair, the first
        // chunk has 19. A lone high surrogate at the very end stays, as nothing follows it. The
        // test for length > 1 keeps a chunk from becoming empty, which would stop the loop from
        // advancing.
        if (length < units.size() && length > 1 && isHighSurrogate(units[length - 1])) {
            --length; // the pair opens the next chunk
        }
        result.emplace_back(units.substr(0, length));
        units.remove_prefix(length);
    }
    return result;
}

// Does not ask refusal(), which only emit() does; the checks on window and user in run() still
// apply.
void KeystrokeTyper::type(const std::vector<OutputToken>& tokens, std::int64_t delayMs, Done done)
{
    start(typeSteps(tokens, delayMs), std::move(done));
}

void KeystrokeTyper::paste(const std::vector<OutputToken>& tokens, std::int64_t delayMs, Done done)
{
    start(pasteSteps(tokens, delayMs), std::move(done));
}

std::vector<KeystrokeTyper::Step> KeystrokeTyper::typeSteps(const std::vector<OutputToken>& tokens,
                                                            std::int64_t delayMs)
{
    // Each input with the pause after it.
    std::vector<std::pair<Input, std::int64_t>> pieces;
    for (const auto& token : tokens) {
        if (const auto* key = token.key()) {
            // A delay of 2 ms is raised to 5 for a key, while zero or less means no pause at all.
            pieces.push_back({{KeyInput{.kind = KeyInput::Kind::key, .key = keyboardKey(key->key)},
                               std::string(previewSymbol(key->key))},
                              delayMs > 0 ? std::max(delayMs, minimumKeyPauseMs) : 0});
        } else if (const auto* text = token.text()) {
            for (auto& chunk : chunks(utf16(text->text.str()))) {
                pieces.push_back({{KeyInput{.text = std::move(chunk)}, {}}, std::max<std::int64_t>(delayMs, 0)});
            }
        }
    }
    std::int64_t pauses = 0;
    for (const auto& piece : pieces) {
        pauses += piece.second;
    }
    std::vector<Step> steps;
    // The sum includes the pause after the last piece. Five pieces at 10 ms add up to 50 and still
    // go out whole; a sixth makes 60, and each piece becomes a step of its own with its pause on
    // the loop.
    if (pauses > wholeReadingPauseMs) {
        for (auto& [input, pauseMs] : pieces) {
            steps.push_back({{}, {std::move(input)}, pauseMs});
        }
        return steps;
    }
    Step whole;
    for (auto& [input, pauseMs] : pieces) {
        // whole.pauseMs holds the pause of the piece before, so each pause moves to the front of
        // the next input. Three pieces at 10 ms get 0, 10 and 10 before them, and the last 10
        // remains as the pause after the step.
        input.keys.pauseBefore = std::chrono::milliseconds(whole.pauseMs);
        whole.inputs.push_back(std::move(input));
        whole.pauseMs = pauseMs;
    }
    steps.push_back(std::move(whole));
    return steps;
}

std::vector<KeystrokeTyper::Step> KeystrokeTyper::pasteSteps(const std::vector<OutputToken>& tokens,
                                                             std::int64_t delayMs)
{
    std::vector<Step> steps;
    // Saves before anything else in the reading goes out, even if a key comes before the first
    // text.
    steps.push_back({[this] { saveClipboard(); }});
    for (const auto& token : tokens) {
        if (const auto* key = token.key()) {
            // The delay is used as it is, without the minimum that typeSteps() applies; run()
            // skips a pause that is not positive.
            steps.push_back({{},
                             {{KeyInput{.kind = KeyInput::Kind::key, .key = keyboardKey(key->key)},
                               std::string(previewSymbol(key->key))}},
                             delayMs});
        } else if (const auto* text = token.text()) {
            // The text is copied into the function, since the tokens may be gone by the time the
            // step runs.
            steps.push_back({[this, text = text->text.str()] {
                                 saveClipboard(); // again, should the user have held the reading up
                                 pasteboard_.setText(text);
                             },
                             {{KeyInput{.kind = KeyInput::Kind::pasteChord}, text->text.str()}},
                             pastePauseMs,
                             true});
        }
    }
    // Two steps, because prepare runs before its own step's pause: the restore has to sit in the
    // step after the wait.
    steps.push_back({{}, {}, restorePauseMs});
    steps.push_back({[this] { restoreClipboard(); }});
    return steps;
}

void KeystrokeTyper::start(std::vector<Step> steps, Done done)
{
    // Held by pointer so that the progress of one delivery is carried from timer to timer without
    // copying its steps.
    run(std::make_shared<Delivery>(Delivery{.steps = std::move(steps)}), std::move(done));
}

// Entered at the start and again after every wait. It goes on from next, prepared, sentInputs and
// sentUnits, and each path either calls done once or hands it to a timer.
void KeystrokeTyper::run(std::shared_ptr<Delivery> delivery, Done done)
{
    if (!delivery->window) {
        // The window is taken once the user has let go, before the reading touches anything:
        // a refused reading leaves the clipboard alone.
        const KeysSent look = keyboard_.send(std::nullopt, whileUserHolds(*delivery), {});
        // The window stays unset, so the next call makes this look again and takes whichever
        // window has the keyboard by then.
        if (look.halt == KeysHalt::userBusy) {
            lookAgainLater(std::move(delivery), std::move(done));
            return;
        }
        if (look.halt != KeysHalt::none) {
            done(stopReason(*delivery, look.halt));
            return;
        }
        delivery->window = look.window;
        delivery->focus = look.focus;
    }
    while (delivery->next < delivery->steps.size()) {
        const Step& step = delivery->steps[delivery->next];
        // A step resumed for its remaining keys must not prepare twice; prepared stays true across
        // that wait.
        if (step.prepare && !delivery->prepared) {
            step.prepare();
        }
        delivery->prepared = true;
        if (delivery->sentInputs < step.inputs.size()) {
            const std::size_t typedBefore = delivery->typed.size();
            const KeysSent sent = keyboard_.send(delivery->window, whileUserHolds(*delivery), unsent(*delivery, step));
            if (sent.halt == KeysHalt::userBusy) {
                // The clipboard is the user's while the user works: a copy made meanwhile is
                // what the end of the paste puts back.
                restoreClipboard();
                // The restore has just taken the reading's text off the clipboard. Without a new
                // prepare, the shortcut would paste the user's own contents.
                delivery->prepared = false;
                lookAgainLater(std::move(delivery), std::move(done));
                return;
            }
            // Comes before the check for a halt, so that the reason also names what this send
            // still got out.
            advance(*delivery, step, sent);
            if (sent.halt != KeysHalt::none) {
                restoreClipboard();
                done(stopReason(*delivery, sent.halt));
                return;
            }
            delivery->focus = sent.focus;
            // Kept so that awaitFetch() can take the pasted text out of typed again if the window
            // never fetches it.
            if (step.awaitsFetch) {
                delivery->typedBeforePaste = typedBefore;
            }
            if (delivery->sentInputs < step.inputs.size()) { // the rest waits for a spare keycode
                // At least 1 ms, whatever the keyboard suggests, so the retry always goes through
                // the timer.
                const std::int64_t wait = std::max<std::int64_t>(sent.retryAfter.count(), 1);
                after(wait, [this, delivery = std::move(delivery), done = std::move(done)]() mutable {
                    run(std::move(delivery), std::move(done));
                });
                return;
            }
        }
        // The step is closed before any pause starts, because the timer's call to run() must begin
        // with the next one.
        ++delivery->next;
        delivery->prepared = false;
        delivery->sentInputs = 0;
        delivery->sentUnits = 0;
        if (step.awaitsFetch) {
            delivery->fetchWaitedMs = 0;
            delivery->fetchesSeen = 0;
            awaitFetch(std::move(delivery), std::move(done), step.pauseMs);
            return;
        }
        // Without a pause the loop goes straight on to the next step in the same call.
        if (step.pauseMs > 0) {
            after(step.pauseMs, [this, delivery = std::move(delivery), done = std::move(done)]() mutable {
                run(std::move(delivery), std::move(done));
            });
            return;
        }
    }
    done(std::nullopt);
}

// busyLooks is counted over the whole delivery and not per step: 30 looks before the first step
// leave 20 for all the later ones.
WhileUserHolds KeystrokeTyper::whileUserHolds(const Delivery& delivery)
{
    return delivery.busyLooks < modifierReads ? WhileUserHolds::sendNothing : WhileUserHolds::liftModifiers;
}

void KeystrokeTyper::lookAgainLater(std::shared_ptr<Delivery> delivery, Done done)
{
    ++delivery->busyLooks;
    after(modifierPollMs, [this, delivery = std::move(delivery), done = std::move(done)]() mutable {
        run(std::move(delivery), std::move(done));
    });
}

// The next text or the restore would replace the clipboard under a window that has yet to
// ask for it, and it would paste that instead: a busy program asks late.
void KeystrokeTyper::awaitFetch(std::shared_ptr<Delivery> delivery, Done done, std::int64_t ms)
{
    after(ms, [this, delivery = std::move(delivery), done = std::move(done), ms]() mutable {
        // Adds up the requested pauses, not measured time. After the first 80 ms, 192 further
        // looks at 10 ms reach the limit of 2000.
        delivery->fetchWaitedMs += ms;
        if (fetchedByWindow(*delivery)) {
            run(std::move(delivery), std::move(done));
            return;
        }
        if (delivery->fetchWaitedMs < pasteFetchTimeoutMs) {
            awaitFetch(std::move(delivery), std::move(done), fetchPollMs);
            return;
        }
        // A clipboard manager that took the clipboard over serves the text in our place,
        // and the window's fetch cannot be seen: the whole wait has run, and it goes on.
        if (!pasteboard_.servesOwnContents()) {
            run(std::move(delivery), std::move(done));
            return;
        }
        // The shortcut was pressed but its text never arrived. With "abc" typed before a paste of
        // "12.5", typed shrinks from 7 bytes back to 3, and the reason names only "abc".
        delivery->typed.resize(delivery->typedBeforePaste);
        restoreClipboard();
        done(stopText(pasteNotTaken, delivery->typed));
    });
}

// Fetches by other programs do not count: a clipboard manager fetches every new text at once.
bool KeystrokeTyper::fetchedByWindow(Delivery& delivery)
{
    const std::vector<std::uint64_t> fetchers = pasteboard_.textFetchedBy();
    // fetchesSeen survives between looks, so each one checks only the fetches added since the
    // last; run() sets it back to zero for every paste.
    for (; delivery.fetchesSeen < fetchers.size(); ++delivery.fetchesSeen) {
        if (keyboard_.sameProgram(fetchers[delivery.fetchesSeen], delivery.focus)) {
            return true;
        }
    }
    return false;
}

// Copies the rest of the step and leaves the step itself unchanged, since advance() still reads
// the full texts by index.
std::vector<KeyInput> KeystrokeTyper::unsent(const Delivery& delivery, const Step& step)
{
    std::vector<KeyInput> keys;
    for (std::size_t index = delivery.sentInputs; index < step.inputs.size(); ++index) {
        keys.push_back(step.inputs[index].keys);
    }
    // A first input that is partly out loses its sent units: with 12 of 20 gone, 8 remain. The
    // list cannot be empty here, as run() asks only while inputs are left.
    if (delivery.sentUnits > 0) {
        // The pause before it has passed with its first part.
        keys.front().text.erase(0, delivery.sentUnits);
        keys.front().pauseBefore = {};
    }
    return keys;
}

// The counts in sent are relative to what unsent() gave. For texts of 20 and 10 units, a send of 1
// input and 4 units notes 24 units and leaves sentInputs 1, sentUnits 4; the next send of 1 input
// adds the last 6.
void KeystrokeTyper::advance(Delivery& delivery, const Step& step, const KeysSent& sent)
{
    const auto preview = [&](std::size_t index, std::size_t from, std::size_t count) {
        const Input& input = step.inputs[index];
        // A text shows the units that went out, while a key or paste has no such parts and shows
        // its preview.
        if (input.keys.kind == KeyInput::Kind::text) {
            delivery.typed += utf8(std::u16string_view(input.keys.text).substr(from, count));
        } else if (count > 0) {
            delivery.typed += input.preview;
        }
    };
    for (std::size_t whole = 0; whole < sent.inputs; ++whole) {
        preview(delivery.sentInputs, delivery.sentUnits, std::u16string::npos);
        ++delivery.sentInputs;
        delivery.sentUnits = 0;
    }
    // The bound matters when the last input is done: there is no input left that the units could
    // belong to.
    if (sent.units > 0 && delivery.sentInputs < step.inputs.size()) {
        preview(delivery.sentInputs, delivery.sentUnits, sent.units);
        delivery.sentUnits += sent.units;
    }
}

std::string KeystrokeTyper::stopReason(const Delivery& delivery, KeysHalt halt)
{
    return stopText(stopTexts(halt), delivery.typed);
}

// Every wait of a delivery goes through here and leaves its handle in state_, where the destructor
// cancels it. Only the typer holds state_ strongly, so an expired pointer means that the this
// captured in then is gone too.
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
