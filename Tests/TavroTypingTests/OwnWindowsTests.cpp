// Qt first: the X headers define macros (KeyPress, None, Bool) that clash with Qt names.
#include "TextFieldWindow.hpp"
#include "Support/XvfbApplication.hpp"

#include "TavroCore/Loc.hpp"
#include "TavroOutput/KeystrokeTyper.hpp"
#include "TavroPlatform/X11Keyboard.hpp"
#include "TavroPlatformQt/QtMainLoop.hpp"
#include "TavroPlatformQt/QtOwnWindows.hpp"
#include "TavroPlatformQt/QtPasteboard.hpp"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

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
// with this process's own windows, as Qt and the X server tell. "Another program" is a
// window of another X client that names another process of this host as its maker.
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
        own = std::make_unique<QtOwnWindows>();
        typer = std::make_unique<KeystrokeTyper>(loop, *keyboard, pasteboard, [this] { return own->haveKeyboard(); });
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
    std::unique_ptr<QtOwnWindows> own;
    std::unique_ptr<X11Keyboard> keyboard;
    std::unique_ptr<KeystrokeTyper> typer;
    std::unique_ptr<OtherClientWindow> other;
};

TEST_F(OwnWindows, AnotherProgramsWindowGetsTheReadingAtOnceWhenTheFocusLeavesOurs)
{
    TextFieldWindow ours;
    ASSERT_TRUE(ours.showFocused());
    EXPECT_TRUE(own->haveKeyboard());

    // Qt holds its window active for a while yet, waiting whether the focus comes back.
    other->focus();
    EXPECT_FALSE(own->haveKeyboard()) << "the moment the focus has gone";
    ASSERT_EQ(emitAndWait(), std::nullopt);
    EXPECT_TRUE(runEventsUntil([&] { return other->typed() == "12.34<keypad enter>"; }, 5000)) << other->typed();
    EXPECT_EQ(ours.text().toStdString(), "");
}

TEST_F(OwnWindows, RefusedWhileOurWindowOrMenuHasTheKeyboard)
{
    const std::string refused = Loc::loc("Window or menu of this program active, not typed");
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
        EXPECT_EQ(emitAndWait(), refused);
        expectNothingArrives();
        EXPECT_FALSE(sent);
        menu.close();
    }
}

// A tray host draws the tray's menu in its own process, where the open menu holds the
// keyboard and the pointer; the tray hears that the menu is about to open, but a host need
// not say that it closed. Keys go to whichever client holds the keyboard, so while one does
// nothing is typed; the reason names this program's menu while it may be open.
TEST_F(OwnWindows, NothingIsTypedWhileAClientHoldsTheKeyboard)
{
    const std::string ours = Loc::loc("Window or menu of this program active, not typed");
    const std::string another = Loc::loc("Another window active, not typed");
    // An announcement that lasts the test, whatever its pace.
    own = std::make_unique<QtOwnWindows>(std::chrono::minutes(1));
    other->focus();
    const auto typedIntoOther = [&](const char* what) {
        SCOPED_TRACE(what);
        other->typed(); // what came before
        ASSERT_EQ(emitAndWait(), std::nullopt);
        EXPECT_TRUE(runEventsUntil([&] { return other->typed().ends_with("12.34<keypad enter>"); }, 5000))
            << other->typed();
    };
    const auto refusedWithNothingTyped = [&](const std::string& reason, const char* what) {
        SCOPED_TRACE(what);
        const std::string before = other->typed();
        EXPECT_EQ(emitAndWait(), reason);
        runEventsFor(300);
        EXPECT_EQ(other->typed(), before);
    };

    ASSERT_TRUE(other->grab(true));
    refusedWithNothingTyped(another, "another program's menu, ours not announced");
    own->trayMenuOpening();
    refusedWithNothingTyped(ours, "announced, and a menu holds the keyboard");
    other->ungrab();
    ASSERT_TRUE(other->grab(false));
    refusedWithNothingTyped(another, "the keyboard held alone, as by a window switcher");
    other->ungrab();
    typedIntoOther("nothing held just after the announcement: the host has not drawn the menu yet");
    ASSERT_TRUE(other->grab(true));
    refusedWithNothingTyped(ours, "drawn after the announcement");
    own->trayMenuClosed();
    refusedWithNothingTyped(another, "the host said that our menu closed: this one is another program's");
    other->ungrab();
    typedIntoOther("the menu has gone");

    // A host that never says that the menu closed: a free keyboard found once the
    // announcement has passed means that it has.
    own = std::make_unique<QtOwnWindows>(std::chrono::milliseconds(0));
    own->trayMenuOpening();
    typedIntoOther("the menu closed without a word");
    ASSERT_TRUE(other->grab(true));
    refusedWithNothingTyped(another, "a menu after that is another program's");
    other->ungrab();
}

} // namespace
} // namespace tavro
