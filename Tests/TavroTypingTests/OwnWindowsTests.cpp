// Qt first: the X headers define macros (KeyPress, None, Bool) that clash with Qt names.
#include "TextFieldWindow.hpp"
#include "Support/XvfbApplication.hpp"

#include "TavroCore/Loc.hpp"
#include "TavroOutput/KeystrokeTyper.hpp"
#include "TavroPlatform/X11Keyboard.hpp"
#include "TavroPlatformQt/QtMainLoop.hpp"
#include "TavroPlatformQt/QtPasteboard.hpp"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FocusMover.hpp"
#include "OtherClientWindow.hpp"

#include <unistd.h>

#include <memory>

namespace tavro {
namespace {

using test::XvfbApplication;

const DeviceProfile scale = [] {
    DeviceProfile result{.name = "Scale", .source = SourceKind::Serial{}};
    result.output.typing = TypingOutput{.perChunkDelayMs = 2};
    return result;
}();

const Reading weight{.value = *Decimal::parsePlain("12.34"), .text = "12.34", .stable = true};

// The typer as the program has it: real keys through XTest, refusing while the keyboard is
// with this process's own windows or a client holds it. "Another program" is a window of
// another X client that names another process of this host as its maker.
class OwnWindows : public ::testing::Test {
protected:
    static void SetUpTestSuite() { desktop = new XvfbApplication; }

    static void TearDownTestSuite()
    {
        delete desktop;
        desktop = nullptr;
    }

    void SetUp() override
    {
        // Typing must be tested: a missing Xvfb is a failure, never a skip.
        ASSERT_TRUE(desktop->server().running()) << desktop->server().error();
        keyboard = std::make_unique<X11Keyboard>(loop, desktop->server().display());
        typer = std::make_unique<KeystrokeTyper>(loop, *keyboard, pasteboard);
        other = std::make_unique<OtherClientWindow>(desktop->server().display(), ::getppid());
        ASSERT_TRUE(other->connected());
    }

    std::optional<std::string> emitAndWait()
    {
        std::optional<std::string> result = "not finished";
        bool finished = false;
        typer->emit(weight, scale, 1, [&](std::optional<std::string> reason) {
            result = std::move(reason);
            finished = true;
        });
        EXPECT_TRUE(runEventsUntil([&] { return finished; }, 5000));
        return result;
    }

    static inline XvfbApplication* desktop = nullptr;

    QtMainLoop loop;
    QtPasteboard pasteboard;
    std::unique_ptr<X11Keyboard> keyboard;
    std::unique_ptr<KeystrokeTyper> typer;
    std::unique_ptr<OtherClientWindow> other;
};

TEST_F(OwnWindows, AnotherProgramsWindowGetsTheReadingAtOnceWhenTheFocusLeavesOurs)
{
    TextFieldWindow ours;
    ASSERT_TRUE(ours.showFocused());
    EXPECT_EQ(emitAndWait(), Loc::loc("Window or menu of this program active, not typed"));

    // Qt holds its window active for a while yet, waiting whether the focus comes back.
    other->focus();
    ASSERT_EQ(emitAndWait(), std::nullopt);
    EXPECT_TRUE(runEventsUntil([&] { return other->typed() == "12.34<keypad enter>"; }, 5000)) << other->typed();
    EXPECT_EQ(ours.text().toStdString(), "");
}

TEST_F(OwnWindows, RefusedWhileOurWindowOrMenuHasTheKeyboard)
{
    const std::string refused = Loc::loc("Window or menu of this program active, not typed");
    const std::string held = Loc::loc("A menu or another program holds the keyboard, not typed");
    const auto expectNothingArrives = [&] {
        runEventsFor(300);
        EXPECT_EQ(other->typed(), "");
    };
    {
        SCOPED_TRACE("the path field of our sheet");
        QWidget settings;
        settings.resize(500, 300);
        settings.show();
        QDialog sheet(&settings);
        sheet.setWindowModality(Qt::WindowModal);
        auto* layout = new QVBoxLayout(&sheet);
        auto* path = new QLineEdit;
        auto* add = new QPushButton("Add");
        add->setDefault(true);
        QObject::connect(add, &QPushButton::clicked, &sheet, &QDialog::accept);
        layout->addWidget(path);
        layout->addWidget(add);
        sheet.open();
        sheet.activateWindow();
        path->setFocus();
        ASSERT_TRUE(runEventsUntil([&] { return sheet.isActiveWindow() && path->hasFocus(); }, 5000));
        EXPECT_EQ(emitAndWait(), refused);
        expectNothingArrives();
        EXPECT_EQ(path->text().toStdString(), "");
        EXPECT_TRUE(sheet.isVisible()) << "Enter pressed Add";
    }
    {
        SCOPED_TRACE("a window of ours that Qt does not know, as a desktop theme's file chooser");
        OtherClientWindow chooser(desktop->server().display(), ::getpid());
        chooser.focus();
        EXPECT_EQ(emitAndWait(), refused);
        expectNothingArrives();
        EXPECT_EQ(chooser.typed(), "");
    }
    {
        SCOPED_TRACE("our menu, open over another program's window");
        other->focus();
        QMenu menu;
        QAction* send = menu.addAction("Send weight now");
        bool sent = false;
        QObject::connect(send, &QAction::triggered, [&] { sent = true; });
        menu.popup(QPoint(20, 20));
        menu.setActiveAction(send);
        ASSERT_TRUE(runEventsUntil([&] { return QApplication::activePopupWidget() == &menu; }, 5000));
        EXPECT_EQ(emitAndWait(), held);
        expectNothingArrives();
        EXPECT_FALSE(sent);
        menu.close();
    }
}

// Keys go to whichever client holds the keyboard, wherever the focus is: while one does
// (another program's menu, a window switcher, the tray's menu that a tray host draws), no
// reading is typed.
TEST_F(OwnWindows, NothingIsTypedWhileAClientHoldsTheKeyboard)
{
    const std::string held = Loc::loc("A menu or another program holds the keyboard, not typed");
    other->focus();
    const auto refusedWithNothingTyped = [&](const char* what) {
        SCOPED_TRACE(what);
        const std::string before = other->typed();
        EXPECT_EQ(emitAndWait(), held);
        runEventsFor(300);
        EXPECT_EQ(other->typed(), before);
    };
    ASSERT_TRUE(other->grab(true));
    refusedWithNothingTyped("a menu holds the keyboard and the pointer");
    other->ungrab();
    ASSERT_TRUE(other->grab(false));
    refusedWithNothingTyped("the keyboard held alone, as by a window switcher");
    other->ungrab();
    ASSERT_EQ(emitAndWait(), std::nullopt);
    EXPECT_TRUE(runEventsUntil([&] { return other->typed().ends_with("12.34<keypad enter>"); }, 5000))
        << other->typed();
}

// Another client flips the focus between another program's window and one of ours as fast
// as it can: whether the window is ours is read from the very answer that names it, so no
// key reaches ours, and every reading said to be delivered is whole in the other window.
TEST_F(OwnWindows, AReadingNeverGoesIntoOurWindowWhileTheFocusFlipsToIt)
{
    OtherClientWindow ours(desktop->server().display(), ::getpid(), 200);
    ASSERT_TRUE(ours.connected());
    ours.focus();
    other->focus();
    int delivered = 0;
    {
        FocusMover mover(desktop->server().display(), other->window(), ours.window());
        for (int index = 0; index < 100; ++index) {
            const std::string before = other->typed();
            const auto result = emitAndWait();
            const std::string arrived = other->typed().substr(before.size());
            if (result == std::nullopt) {
                ++delivered;
                EXPECT_EQ(arrived, "12.34<keypad enter>");
            } else {
                EXPECT_THAT(*result, ::testing::AnyOf(Loc::loc("Window or menu of this program active, not typed"),
                                                      Loc::loc("Another window active, not typed")));
                EXPECT_EQ(arrived, "");
            }
        }
        EXPECT_GT(mover.moves(), 100);
    }
    EXPECT_EQ(ours.typed(), "");
    EXPECT_GT(delivered, 0);
}

} // namespace
} // namespace tavro
