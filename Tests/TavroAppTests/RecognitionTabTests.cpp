#include "AppTestRig.hpp"
#include "EditorTestSupport.hpp"

#include "TavroApp/Editor/RecognitionTab.hpp"
#include "TavroApp/Editor/ResultRow.hpp"
#include "TavroApp/Widgets/SegmentedControl.hpp"
#include "TavroApp/Widgets/Stepper.hpp"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace tavro {
namespace {

using test::child;

const DeviceTemplate& templateNamed(const AppModel& model, const char* id)
{
    for (const DeviceTemplate& candidate : model.templates()) {
        if (candidate.id == Text(id)) {
            return candidate;
        }
    }
    throw std::runtime_error(std::string("no template ") + id);
}

class RecognitionTabTest : public ::testing::Test {
protected:
    DeviceProfile scale()
    {
        return templateNamed(*model, "sartorius-sbi16").makeProfile(std::nullopt, SourceKind::Serial{"/dev/ttyUSB0"});
    }

    // With a pattern of the tests' own, which the templates' growth leaves alone.
    DeviceProfile signedWeights()
    {
        DeviceProfile profile = scale();
        profile.parse = ParseRule{.pattern = R"(^(?<sign>[-+]) *(?<value>\d+\.\d+) (?<unit>\w+))"};
        return profile;
    }

    // The tab on the working copy, in a window of its own.
    RecognitionTab& open(DeviceProfile profile, std::shared_ptr<DeviceStatus> status = nullptr,
                         std::string initialTestLine = {})
    {
        draft = std::make_unique<DraftHolder>(std::move(profile));
        tab = std::make_unique<RecognitionTab>(*model, *draft, std::move(status), std::move(initialTestLine));
        test::showActive(*tab);
        return *tab;
    }

    // The live test after its next run.
    void waitForTest()
    {
        QTest::qWait(RecognitionTab::testInterval + 20);
    }

    std::vector<QString> frameResults()
    {
        std::vector<QString> shown;
        for (std::size_t index = 0; index < LiveTest::frameLimit; ++index) {
            auto* row = &child<ResultRow>(*tab, QStringLiteral("frameResult%1").arg(index).toLatin1());
            if (row->isVisibleTo(tab.get())) {
                shown.push_back(row->resultText());
            }
        }
        return shown;
    }

    test::AppTestRig rig;
    std::shared_ptr<AppModel> model = rig.makeModel();
    std::unique_ptr<DraftHolder> draft;
    std::unique_ptr<RecognitionTab> tab;
};

TEST_F(RecognitionTabTest, FramingTypesWriteTheirDefaultsAndSteppersKeepTheirRange)
{
    DeviceProfile profile = scale();
    profile.framing = FramingRule::Terminator{"\\r"};
    open(profile);
    auto* types = &child<SegmentedControl>(*tab, "framingType");
    EXPECT_EQ(types->currentIndex(), 0);
    EXPECT_EQ(child<QLineEdit>(*tab, "terminator").text(), "\\r");

    const FramingRule written[] = {
        FramingRule::Terminator{"\\r\\n"},
        FramingRule::StartEnd{"<STX>", "<CR>"},
        FramingRule::FixedLength{16},
        FramingRule::IdleGap{100},
    };
    for (const int choice : {2, 0, 1, 3}) {
        types->button(choice)->click();
        EXPECT_EQ(draft->draft().framing, written[choice]) << choice;
        EXPECT_EQ(types->currentIndex(), choice);
    }

    const struct {
        FramingRule framing;
        const char* stepper;
        bool plus;
        FramingRule after;
    } presses[] = {
        {FramingRule::FixedLength{1}, "framingLength", false, FramingRule::FixedLength{1}},
        {FramingRule::FixedLength{1}, "framingLength", true, FramingRule::FixedLength{2}},
        {FramingRule::FixedLength{256}, "framingLength", true, FramingRule::FixedLength{256}},
        {FramingRule::IdleGap{10}, "framingGap", false, FramingRule::IdleGap{10}},
        {FramingRule::IdleGap{10}, "framingGap", true, FramingRule::IdleGap{20}},
        {FramingRule::IdleGap{2000}, "framingGap", true, FramingRule::IdleGap{2000}},
    };
    for (const auto& [framing, stepper, plus, after] : presses) {
        draft->replace([&] {
            DeviceProfile changed = draft->draft();
            changed.framing = framing;
            return changed;
        }());
        auto* control = &child<Stepper>(*tab, stepper);
        QTest::mouseClick(plus ? control->plusButton() : control->minusButton(), Qt::LeftButton);
        EXPECT_EQ(draft->draft().framing, after) << stepper << " " << plus;
    }
}

TEST_F(RecognitionTabTest, ListAndPatternFieldsStoreAsTheRulesSay)
{
    open(scale());
    auto* stable = &child<QLineEdit>(*tab, "stableStatuses");
    const struct {
        const char* typed;
        std::vector<Text> stored;
        const char* shownAfter;
    } lists[] = {
        {"S, SD", {"S", "SD"}, "S, SD"},
        {"S,,SD,", {"S", "SD"}, "S, SD"},
        {"S, ,SD", {"S", "", "SD"}, "S, , SD"},
        {"", {}, ""},
    };
    for (const auto& [typed, stored, shownAfter] : lists) {
        test::typeFocused(*stable, typed);
        EXPECT_EQ(draft->draft().parse.stableStatuses, stored) << typed;
        EXPECT_EQ(stable->text(), typed); // nothing vanished while typing
        child<QLineEdit>(*tab, "testLine").setFocus(); // editing ends
        EXPECT_EQ(stable->text(), shownAfter);
    }
    // Applied while the field still has the focus (Ctrl+Return), it shows what was stored.
    auto* unstable = &child<QLineEdit>(*tab, "unstableStatuses");
    test::typeFocused(*unstable, "D,,M,");
    model->upsert(draft->draft());
    EXPECT_EQ(unstable->text(), "D, M");

    auto* ignore = &child<QLineEdit>(*tab, "ignorePattern");
    test::typeFocused(*ignore, " ");
    EXPECT_EQ(draft->draft().parse.ignorePattern, Text(" "));
    test::typeFocused(*ignore, "");
    EXPECT_EQ(draft->draft().parse.ignorePattern, std::nullopt);

    auto* pattern = &child<QPlainTextEdit>(*tab, "pattern");
    pattern->setFocus();
    pattern->selectAll();
    QTest::keyClicks(pattern, "(?<value>\\d+)");
    EXPECT_EQ(draft->draft().parse.pattern, Text("(?<value>\\d+)"));

    auto* separator = &child<SegmentedControl>(*tab, "decimalSeparator");
    separator->button(1)->click();
    EXPECT_EQ(draft->draft().parse.decimalSeparator, Text(","));
    draft->edit([](DeviceProfile& profile) { profile.parse.decimalSeparator = "'"; });
    EXPECT_EQ(separator->currentIndex(), -1);
    EXPECT_EQ(draft->draft().parse.decimalSeparator, Text("'"));
}

TEST_F(RecognitionTabTest, LiveTestFollowsTheMonitorAndThePattern)
{
    DeviceProfile profile = signedWeights();
    auto status = std::make_shared<DeviceStatus>(profile.id, "Scale");
    open(profile, status);
    EXPECT_TRUE(child<QWidget>(*tab, "noData").isVisibleTo(tab.get()));

    for (int weight = 1; weight <= 12; ++weight) {
        const std::string line = "+    " + std::to_string(weight) + ".00 g  ";
        status->log(MonitorEntry{.kind = MonitorKind::reading, .bytes = Bytes(line.begin(), line.end())});
    }
    status->log(MonitorEntry{.kind = MonitorKind::error, .bytes = {'E', 'r', 'r'}});
    waitForTest();
    EXPECT_FALSE(child<QWidget>(*tab, "noData").isVisibleTo(tab.get()));
    EXPECT_EQ(frameResults(), (std::vector<QString>{"12.00 g", "11.00 g", "10.00 g", "9.00 g", "8.00 g", "7.00 g",
                                                   "6.00 g", "5.00 g"}));

    // An edit of the pattern shows at once in every row, and its error under the field.
    auto* pattern = &child<QPlainTextEdit>(*tab, "pattern");
    pattern->setFocus();
    QTest::keyClicks(pattern, "(");
    waitForTest();
    EXPECT_TRUE(child<QWidget>(*tab, "compileError").isVisibleTo(tab.get()));
    EXPECT_TRUE(child<QLabel>(*tab, "compileError").text().startsWith("Regex: "));
    EXPECT_EQ(frameResults(), std::vector<QString>(8, "no match"));

    status->clearMonitor();
    waitForTest();
    EXPECT_TRUE(child<QWidget>(*tab, "noData").isVisibleTo(tab.get()));
    EXPECT_TRUE(frameResults().empty());
}

TEST_F(RecognitionTabTest, TestLineRowShowsWhileThereIsALine)
{
    open(signedWeights());
    auto* testResult = &child<ResultRow>(*tab, "testResult");
    EXPECT_FALSE(testResult->isVisibleTo(tab.get()));
    test::typeFocused(child<QLineEdit>(*tab, "testLine"), "<STX>+   1.5 kg \\r");
    waitForTest();
    ASSERT_TRUE(testResult->isVisibleTo(tab.get()));
    EXPECT_EQ(testResult->frameText(), "<STX>+   1.5 kg <CR>");
    EXPECT_EQ(testResult->resultText(), "1.5 kg");
}

TEST_F(RecognitionTabTest, TemplateSectionResetsFramingAndPatternOnly)
{
    const DeviceTemplate& scaleTemplate = templateNamed(*model, "sartorius-sbi16");
    DeviceProfile profile = scale();
    profile.framing = FramingRule::FixedLength{18};
    profile.parse.pattern = "(?<value>.*)";
    profile.parse.textValue = true;
    profile.serial.baudRate = 9600;
    profile.initCommands = {"X"};
    open(profile);
    auto* section = qobject_cast<QGroupBox*>(child<QWidget>(*tab, "resetToTemplate").parentWidget());
    ASSERT_TRUE(section->isVisibleTo(tab.get()));
    EXPECT_EQ(section->title(), "Template: SBI, 16 characters");
    EXPECT_EQ(child<QLabel>(*tab, "templateNotes").text().toStdString(), scaleTemplate.notes.str());

    child<QAbstractButton>(*tab, "resetToTemplate").click();
    DeviceProfile expected = profile;
    expected.framing = scaleTemplate.framing;
    expected.parse = scaleTemplate.parse;
    EXPECT_EQ(draft->draft(), expected);

    for (const std::optional<Text>& templateID : {std::optional<Text>(), std::optional<Text>("no-such-template")}) {
        draft->edit([&templateID](DeviceProfile& edited) { edited.templateID = templateID; });
        EXPECT_FALSE(section->isVisibleTo(tab.get()));
    }
}

TEST_F(RecognitionTabTest, InitialTestLineFillsAnEmptyLineAndScrollsToTheTest)
{
    QTabWidget window;
    window.resize(760, 360);
    draft = std::make_unique<DraftHolder>(scale());
    auto* recognition = new RecognitionTab(*model, *draft, nullptr, "+   2.5 kg ");
    window.addTab(new QWidget, "first");
    window.addTab(recognition, "Recognition");
    window.show();
    auto* testLine = &child<QLineEdit>(*recognition, "testLine");
    EXPECT_EQ(testLine->text(), "");

    window.setCurrentIndex(1);
    auto* scroll = recognition->findChild<QScrollArea*>()->verticalScrollBar();
    QTRY_VERIFY(scroll->value() > 0);
    EXPECT_EQ(testLine->text(), "+   2.5 kg ");
    // The decimal separator's row goes to the top, as far as the form can scroll.
    const QRect shown = testLine->geometry().translated(testLine->parentWidget()->mapTo(recognition, QPoint()));
    EXPECT_TRUE(recognition->rect().contains(shown)) << shown.y();

    testLine->setText("typed");
    window.setCurrentIndex(0);
    window.setCurrentIndex(1);
    EXPECT_EQ(testLine->text(), "typed");
}

} // namespace
} // namespace tavro
