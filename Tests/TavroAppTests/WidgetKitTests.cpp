#include "TavroApp/Widgets/FormPage.hpp"
#include "TavroApp/Widgets/SegmentedControl.hpp"
#include "TavroApp/Widgets/StateIcons.hpp"
#include "TavroApp/Widgets/StatusDot.hpp"
#include "TavroApp/Widgets/Stepper.hpp"
#include "WidgetLookup.hpp"

#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>

namespace tavro {
namespace {

TEST(StatusDot, FirstMatchingRowOfTheTableGivesTheState)
{
    const struct {
        const char* name;
        bool enabled;
        std::optional<SourceState> state; // none: no status
        std::optional<std::string> lastError;
        DotState dot;
    } cases[] = {
        {"disabled, though connected", false, SourceState::Connected{}, std::nullopt, DotState::disabled},
        {"no status", true, std::nullopt, std::nullopt, DotState::unknown},
        {"connected", true, SourceState::Connected{}, std::nullopt, DotState::connected},
        {"connected with an error", true, SourceState::Connected{}, "CSV: disk full", DotState::connectedWithError},
        {"failed", true, SourceState::Failed{"gone"}, std::nullopt, DotState::failed},
        {"failed with an error", true, SourceState::Failed{"gone"}, "CSV: disk full", DotState::failed},
        {"connecting", true, SourceState::Connecting{}, std::nullopt, DotState::idle},
        {"disconnected with reason", true, SourceState::Disconnected{"Peer closed"}, std::nullopt, DotState::idle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<DeviceStatus> status;
        if (c.state) {
            status.emplace(Uuid::random(), "Scale");
            status->setState(*c.state);
            status->setLastError(c.lastError);
        }
        EXPECT_EQ(StatusDot::state(c.enabled, status ? &*status : nullptr), c.dot);
    }
    EXPECT_EQ(StatusDot::color(DotState::disabled).alphaF(), StatusDot::color(DotState::idle).alphaF() * 0.4f);
}

// A tray or a list given a new icon at every change keeps drawings of each one it was
// given, so each state's icon is the very same one every time.
TEST(StateIcons, EachStateAndTraySymbolHasOneIconHandedOutEveryTime)
{
    for (const DotState state : {DotState::disabled, DotState::unknown, DotState::connectedWithError,
                                 DotState::connected, DotState::failed, DotState::idle}) {
        SCOPED_TRACE(static_cast<int>(state));
        EXPECT_EQ(&StateIcons::menuDot(state), &StateIcons::menuDot(state));
        EXPECT_EQ(&StateIcons::listDot(state), &StateIcons::listDot(state));
        EXPECT_EQ(StateIcons::menuDot(state).pixmap(QSize(10, 10)).toImage().pixelColor(5, 5),
                  StateIcons::listDot(state).pixmap(QSize(16, 16)).toImage().pixelColor(8, 8));
    }
    std::set<qint64> drawings;
    for (const Symbol symbol : {Symbol::scalemass, Symbol::exclamationmarkTriangle, Symbol::pauseCircle}) {
        const QIcon& icon = StateIcons::tray(symbol);
        EXPECT_EQ(&icon, &StateIcons::tray(symbol));
        // Ready made at every size a tray host may ask for.
        for (const int side : Symbols::iconSides) {
            EXPECT_TRUE(icon.availableSizes().contains(QSize(side, side))) << side;
        }
        drawings.insert(icon.cacheKey());
    }
    EXPECT_EQ(drawings.size(), 3u);
}

TEST(FormSection, HidesItselfWhileNoRowIsVisible)
{
    FormPage page;
    FormSection* section = page.addSection("Header");
    EXPECT_TRUE(section->isHidden());
    auto* first = section->addRow("Label", new QLabel("one"));
    auto* second = section->addRow(new QLabel("two"));
    EXPECT_FALSE(section->isHidden());

    section->setRowVisible(first, false);
    EXPECT_FALSE(section->isHidden());
    section->setRowVisible(second, false);
    EXPECT_TRUE(section->isHidden());
    section->setRowVisible(first, true);
    EXPECT_FALSE(section->isHidden());
    section->removeRow(first);
    EXPECT_TRUE(section->isHidden());
}

TEST(SegmentedControl, ShowsAnyChoiceOrNoneAndSignalsOnlyClicks)
{
    SegmentedControl control({"A&B", "Two", "Three"});
    QSignalSpy activated(&control, &SegmentedControl::activated);
    EXPECT_EQ(control.button(0)->text(), "A&&B");
    EXPECT_EQ(control.currentIndex(), -1);

    control.setCurrentIndex(1);
    EXPECT_EQ(control.currentIndex(), 1);
    for (const int none : {-1, 3}) {
        control.setCurrentIndex(none);
        EXPECT_EQ(control.currentIndex(), -1);
    }
    EXPECT_EQ(activated.count(), 0);

    control.button(2)->click();
    EXPECT_EQ(control.currentIndex(), 2);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated[0][0].toInt(), 2);
}

TEST(Stepper, PressesMoveWithinTheBoundsAndSignalTheNewValue)
{
    const auto label = [](std::int64_t value) { return QStringLiteral("Pause: %1 ms").arg(value); };
    Stepper stepper(label, 0, 100, 10);
    QSignalSpy activated(&stepper, &Stepper::activated);
    const auto text = [&] { return stepper.findChild<QLabel*>()->text(); };

    stepper.setValue(95);
    EXPECT_EQ(text(), "Pause: 95 ms");
    EXPECT_EQ(activated.count(), 0);
    stepper.plusButton()->click();
    EXPECT_EQ(stepper.value(), 100);
    EXPECT_FALSE(stepper.plusButton()->isEnabled());
    EXPECT_EQ(text(), "Pause: 100 ms");

    // A stored value outside the bounds is shown as it is and moves from the nearer bound.
    stepper.setValue(250);
    EXPECT_EQ(text(), "Pause: 250 ms");
    stepper.minusButton()->click();
    EXPECT_EQ(stepper.value(), 90);
    ASSERT_EQ(activated.count(), 2);
    EXPECT_EQ(activated[1][0].value<std::int64_t>(), 90);

    constexpr auto top = std::numeric_limits<std::int64_t>::max();
    Stepper wide(label, 0, top, 1000);
    wide.setValue(top - 1);
    wide.plusButton()->click();
    EXPECT_EQ(wide.value(), top);
}

// The application's wheel guard, installed as the program installs it, decides.
TEST(WheelGuard, ValueControlsTakeTheWheelOnlyWithTheFocusAndTheFormScrollsOtherwise)
{
    auto* picker = new QComboBox;
    picker->addItems({"one", "two", "three"});
    auto* number = new QSpinBox;
    number->setValue(50);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setValue(50);
    const struct {
        QWidget* control;
        std::function<int()> value;
    } controls[] = {
        {picker, [picker] { return picker->currentIndex(); }},
        {number, [number] { return number->value(); }},
        {slider, [slider] { return slider->value(); }},
    };
    FormPage page;
    FormSection* section = page.addSection("Values");
    auto* typedInto = section->addRow("Name", new QLineEdit);
    const auto fill = [section] {
        for (int filler = 0; filler < 10; ++filler) {
            section->addRow(new QLabel("filler"));
        }
    };
    for (const auto& row : controls) {
        fill();
        section->addRow("Value", row.control);
    }
    fill();
    page.resize(300, 200);
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    typedInto->setFocus();

    QScrollBar* scroll = page.verticalScrollBar();
    const auto pointerOver = [&page](QWidget* control) {
        page.ensureWidgetVisible(control);
        return control->mapTo(&page, control->rect().center());
    };
    for (const auto& [control, value] : controls) {
        SCOPED_TRACE(control->metaObject()->className());
        const int before = value();
        const int scrolled = scroll->value();
        test::turnWheel(page, pointerOver(control), -1);
        EXPECT_EQ(value(), before);
        EXPECT_FALSE(control->hasFocus());
        EXPECT_GT(scroll->value(), scrolled);

        // Clicked into or tabbed to, it is the user's to turn.
        control->setFocus();
        test::turnWheel(page, pointerOver(control), -1);
        EXPECT_NE(value(), before);
        typedInto->setFocus();
    }
}

} // namespace
} // namespace tavro
