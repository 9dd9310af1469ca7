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

class FakeKeyboard final : public KeyboardEvents {
public:
    explicit FakeKeyboard(Recorder& recorder) : recorder_(recorder) {}

    bool permission = true;
    bool secure = false;
    std::optional<std::string> frontmost;
    int heldForReads = 0; // the first this many reads see a modifier held
    int modifierReads = 0;
    int frontmostAsks = 0;
    // Every look at the window that has the keyboard (a send looks before and after its
    // keys), and the look from which on the keyboard is with another window.
    int looks = 0;
    int movesAtLook = 0; // 0: never
    // Sends that go only part of the way, in their order; the others go all the way.
    std::deque<KeysSent> shortSends;

    bool moved() const { return movesAtLook > 0 && looks >= movesAtLook; }

    bool mayPostEvents() override { return permission; }
    bool secureInputEnabled() override { return secure; }
    bool modifiersHeld() override { return ++modifierReads <= heldForReads; }
    std::optional<std::string> frontmostApplication() override
    {
        ++frontmostAsks;
        return frontmost;
    }
    std::uint64_t keyboardWindow() override { return look(); }

    // One log entry per send: its inputs, each with the pause the keyboard keeps before it.
    KeysSent send(std::uint64_t window, std::span<const KeyInput> inputs) override
    {
        if (look() != window) {
            return {.windowLeft = true};
        }
        KeysSent sent{.inputs = inputs.size()};
        if (!shortSends.empty()) {
            sent = shortSends.front();
            shortSends.pop_front();
        }
        std::string entry;
        for (std::size_t index = 0; index < inputs.size() && index <= sent.inputs; ++index) {
            const KeyInput& input = inputs[index];
            const std::u16string text = index < sent.inputs ? input.text : input.text.substr(0, sent.units);
            if (index == sent.inputs && text.empty()) {
                break;
            }
            entry += entry.empty() ? "" : ", ";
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
        sent.windowLeft = look() != window;
        return sent;
    }

private:
    std::uint64_t look()
    {
        ++looks;
        return moved() ? 0x3c00007 : 0x2a0000f;
    }

    Recorder& recorder_;
};

class FakePasteboard final : public Pasteboard {
public:
    explicit FakePasteboard(Recorder& recorder) : recorder_(recorder) {}

    std::vector<PasteboardItem> items;

    std::vector<PasteboardItem> contents() override
    {
        recorder_.add("save");
        return items;
    }
    void setText(std::string_view text) override
    {
        recorder_.add("set " + std::string(text));
        items = {{{"text/plain", Bytes(text.begin(), text.end())}}};
    }
    void restore(const std::vector<PasteboardItem>& saved) override
    {
        recorder_.add("restore " + std::to_string(saved.size()));
        items = saved;
    }

private:
    Recorder& recorder_;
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
    bool ownWindows; // this program's window or menu has the keyboard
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
        {"no typing output, even paused", false, true, false, true, true, {}, {"x"}, std::nullopt, false, false},
        {"paused decides first", true, true, false, true, true, {}, {"x"}, Loc::loc("Typing paused"), false, false},
        {"no X display with XTEST", true, false, false, true, true, {}, {"x"}, Loc::loc("X display with XTEST missing"),
         false, false},
        {"secure input", true, false, true, true, true, {}, {"x"}, Loc::loc("Password field active, not typed"),
         false, false},
        {"our own window or menu, also for an allowed application", true, false, true, false, true, "Calc", {"Calc"},
         Loc::loc("Window or menu of this program active, not typed"), false, true},
        {"letter case differs", true, false, true, false, false, "org.Example.Calc", {"org.example.calc"},
         notInFront("org.Example.Calc"), false, true},
        {"nothing in front", true, false, true, false, false, std::nullopt, {"calc"}, notInFront(""), false, true},
        {"nothing in front, empty entry admits", true, false, true, false, false, std::nullopt, {"calc", ""},
         std::nullopt, true, true},
        {"second entry matches", true, false, true, false, false, "Calc", {"Writer", "Calc"}, std::nullopt, true,
         true},
        {"entries are not trimmed", true, false, true, false, false, "Calc", {" Calc"}, notInFront("Calc"), false,
         true},
        {"empty list admits all without asking", true, false, true, false, false, std::nullopt, {}, std::nullopt,
         true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Recorder local;
        FakeKeyboard fakeKeyboard(local);
        FakePasteboard fakePasteboard(local);
        KeystrokeTyper localTyper(local.loop, fakeKeyboard, fakePasteboard, [&c] { return c.ownWindows; });
        localTyper.setPaused(c.paused);
        fakeKeyboard.permission = c.permission;
        fakeKeyboard.secure = c.secure;
        fakeKeyboard.frontmost = c.frontmost;
        DeviceProfile device = profile({.onlyWhenFrontmost = c.allowed, .perChunkDelayMs = 0});
        if (!c.typing) {
            device.output.typing.reset();
        }
        int calls = 0;
        std::optional<std::string> reason;
        localTyper.emit(reading("12.50"), device, 1, [&](std::optional<std::string> r) {
            ++calls;
            reason = std::move(r);
        });
        local.loop.advance(std::chrono::seconds(2));
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(reason, c.expected);
        EXPECT_EQ(!local.log.empty(), c.typed);
        EXPECT_EQ(fakeKeyboard.frontmostAsks > 0, c.frontmostAsked);
        // Our own windows are asked about once the modifiers are let go, when the keys go.
        if (!c.typed && !c.ownWindows) {
            EXPECT_EQ(fakeKeyboard.modifierReads, 0) << "refusals come before the modifier wait";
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
        Recorder local;
        FakeKeyboard fakeKeyboard(local);
        FakePasteboard fakePasteboard(local);
        fakePasteboard.items = {{{"text/plain", Bytes{'o', 'l', 'd'}}, {"text/html", Bytes{'<', 'b', '>'}}}};
        const auto saved = fakePasteboard.items;
        KeystrokeTyper localTyper(local.loop, fakeKeyboard, fakePasteboard);
        int calls = 0;
        std::int64_t finishedAt = -1;
        localTyper.emit(reading("12.50"),
                        profile({.template_ = c.template_, .method = c.method, .perChunkDelayMs = c.delay}), 1,
                        [&](std::optional<std::string> reason) {
                            EXPECT_EQ(reason, std::nullopt);
                            ++calls;
                            finishedAt = local.loop.now();
                        });
        EXPECT_EQ(calls == 1, c.doneAt == 0) << "done comes at once only when nothing pauses";
        local.loop.advance(std::chrono::seconds(2));
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(local.log, c.expected);
        EXPECT_EQ(finishedAt, c.doneAt);
        EXPECT_EQ(fakePasteboard.items, saved);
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

TEST_F(TyperTest, WaitsForModifiersToBeLetGo)
{
    const struct {
        int heldForReads;
        int reads;
        std::int64_t typedAt;
    } cases[] = {
        {0, 1, 0},      // nothing held: no pause
        {3, 4, 60},     // let go during the third pause
        {49, 50, 980},  // let go just in time for the last read
        {1000, 50, 1000}, // held throughout: types after 50 pauses all the same
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heldForReads);
        Recorder local;
        FakeKeyboard fakeKeyboard(local);
        FakePasteboard fakePasteboard(local);
        fakeKeyboard.heldForReads = c.heldForReads;
        KeystrokeTyper localTyper(local.loop, fakeKeyboard, fakePasteboard);
        auto value = reading("12.50");
        std::optional<std::string> reason = "not called";
        localTyper.emit(value, profile({.template_ = "{value} #{n}", .perChunkDelayMs = 0}), 3,
                        [&](std::optional<std::string> r) { reason = std::move(r); });
        value.text = "99.99"; // rendered before the wait: later changes do not show
        local.loop.advance(std::chrono::seconds(3));
        EXPECT_EQ(reason, std::nullopt);
        EXPECT_EQ(fakeKeyboard.modifierReads, c.reads);
        EXPECT_EQ(local.log, (Log{std::to_string(c.typedAt) + " text[8] 12.50 #3"}));
    }
}

// The keyboard moves while a reading is on its way: before its first keys, while a send's
// keys go out (a pointer moved under PointerRoot focus), or between two sends. No key
// follows, and the reason tells what is left in the field. A move during the wait for the
// modifiers is none: the reading goes where the keyboard is once the wait is over.
TEST_F(TyperTest, StopsWhereTheKeyboardLeavesTheWindowTheReadingBeganIn)
{
    const std::string ownWindow = "Stopped after \u201C{typed}\u201D: window or menu of this program active";
    const std::string otherWindow = "Stopped after \u201C{typed}\u201D: another window active";
    const auto stoppedAfter = [](const std::string& key, const char* typed) {
        return Loc::loc(key, {{"typed", typed}});
    };
    const std::string wholeAt0 = "0 text[5] 12.50, +2ms key tab, +5ms text[5] 12.50";
    const struct {
        const char* title;
        bool toOwnWindow; // else to another program's window
        TypingMethod method;
        std::int64_t delay; // 2: one send for the typed reading; 20: one per chunk and key
        int movesAtLook;     // 1: the window is taken, 2: a send's first look, 3: its second
        bool modifiersHeld;
        Log expected;
        std::optional<std::string> reason;
        std::int64_t doneAt;
    } cases[] = {
        {"ours, before the first key", true, TypingMethod::unicodeEvents, 2, 2, false, {},
         Loc::loc("Window or menu of this program active, not typed"), 0},
        {"another, before the first key", false, TypingMethod::unicodeEvents, 2, 2, false, {},
         Loc::loc("Another window active, not typed"), 0},
        {"another, while the whole reading went out", false, TypingMethod::unicodeEvents, 2, 3, false, {wholeAt0},
         stoppedAfter(otherWindow, "12.50\u21E512.50"), 0},
        {"ours, between two chunks", true, TypingMethod::unicodeEvents, 20, 4, false, {"0 text[5] 12.50"},
         stoppedAfter(ownWindow, "12.50"), 20},
        {"another, after a key", false, TypingMethod::unicodeEvents, 20, 6, false,
         {"0 text[5] 12.50", "20 key tab"}, stoppedAfter(otherWindow, "12.50\u21E5"), 40},
        {"ours, between a paste and a key", true, TypingMethod::paste, 2, 4, false,
         {"0 save", "0 set 12.50", "0 paste", "80 restore 1"}, stoppedAfter(ownWindow, "12.50"), 80},
        {"another, after a paste and a key", false, TypingMethod::paste, 2, 6, false,
         {"0 save", "0 set 12.50", "0 paste", "80 key tab", "82 set 12.50", "82 restore 1"},
         stoppedAfter(otherWindow, "12.50\u21E5"), 82},
        {"ours, during the modifier wait", true, TypingMethod::unicodeEvents, 2, 1, true, {},
         Loc::loc("Window or menu of this program active, not typed"), 1000},
        {"another, during the modifier wait", false, TypingMethod::unicodeEvents, 2, 1, true,
         {"1000 text[5] 12.50, +2ms key tab, +5ms text[5] 12.50"}, std::nullopt, 1002},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Recorder local;
        FakeKeyboard fakeKeyboard(local);
        FakePasteboard fakePasteboard(local);
        fakePasteboard.items = {{{"text/plain", Bytes{'o', 'l', 'd'}}}};
        const auto saved = fakePasteboard.items;
        fakeKeyboard.heldForReads = c.modifiersHeld ? 1000 : 0;
        fakeKeyboard.movesAtLook = c.movesAtLook;
        KeystrokeTyper localTyper(local.loop, fakeKeyboard, fakePasteboard,
                                  [&] { return c.toOwnWindow && fakeKeyboard.moved(); });
        int calls = 0;
        std::optional<std::string> reason;
        std::int64_t finishedAt = -1;
        localTyper.emit(reading("12.50"),
                        profile({.template_ = "{value}{tab}{value}", .method = c.method, .perChunkDelayMs = c.delay}),
                        1, [&](std::optional<std::string> r) {
                            ++calls;
                            reason = std::move(r);
                            finishedAt = local.loop.now();
                        });
        local.loop.advance(std::chrono::seconds(2));
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(local.log, c.expected);
        EXPECT_EQ(finishedAt, c.doneAt);
        EXPECT_EQ(fakePasteboard.items, saved);
    }
}

// Keys that wait for a spare keycode go out later, from where the last send ended, into the
// same window; should the keyboard have left it meanwhile, the reason names what went out.
TEST_F(TyperTest, KeysWaitingForASpareKeycodeFollowIntoTheSameWindow)
{
    const auto typeWithShortSends = [&](int movesAtLook) {
        Recorder local;
        FakeKeyboard fakeKeyboard(local);
        FakePasteboard fakePasteboard(local);
        fakeKeyboard.movesAtLook = movesAtLook;
        fakeKeyboard.shortSends = {{.units = 3, .retryAfter = std::chrono::milliseconds(100)},
                                   {.inputs = 1, .units = 0, .retryAfter = std::chrono::milliseconds(40)}};
        KeystrokeTyper localTyper(local.loop, fakeKeyboard, fakePasteboard);
        std::optional<std::string> reason = "not finished";
        localTyper.emit(reading("12.50"), profile({.template_ = "{value}{tab}{value}"}), 1,
                        [&](std::optional<std::string> r) { reason = std::move(r); });
        local.loop.advance(std::chrono::seconds(1));
        return std::make_pair(local.log, reason);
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

TEST_F(TyperTest, DestroyedDuringModifierWaitTypesNothing)
{
    keyboard.heldForReads = 1000;
    emit(reading("12.50"), profile({}));
    recorder.loop.advance(std::chrono::milliseconds(100));
    typer.reset();
    recorder.loop.advance(std::chrono::seconds(2));
    EXPECT_EQ(doneCalls, 0);
    EXPECT_TRUE(recorder.log.empty());
    EXPECT_EQ(keyboard.modifierReads, 6);
}

} // namespace
} // namespace tavro
