/*
 * Drives a HotKeyCenter against a scripted backend and a hand-run loop, so registration, id
 * numbering and delivery can be checked without a desktop. A registration goes from the center to
 * the fake, which notes the id it was asked for and accepts or refuses. Presses travel back either
 * through the callback the center installed, which needs a turn of the loop, or straight through
 * fire. Recorded actions append to one shared list, so its contents show both which actions ran
 * and in what order.
 */
#include "TavroEngine/HotKeyCenter.hpp"

#include "TavroPlatform/ManualLoop.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace tavro {
namespace {

// A desktop that accepts every shortcut except those of the key codes in `refused`.
struct FakeHotKeys final : HotKeyBackend {
    // The answer install gives; false plays a desktop that cannot report presses.
    bool installs = true;
    int installCount = 0;
    Pressed onPressed;
    std::set<std::uint32_t> refused;
    std::vector<std::uint32_t> asked;
    std::map<std::uint32_t, std::uint32_t> registered; // id, key code

    bool install(Pressed pressed) override
    {
        ++installCount;
        onPressed = std::move(pressed);
        return installs;
    }
    bool registerHotKey(std::uint32_t keyCode, std::uint32_t, std::uint32_t id) override
    {
        // Noted before the refusal check, so a test can see ids that were spent on refused
        // shortcuts.
        asked.push_back(id);
        if (refused.contains(keyCode)) {
            return false;
        }
        registered[id] = keyCode;
        return true;
    }
    void unregisterHotKey(std::uint32_t id) override { registered.erase(id); }
};

// The modifiers are command (256) plus shift (512), 768 together; the display text is the same for
// every key, as no test here depends on it.
HotKeySpec shortcut(std::uint32_t keyCode) { return HotKeySpec{keyCode, 256 + 512, "⇧⌘?"}; }

class HotKeyCenterTest : public testing::Test {
protected:
    // The backend is set in the body because fake and loop, declared before center, must already
    // exist.
    explicit HotKeyCenterTest(std::uint32_t firstID = 1) : center(firstID) { center.setBackend(fake, loop); }

    // An action that records its name when it runs.
    HotKeyCenter::Action record(int name)
    {
        return [this, name] { fired.push_back(name); };
    }

    ManualLoop loop;
    std::shared_ptr<FakeHotKeys> fake = std::make_shared<FakeHotKeys>();
    HotKeyCenter center;
    std::vector<int> fired;
};

// Key codes equal ids here: id 2 is asked for and refused, so the third shortcut gets id 3, not 2.
// Firing 0, 2 and 4 must then do nothing.
TEST_F(HotKeyCenterTest, RefusedRegistrationUsesUpItsIdAndStoresNothing)
{
    fake->refused = {2};
    EXPECT_TRUE(center.registerHotKey(shortcut(1), record(1)));
    EXPECT_FALSE(center.registerHotKey(shortcut(2), record(2)));
    EXPECT_TRUE(center.registerHotKey(shortcut(3), record(3)));

    EXPECT_EQ(fake->asked, (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(fake->registered, (std::map<std::uint32_t, std::uint32_t>{{1, 1}, {3, 3}}));
    for (const std::uint32_t id : {0u, 1u, 2u, 3u, 4u}) {
        center.fire(id);
    }
    EXPECT_EQ(fired, (std::vector{1, 3}));
}

// The installed handler outlives unregisterAll, so the third registration reuses it.
TEST_F(HotKeyCenterTest, InstallsTheHandlerAtTheFirstRegistrationOnly)
{
    EXPECT_EQ(fake->installCount, 0);
    center.registerHotKey(shortcut(1), record(1));
    center.registerHotKey(shortcut(2), record(2));
    center.unregisterAll();
    center.registerHotKey(shortcut(3), record(3));
    EXPECT_EQ(fake->installCount, 1);
}

TEST_F(HotKeyCenterTest, UnregisterAllReleasesEveryShortcutAndIdsGoOnGrowing)
{
    for (const std::uint32_t key : {1u, 2u, 3u}) {
        center.registerHotKey(shortcut(key), record(int(key)));
    }
    center.unregisterAll();
    EXPECT_TRUE(fake->registered.empty());
    // Id 1 is gone for good: the next shortcuts get 4 and 5, so a late press carrying an old id
    // cannot run a new action.
    center.fire(1);
    EXPECT_TRUE(fired.empty());

    EXPECT_TRUE(center.registerHotKey(shortcut(1), record(4)));
    EXPECT_TRUE(center.registerHotKey(shortcut(2), record(5)));
    EXPECT_EQ(fake->asked, (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
    center.fire(4);
    EXPECT_EQ(fired, (std::vector{4}));
}

TEST_F(HotKeyCenterTest, PressRunsItsActionOnALaterTurnOfTheLoop)
{
    center.registerHotKey(shortcut(1), record(1));
    center.registerHotKey(shortcut(2), record(2));

    fake->onPressed(2);
    EXPECT_TRUE(fired.empty());
    loop.runUntilIdle();
    EXPECT_EQ(fired, (std::vector{2}));

    // An unreadable press, and one that was on its way when the shortcuts were replaced.
    fake->onPressed(0);
    // Id 1 is still registered when the press arrives but not when the loop runs, so the lookup
    // has to happen at the later turn.
    fake->onPressed(1);
    center.unregisterAll();
    loop.runUntilIdle();
    EXPECT_EQ(fired, (std::vector{2}));
}

// The action removes its own registration and then goes on using its captures, so the center must
// keep the running callable alive until it returns. The replacement gets id 2.
TEST_F(HotKeyCenterTest, ActionMayReplaceTheShortcutsWhileItRuns)
{
    center.registerHotKey(shortcut(1), [this] {
        fired.push_back(1);
        center.unregisterAll();
        center.registerHotKey(shortcut(1), record(2));
    });
    center.fire(1);
    center.fire(2);
    EXPECT_EQ(fired, (std::vector{1, 2}));
}

// The second setBackend is ignored: registrations keep going to the first fake.
TEST_F(HotKeyCenterTest, BackendIsSetOnce)
{
    auto other = std::make_shared<FakeHotKeys>();
    center.setBackend(other, loop);
    EXPECT_TRUE(center.registerHotKey(shortcut(1), record(1)));
    EXPECT_EQ(fake->registered.size(), 1u);
    EXPECT_EQ(other->installCount, 0);
}

// Presses could never arrive: every shortcut is refused instead of reported as registered,
// and the installation is not tried again.
TEST_F(HotKeyCenterTest, RefusesShortcutsWhenPressesCannotBeDelivered)
{
    // The failed installation is remembered, so neither registration reaches the backend and the
    // second does not retry.
    fake->installs = false;
    EXPECT_FALSE(center.registerHotKey(shortcut(1), record(1)));
    EXPECT_FALSE(center.registerHotKey(shortcut(2), record(2)));
    EXPECT_TRUE(fake->asked.empty());
    EXPECT_EQ(fake->installCount, 1);

    HotKeyCenter withoutBackend;
    EXPECT_FALSE(withoutBackend.registerHotKey(shortcut(1), record(1)));
}

// Starts numbering at the last usable id, so one registration exhausts the range.
class HotKeyCenterEndOfIdsTest : public HotKeyCenterTest {
protected:
    HotKeyCenterEndOfIdsTest() : HotKeyCenterTest(HotKeyCenter::lastID) {}
};

// lastID is 4294967294. Once it is spent, further shortcuts are refused, even after unregisterAll
// has emptied the table, because freed ids are not handed out again.
TEST_F(HotKeyCenterEndOfIdsTest, RefusesRatherThanWrapToZeroOrReuse)
{
    EXPECT_TRUE(center.registerHotKey(shortcut(1), record(1)));
    EXPECT_FALSE(center.registerHotKey(shortcut(2), record(2)));
    center.unregisterAll();
    EXPECT_FALSE(center.registerHotKey(shortcut(3), record(3)));
    EXPECT_EQ(fake->asked, (std::vector<std::uint32_t>{4294967294u}));

    center.fire(0);
    center.fire(4294967295u);
    EXPECT_TRUE(fired.empty());
}

} // namespace
} // namespace tavro
