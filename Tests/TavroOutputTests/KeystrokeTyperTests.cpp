#include "TavroOutput/KeystrokeTyper.hpp"

#include "TavroCore/Loc.hpp"
#include "TavroPlatform/ManualLoop.hpp"

#include <gtest/gtest.h>

#include <unicode/unistr.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tavro {
namespace {

using Log = std::vector<std::string>;

std::string utf8(std::u16string_view units)
{
    std::string result;
    icu::UnicodeString(false, units.data(), int32_t(units.size())).toUTF8String(result);
    return result;
}

std::string keyName(KeyboardKey key)
{
    static const std::map<KeyboardKey, std::string> names{
        {KeyboardKey::tab, "tab"},   {KeyboardKey::keypadEnter, "keypadEnter"}, {KeyboardKey::return_, "return"},
        {KeyboardKey::down, "down"}, {KeyboardKey::up, "up"},                   {KeyboardKey::left, "left"},
        {KeyboardKey::right, "right"}, {KeyboardKey::escape, "escape"},         {KeyboardKey::space, "space"},
    };
    return names.at(key);
}

// Every keyboard and clipboard operation, stamped with the virtual time it happened at.
struct Recorder {
    ManualLoop loop;
    Log log;
    void add(const std::string& entry) { log.push_back(std::to_string(loop.now()) + " " + entry); }
};

// The reading's window, another program's window, and a clipboard manager: three clients of
// a display whose ids share the bits above 0x1FFFFF.
constexpr std::uint64_t firstWindow = 0x2a0000f;
constexpr std::uint64_t firstWindowsFocus = 0x2a00031;
constexpr std::uint64_t secondWindow = 0x3c00007;
constexpr std::uint64_t clipboardManager = 0x5e00001;

class FakeKeyboard final : public KeyboardEvents {
public:
    explicit FakeKeyboard(Recorder& recorder) : recorder_(recorder) {}

    bool permission = true;
    bool secure = false;
    std::optional<std::string> frontmost;
    // Whether the user holds a modifier or a button at the given look at them (from 1 on).
    std::function<bool(int)> userHolds = [](int) { return false; };
    int userLooks = 0;
    int frontmostAsks = 0;
    // Every look at where the keyboard is (a send with keys looks before and after them),
    // the look from which on it has moved, and where to: to another program's window,
    // to this program's, to no window, or into a client's grab.
    int looks = 0;
    int movesAtLook = 0; // 0: never
    KeysHalt movesTo = KeysHalt::anotherWindow;
    // Sends that go only part of the way, in their order; the others go all the way.
    std::deque<KeysSent> shortSends;

    bool mayPostEvents() override { return permission; }
    bool secureInputEnabled() override { return secure; }
    std::optional<std::string> frontmostApplication() override
    {
        ++frontmostAsks;
        return frontmost;
    }

    // One log entry per send with keys: its inputs, each with the pause the keyboard keeps
    // before it, "lifted" when the user's modifiers were let go for them.
    KeysSent send(std::optional<std::uint64_t> window, WhileUserHolds whileUserHolds,
                  std::span<const KeyInput> inputs) override
    {
        if (whileUserHolds == WhileUserHolds::sendNothing && userHolds(++userLooks)) {
            return {.halt = KeysHalt::userBusy};
        }
        if (const KeysHalt halt = haltAt(window); halt != KeysHalt::none) {
            return {.halt = halt};
        }
        const std::uint64_t target = window.value_or(keyboardWindow());
        KeysSent sent{.inputs = inputs.size(),
                      .window = target,
                      .focus = target == firstWindow ? firstWindowsFocus : target};
        if (inputs.empty()) {
            return sent;
        }
        if (!shortSends.empty()) {
            sent.inputs = shortSends.front().inputs;
            sent.units = shortSends.front().units;
            sent.retryAfter = shortSends.front().retryAfter;
            shortSends.pop_front();
        }
        std::string entry = whileUserHolds == WhileUserHolds::liftModifiers ? "lifted " : "";
        for (std::size_t index = 0; index < inputs.size() && index <= sent.inputs; ++index) {
            const KeyInput& input = inputs[index];
            const std::u16string text = index < sent.inputs ? input.text : input.text.substr(0, sent.units);
            if (index == sent.inputs && text.empty()) {
                break;
            }
            entry += index == 0 ? "" : ", ";
            if (input.pauseBefore.count() > 0) {
                entry += "+" + std::to_string(input.pauseBefore.count()) + "ms ";
            }
            switch (input.kind) {
            case KeyInput::Kind::text: entry += "text[" + std::to_string(text.size()) + "] " + utf8(text); break;
            case KeyInput::Kind::key: entry += "key " + keyName(input.key); break;
            case KeyInput::Kind::pasteChord: entry += "paste"; break;
            }
        }
        recorder_.add(entry);
        sent.halt = haltAt(target);
        return sent;
    }

    bool sameProgram(std::uint64_t window, std::uint64_t other) override
    {
        return (window & ~0x1FFFFFull) == (other & ~0x1FFFFFull);
    }

private:
    bool moved() const { return movesAtLook > 0 && looks >= movesAtLook; }
    std::uint64_t keyboardWindow() const
    {
        return moved() && movesTo == KeysHalt::anotherWindow ? secondWindow : firstWindow;
    }

    KeysHalt haltAt(std::optional<std::uint64_t> window)
    {
        ++looks;
        if (moved() && movesTo != KeysHalt::anotherWindow) {
            return movesTo;
        }
        return window && *window != keyboardWindow() ? KeysHalt::anotherWindow : KeysHalt::none;
    }

    Recorder& recorder_;
};

// The window's program fetches each text the given time after it was set, or never; a
// clipboard manager fetches it at once, and may take the clipboard over.
class FakePasteboard final : public Pasteboard {
public:
    explicit FakePasteboard(Recorder& recorder) : recorder_(recorder) {}

    std::vector<PasteboardItem> items;
    std::optional<std::int64_t> windowFetchesAfterMs = 0;
    bool takenOver = false;

    std::vector<PasteboardItem> contents() override
    {
        recorder_.add("save");
        return items;
    }
    void setText(std::string_view text) override
    {
        recorder_.add("set " + std::string(text));
        items = {{{"text/plain", Bytes(text.begin(), text.end())}}};
        setAt_ = recorder_.loop.now();
    }
    std::vector<std::uint64_t> textFetchedBy() override
    {
        std::vector<std::uint64_t> fetchers{clipboardManager};
        if (windowFetchesAfterMs && recorder_.loop.now() - setAt_ >= *windowFetchesAfterMs) {
            fetchers.push_back(firstWindowsFocus + 0x40); // a window of its own for the clipboard
        }
        return fetchers;
    }
    bool servesOwnContents() override { return !takenOver; }
    void restore(const std::vector<PasteboardItem>& saved) override
    {
        recorder_.add("restore " + std::to_string(saved.size()));
        items = saved;
    }

private:
    Recorder& recorder_;
    std::int64_t setAt_ = 0;
};

Reading reading(std::string text)
{
    return Reading{.value = Decimal::parsePlain(text).value(), .text = text, .stable = true, .deviceName = "Scale"};
}

DeviceProfile profile(TypingOutput typing)
{
    DeviceProfile result{.name = "Scale", .source = SourceKind::Serial{}};
    result.output.typing = std::move(typing);
    return result;
}

// A typer of its own for one case of a table, with a fake keyboard and clipboard that log
// into one recorder.
struct TypingRig {
    Recorder recorder;
    FakeKeyboard keyboard{recorder};
    FakePasteboard pasteboard{recorder};
    KeystrokeTyper typer{recorder.loop, keyboard, pasteboard};
};

struct TyperTest : ::testing::Test {
    Recorder recorder;
    FakeKeyboard keyboard{recorder};
    FakePasteboard pasteboard{recorder};
    std::unique_ptr<KeystrokeTyper> typer = std::make_unique<KeystrokeTyper>(recorder.loop, keyboard, pasteboard);

    int doneCalls = 0;
    std::optional<std::string> result;
    std::int64_t doneAt = -1;

    // Emits and reports whether done came before emit returned.
    bool emit(const Reading& value, const DeviceProfile& device, std::int64_t counter = 1)
    {
        typer->emit(value, device, counter, [this](std::optional<std::string> reason) {
            ++doneCalls;
            result = std::move(reason);
            doneAt = recorder.loop.now();
        });
        return doneCalls > 0;
    }

    void finish()
    {
        recorder.loop.advance(std::chrono::seconds(5));
        EXPECT_EQ(doneCalls, 1);
    }
};

TEST_F(TyperTest, NameAndInitialState)
{
    EXPECT_EQ(typer->name(), Loc::loc("Typing"));
    EXPECT_FALSE(typer->paused());
}

struct RefusalCase {
    const char* title;
    bool typing;
    bool paused;
    bool permission;
    bool secure;
    std::optional<std::string> frontmost;
    std::vector<Text> allowed;
    std::optional<std::string> expected; // reason, or absent
    bool typed;
    bool frontmostAsked;
};

TEST_F(TyperTest, ChecksInOrderWithTheirReasons)
{
    const auto notInFront = [](const char* id) {
        return Loc::loc("Target application not in foreground ({id})", {{"id", id}});
    };
    const std::vector<RefusalCase> cases{
        {"no typing output, even paused", false, true, false, true, {}, {"x"}, std::nullopt, false, false},
        {"paused decides first", true, true, false, true, {}, {"x"}, Loc::loc("Typing paused"), false, false},
        {"no X display with XTEST", true, false, false, true, {}, {"x"}, Loc::loc("X display with XTEST missing"),
         false, false},
        {"secure input", true, false, true, true, {}, {"x"}, Loc::loc("Password field active, not typed"), false,
         false},
        {"letter case differs", true, false, true, false, "org.Example.Calc", {"org.example.calc"},
         notInFront("org.Example.Calc"), false, true},
        {"nothing in front", true, false, true, false, std::nullopt, {"calc"}, notInFront(""), false, true},
        {"nothing in front, empty entry admits", true, false, true, false, std::nullopt, {"calc", ""}, std::nullopt,
         true, true},
        {"second entry matches", true, false, true, false, "Calc", {"Writer", "Calc"}, std::nullopt, true, true},
        {"entries are not trimmed", true, false, true, false, "Calc", {" Calc"}, notInFront("Calc"), false, true},
        {"empty list admits all without asking", true, false, true, false, std::nullopt, {}, std::nullopt, true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        TypingRig rig;
        rig.typer.setPaused(c.paused);
        rig.keyboard.permission = c.permission;
        rig.keyboard.secure = c.secure;
        rig.keyboard.frontmost = c.frontmost;
        DeviceProfile device = profile({.onlyWhenFrontmost = c.allowed, .perChunkDelayMs = 0});
        if (!c.typing) {
            device.output.typing.reset();
        }
        int calls = 0;
        std::optional<std::string> reason;
        rig.typer.emit(reading("12.50"), device, 1, [&](std::optional<std::string> r) {
            ++calls;
            reason = std::move(r);
        });
        rig.recorder.loop.advance(std::chrono::seconds(2));
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(reason, c.expected);
        EXPECT_EQ(!rig.recorder.log.empty(), c.typed);
        EXPECT_EQ(rig.keyboard.frontmostAsks > 0, c.frontmostAsked);
        if (!c.typed) {
            EXPECT_EQ(rig.keyboard.userLooks, 0) << "refusals come before the wait for the user";
        }
    }
}

struct TimingCase {
    const char* title;
    TypingMethod method;
    std::int64_t delay;
    std::string template_;
    Log expected;
    std::int64_t doneAt;
};

TEST_F(TyperTest, TypesAndPastesWithTheirPauses)
{
    const std::vector<TimingCase> cases{
        // Typed readings whose pauses add up to 50 ms at most go out in one send, the
        // keyboard keeping the pauses between their keys; the last pause runs on the loop.
        {"default template, delay 2", TypingMethod::unicodeEvents, 2, "{value}{enter}",
         {"0 text[5] 12.50, +2ms key keypadEnter"}, 5},
        {"delay 0: no pauses", TypingMethod::unicodeEvents, 0, "{value}{enter}",
         {"0 text[5] 12.50, key keypadEnter"}, 0},
        {"negative delay: no pauses", TypingMethod::unicodeEvents, -4, "{value}\\t{value}",
         {"0 text[5] 12.50, key tab, text[5] 12.50"}, 0},
        {"keys pause at least 5 ms, text exactly the delay", TypingMethod::unicodeEvents, 1,
         "{tab}{value}{return}{esc}", {"0 key tab, +5ms text[5] 12.50, +1ms key return, +5ms key escape"}, 5},
        {"every special key", TypingMethod::unicodeEvents, 0, "{tab}{enter}{return}{down}{up}{left}{right}{esc}{space}",
         {"0 key tab, key keypadEnter, key return, key down, key up, key left, key right, key escape, key space"},
         0},
        {"pauses of 50 ms in all: still one send", TypingMethod::unicodeEvents, 10, "{value}{tab}{value}{tab}{value}",
         {"0 text[5] 12.50, +10ms key tab, +10ms text[5] 12.50, +10ms key tab, +10ms text[5] 12.50"}, 10},
        {"pauses of 55 ms: one send per chunk and key", TypingMethod::unicodeEvents, 11,
         "{value}{tab}{value}{tab}{value}",
         {"0 text[5] 12.50", "11 key tab", "22 text[5] 12.50", "33 key tab", "44 text[5] 12.50"}, 55},
        {"paste, default template", TypingMethod::paste, 2, "{value}{enter}",
         {"0 save", "0 set 12.50", "0 paste", "80 key keypadEnter", "232 restore 1"}, 232},
        {"paste, delay 0: only the fixed pauses", TypingMethod::paste, 0, "{value}\\t{unit}g",
         {"0 save", "0 set 12.50", "0 paste", "80 key tab", "80 set g", "80 paste", "310 restore 1"}, 310},
        {"paste with keys only", TypingMethod::paste, 3, "{tab}{tab}",
         {"0 save", "0 key tab", "3 key tab", "156 restore 1"}, 156},
        {"paste with no tokens", TypingMethod::paste, 2, "{unit}", {"0 save", "150 restore 1"}, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        TypingRig rig;
        rig.pasteboard.items = {{{"text/plain", Bytes{'o', 'l', 'd'}}, {"text/html", Bytes{'<', 'b', '>'}}}};
        const auto saved = rig.pasteboard.items;
        int calls = 0;
        std::int64_t finishedAt = -1;
        rig.typer.emit(reading("12.50"),
                        profile({.template_ = c.template_, .method = c.method, .perChunkDelayMs = c.delay}), 1,
                        [&](std::optional<std::string> reason) {
                            EXPECT_EQ(reason, std::nullopt);
                            ++calls;
                            finishedAt = rig.recorder.loop.now();
                        });
        EXPECT_EQ(calls == 1, c.doneAt == 0) << "done comes at once only when nothing pauses";
        rig.recorder.loop.advance(std::chrono::seconds(2));
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(rig.recorder.log, c.expected);
        EXPECT_EQ(finishedAt, c.doneAt);
        EXPECT_EQ(rig.pasteboard.items, saved);
    }
}

TEST_F(TyperTest, EmptyClipboardIsEmptyAgainAfterPaste)
{
    emit(reading("7"), profile({.method = TypingMethod::paste}));
    finish();
    EXPECT_EQ(recorder.log.back(), "232 restore 0");
    EXPECT_TRUE(pasteboard.items.empty());
}

TEST_F(TyperTest, TextChunksNeverSplitASurrogatePair)
{
    const std::u16string clef = u"\U0001D11E";
    const std::u16string a19(19, u'a');
    const struct {
        std::u16string text;
        std::vector<std::size_t> sizes;
    } cases[] = {
        {std::u16string(45, u'x'), {20, 20, 5}},
        {a19 + clef, {19, 2}},
        {a19 + u"b" + clef, {20, 2}},
        {std::u16string(18, u'a') + clef + u"z", {20, 1}},
        {clef + clef + clef, {6}},
        {u"", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::size_t> sizes;
        std::u16string joined;
        for (const auto& chunk : KeystrokeTyper::chunks(c.text)) {
            sizes.push_back(chunk.size());
            joined += chunk;
        }
        EXPECT_EQ(sizes, c.sizes) << utf8(c.text);
        EXPECT_EQ(joined, c.text);
    }
}

TEST_F(TyperTest, LongTextIsTypedInChunksEachFollowedByThePause)
{
    emit(reading("1"), profile({.template_ = std::string(19, 'a') + "\U0001D11E" + std::string(25, 'b')}));
    finish();
    EXPECT_EQ(recorder.log, (Log{"0 text[19] " + std::string(19, 'a') + ", +2ms text[20] \U0001D11E"
                                 + std::string(18, 'b') + ", +2ms text[7] " + std::string(7, 'b')}));
    EXPECT_EQ(doneAt, 2);
}

// Templates are cut once per device: each device types its own, and a changed one at once.
TEST_F(TyperTest, EachDeviceTypesItsCurrentTemplate)
{
    auto scale = profile({.template_ = "{value}{tab}", .perChunkDelayMs = 0});
    const auto other = profile({.template_ = "#{n}", .perChunkDelayMs = 0}); // an id of its own

    emit(reading("1.5"), scale, 1);
    emit(reading("2"), other, 7);
    scale.output.typing->template_ = "{value} g";
    emit(reading("3"), scale, 2);
    recorder.loop.advance(std::chrono::seconds(1));
    EXPECT_EQ(recorder.log, (Log{"0 text[3] 1.5, key tab", "0 text[2] #7", "0 text[3] 3 g"}));
}

TEST_F(TyperTest, EmptyTextTokenSendsNothing)
{
    std::optional<std::string> reason = "not finished";
    typer->type({OutputToken::Text{""}, OutputToken::Key{SpecialKey::tab}}, 3,
                [&](std::optional<std::string> r) { reason = std::move(r); });
    recorder.loop.advance(std::chrono::seconds(1));
    EXPECT_EQ(reason, std::nullopt);
    EXPECT_EQ(recorder.log, (Log{"0 key tab"}));
}

// The user's own modifiers and buttons come first: nothing goes out while the user holds
// one, for at most 50 looks 20 ms apart; after them the reading goes with the modifiers
// lifted. A modifier pressed between the look that takes the window and the keys holds
// the keys back as well, and a paste gives the user the clipboard back meanwhile.
TEST_F(TyperTest, WaitsForTheUserToLetGo)
{
    const struct {
        const char* title;
        TypingMethod method;
        std::function<bool(int)> userHolds;
        int looks;
        Log expected;
    } cases[] = {
        {"nothing held: no pause", TypingMethod::unicodeEvents, [](int) { return false; }, 2,
         {"0 text[8] 12.50 #3"}},
        {"let go during the third pause", TypingMethod::unicodeEvents, [](int look) { return look <= 3; }, 5,
         {"60 text[8] 12.50 #3"}},
        {"let go just in time for the last look", TypingMethod::unicodeEvents, [](int look) { return look <= 49; },
         51, {"980 text[8] 12.50 #3"}},
        {"held throughout: after 50 pauses all the same", TypingMethod::unicodeEvents, [](int) { return true; }, 50,
         {"1000 lifted text[8] 12.50 #3"}},
        {"pressed between the look and the keys", TypingMethod::unicodeEvents, [](int look) { return look == 2; }, 3,
         {"20 text[8] 12.50 #3"}},
        {"pressed between the look and the paste", TypingMethod::paste, [](int look) { return look == 2; }, 3,
         {"0 save", "0 set 12.50 #3", "0 restore 1", "20 save", "20 set 12.50 #3", "20 paste", "250 restore 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        TypingRig rig;
        rig.pasteboard.items = {{{"text/plain", Bytes{'o', 'l', 'd'}}}};
        const auto saved = rig.pasteboard.items;
        rig.keyboard.userHolds = c.userHolds;
        auto value = reading("12.50");
        std::optional<std::string> reason = "not called";
        rig.typer.emit(value, profile({.template_ = "{value} #{n}", .method = c.method, .perChunkDelayMs = 0}), 3,
                        [&](std::optional<std::string> r) { reason = std::move(r); });
        value.text = "99.99"; // rendered before the wait: later changes do not show
        rig.recorder.loop.advance(std::chrono::seconds(3));
        EXPECT_EQ(reason, std::nullopt);
        EXPECT_EQ(rig.keyboard.userLooks, c.looks);
        EXPECT_EQ(rig.recorder.log, c.expected);
        EXPECT_EQ(rig.pasteboard.items, saved);
    }
}

// A pasted text stays on the clipboard until the window's program has fetched it, however
// late, and never shorter than 80 ms; the clipboard manager's fetch at once does not count.
// A text not fetched within 2 s stops the reading. Should a clipboard manager have taken
// the clipboard over, serving the text in our place, the fetch cannot be seen: the paste
// waits the whole 2 s, then goes on.
TEST_F(TyperTest, APasteWaitsUntilTheWindowsProgramHasFetchedItsText)
{
    const struct {
        const char* title;
        std::string template_;
        std::optional<std::int64_t> fetchAfterMs; // none: never
        bool takenOver;
        Log expected;
        std::optional<std::string> reason;
    } cases[] = {
        {"fetched at once", "{value}{enter}", 0, false,
         {"0 save", "0 set 12.50", "0 paste", "80 key keypadEnter", "232 restore 1"}, std::nullopt},
        {"fetched after 300 ms", "{value}{enter}", 300, false,
         {"0 save", "0 set 12.50", "0 paste", "300 key keypadEnter", "452 restore 1"}, std::nullopt},
        {"each text waits for its own fetch", "{value}{tab}{value}", 300, false,
         {"0 save", "0 set 12.50", "0 paste", "300 key tab", "302 set 12.50", "302 paste", "752 restore 1"},
         std::nullopt},
        {"never fetched", "{value}{enter}", std::nullopt, false, {"0 save", "0 set 12.50", "0 paste", "2000 restore 1"},
         Loc::loc("The window did not take the pasted text, not typed")},
        {"never fetched, after a key", "{tab}{value}{enter}", std::nullopt, false,
         {"0 save", "0 key tab", "2 set 12.50", "2 paste", "2002 restore 1"},
         Loc::loc("Stopped after \u201C{typed}\u201D: the window did not take the pasted text",
                  {{"typed", "\u21E5"}})},
        {"taken over by a clipboard manager", "{value}{enter}", std::nullopt, true,
         {"0 save", "0 set 12.50", "0 paste", "2000 key keypadEnter", "2152 restore 1"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        TypingRig rig;
        rig.pasteboard.items = {{{"text/plain", Bytes{'o', 'l', 'd'}}}};
        const auto saved = rig.pasteboard.items;
        rig.pasteboard.windowFetchesAfterMs = c.fetchAfterMs;
        rig.pasteboard.takenOver = c.takenOver;
        std::optional<std::string> reason = "not called";
        rig.typer.emit(reading("12.50"),
                        profile({.template_ = c.template_, .method = TypingMethod::paste, .perChunkDelayMs = 2}), 1,
                        [&](std::optional<std::string> r) { reason = std::move(r); });
        rig.recorder.loop.advance(std::chrono::seconds(3));
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(rig.recorder.log, c.expected);
        EXPECT_EQ(rig.pasteboard.items, saved);
    }
}

// Where the keyboard is decides, from the look that takes the window on. A reading goes
// into the window that has the keyboard once the user has let go, or nowhere when that is
// one of this program's windows, no window, or a client's grab; it stops where the
// keyboard leaves that window (before its first key, while a send's keys go out, as a
// pointer moved under PointerRoot focus does, or between two sends), and the reason tells
// what is left in the field. A move while the user holds a modifier is none: the reading
// goes where the keyboard is once the wait is over.
TEST_F(TyperTest, StopsWhereTheKeyboardLeavesTheWindowTheReadingBeganIn)
{
    const char* const ownWindow = "Stopped after \u201C{typed}\u201D: window or menu of this program active";
    const char* const otherWindow = "Stopped after \u201C{typed}\u201D: another window active";
    const char* const grabbed = "Stopped after \u201C{typed}\u201D: a menu or another program holds the keyboard";
    const char* const noWindow = "Stopped after \u201C{typed}\u201D: no window has the keyboard";
    const auto stoppedAfter = [](const char* key, const char* typed) { return Loc::loc(key, {{"typed", typed}}); };
    const auto typed = TypingMethod::unicodeEvents;
    const auto pasted = TypingMethod::paste;
    const struct {
        const char* title;
        KeysHalt movesTo;
        TypingMethod method;
        std::int64_t delay; // 2: one send for the typed reading; 20: one per chunk and key
        int movesAtLook;     // 1: the look that takes the window, 2: a send's first look, 3: its second
        bool userHolds;
        Log expected;
        std::optional<std::string> reason;
        std::int64_t doneAt;
    } cases[] = {
        {"ours, when the window is taken", KeysHalt::ownWindow, typed, 2, 1, false, {},
         Loc::loc("Window or menu of this program active, not typed"), 0},
        {"none, when the window is taken", KeysHalt::noWindow, typed, 2, 1, false, {},
         Loc::loc("No window has the keyboard, not typed"), 0},
        {"a client's grab, when the window is taken: the clipboard stays untouched", KeysHalt::keyboardHeld, pasted,
         2, 1, false, {}, Loc::loc("A menu or another program holds the keyboard, not typed"), 0},
        {"another, before the first key", KeysHalt::anotherWindow, typed, 2, 2, false, {},
         Loc::loc("Another window active, not typed"), 0},
        {"another, while the whole reading went out", KeysHalt::anotherWindow, typed, 2, 3, false,
         {"0 text[5] 12.50, +2ms key tab, +5ms text[5] 12.50"}, stoppedAfter(otherWindow, "12.50\u21E512.50"), 0},
        {"ours, between two chunks", KeysHalt::ownWindow, typed, 20, 4, false, {"0 text[5] 12.50"},
         stoppedAfter(ownWindow, "12.50"), 20},
        {"a client's grab, after a key", KeysHalt::keyboardHeld, typed, 20, 6, false,
         {"0 text[5] 12.50", "20 key tab"}, stoppedAfter(grabbed, "12.50\u21E5"), 40},
        {"none, between a paste and a key", KeysHalt::noWindow, pasted, 2, 4, false,
         {"0 save", "0 set 12.50", "0 paste", "80 restore 1"}, stoppedAfter(noWindow, "12.50"), 80},
        {"another, after a paste and a key", KeysHalt::anotherWindow, pasted, 2, 6, false,
         {"0 save", "0 set 12.50", "0 paste", "80 key tab", "82 set 12.50", "82 restore 1"},
         stoppedAfter(otherWindow, "12.50\u21E5"), 82},
        {"ours, while the user holds a modifier", KeysHalt::ownWindow, typed, 2, 1, true, {},
         Loc::loc("Window or menu of this program active, not typed"), 1000},
        {"another, while the user holds a modifier", KeysHalt::anotherWindow, typed, 2, 1, true,
         {"1000 lifted text[5] 12.50, +2ms key tab, +5ms text[5] 12.50"}, std::nullopt, 1002},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        TypingRig rig;
        rig.pasteboard.items = {{{"text/plain", Bytes{'o', 'l', 'd'}}}};
        const auto saved = rig.pasteboard.items;
        if (c.userHolds) {
            rig.keyboard.userHolds = [](int) { return true; };
        }
        rig.keyboard.movesAtLook = c.movesAtLook;
        rig.keyboard.movesTo = c.movesTo;
        int calls = 0;
        std::optional<std::string> reason;
        std::int64_t finishedAt = -1;
        rig.typer.emit(reading("12.50"),
                        profile({.template_ = "{value}{tab}{value}", .method = c.method, .perChunkDelayMs = c.delay}),
                        1, [&](std::optional<std::string> r) {
                            ++calls;
                            reason = std::move(r);
                            finishedAt = rig.recorder.loop.now();
                        });
        rig.recorder.loop.advance(std::chrono::seconds(2));
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(rig.recorder.log, c.expected);
        EXPECT_EQ(finishedAt, c.doneAt);
        EXPECT_EQ(rig.pasteboard.items, saved);
    }
}

// Keys that wait for a spare keycode go out later, from where the last send ended, into the
// same window; should the keyboard have left it meanwhile, the reason names what went out.
TEST_F(TyperTest, KeysWaitingForASpareKeycodeFollowIntoTheSameWindow)
{
    const auto typeWithShortSends = [&](int movesAtLook) {
        TypingRig rig;
        rig.keyboard.movesAtLook = movesAtLook;
        rig.keyboard.shortSends = {{.units = 3, .retryAfter = std::chrono::milliseconds(100)},
                                   {.inputs = 1, .units = 0, .retryAfter = std::chrono::milliseconds(40)}};
        std::optional<std::string> reason = "not finished";
        rig.typer.emit(reading("12.50"), profile({.template_ = "{value}{tab}{value}"}), 1,
                        [&](std::optional<std::string> r) { reason = std::move(r); });
        rig.recorder.loop.advance(std::chrono::seconds(1));
        return std::make_pair(rig.recorder.log, reason);
    };

    EXPECT_EQ(typeWithShortSends(0),
              std::make_pair(Log{"0 text[3] 12.", "100 text[2] 50", "140 +2ms key tab, +5ms text[5] 12.50"},
                             std::optional<std::string>()));
    EXPECT_EQ(typeWithShortSends(6),
              std::make_pair(Log{"0 text[3] 12.", "100 text[2] 50"},
                             std::optional(Loc::loc("Stopped after \u201C{typed}\u201D: another window active",
                                                    {{"typed", "12.50"}}))));
}

TEST_F(TyperTest, DestroyedDuringPastePutsClipboardBackAndStaysSilent)
{
    pasteboard.items = {{{"text/plain", Bytes{'o', 'l', 'd'}}}};
    const auto saved = pasteboard.items;
    emit(reading("12.50"), profile({.method = TypingMethod::paste}));
    recorder.loop.advance(std::chrono::milliseconds(40));
    typer.reset();
    EXPECT_EQ(pasteboard.items, saved);
    recorder.loop.advance(std::chrono::seconds(1));
    EXPECT_EQ(doneCalls, 0);
    EXPECT_EQ(recorder.log, (Log{"0 save", "0 set 12.50", "0 paste", "40 restore 1"}));
}

TEST_F(TyperTest, DestroyedWhileWaitingForTheUserTypesNothing)
{
    keyboard.userHolds = [](int) { return true; };
    emit(reading("12.50"), profile({}));
    recorder.loop.advance(std::chrono::milliseconds(100));
    typer.reset();
    recorder.loop.advance(std::chrono::seconds(2));
    EXPECT_EQ(doneCalls, 0);
    EXPECT_TRUE(recorder.log.empty());
    EXPECT_EQ(keyboard.userLooks, 6);
}

} // namespace
} // namespace tavro
