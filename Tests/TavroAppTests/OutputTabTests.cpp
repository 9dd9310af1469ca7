/*
 * Opens the output page of the device editor on a draft, works its controls as a user would, and
 * checks what the draft then holds. Controls write to the draft straight away, so output() can be
 * read after each step without saving. The preview label is computed from the same draft together
 * with the device's last reading or, without a usable one, a fixed sample. The profile in the
 * fixture is the starting point that a test adjusts before it calls open().
 */
#include "EditorTestSupport.hpp"
#include "FakeFileDialogs.hpp"

#include "TavroApp/Editor/OutputTab.hpp"
#include "TavroApp/Widgets/FileDialogs.hpp"
#include "TavroApp/Widgets/Stepper.hpp"
#include "TavroPlatform/UserLocale.hpp"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace tavro {
namespace {

using test::child;

// Answers the folder dialog as told, and remembers that it was asked.
class OutputTabTest : public ::testing::Test {
protected:
    // The locale override and the file dialogs are shared by the whole process; left in place,
    // they would change the tests that run later.
    void TearDown() override
    {
        setUserLocaleOverride(std::nullopt);
        FileDialogs::install(nullptr);
    }

    // Takes the profile by value, so a test can open the same one repeatedly and the edits stay in
    // the draft. Without a status the preview has no reading to use.
    OutputTab& open(DeviceProfile profile, std::shared_ptr<DeviceStatus> status = nullptr)
    {
        draft = std::make_unique<DraftHolder>(std::move(profile));
        tab = std::make_unique<OutputTab>(*draft, std::move(status));
        test::showActive(*tab);
        return *tab;
    }

    QString preview() { return child<QLabel>(*tab, "preview").text(); }
    const OutputRule& output() { return draft->draft().output; }

    DeviceProfile profile{.name = "Bench scale", .source = SourceKind::Serial{}};
    std::unique_ptr<DraftHolder> draft;
    // Declared after the draft it is given, and so destroyed before it when the fixture ends.
    std::unique_ptr<OutputTab> tab;
};

// The indexes are positions in the two combo boxes. Digits 4 means three decimals, since position
// 0 is "as received" and position 1 is none: 12.34 becomes 12.340. Digits 2 means one decimal,
// 12,3 with a comma.
TEST_F(OutputTabTest, PreviewOfTheSampleFollowsSeparatorAndDigits)
{
    const struct {
        const char* locale;
        int separator; // system, point, comma
        int digits;    // as received, then 0 to 6
        const char* preview;
    } cases[] = {
        {"en_US", 0, 0, "12.34⏎"},
        {"de_DE", 0, 0, "12,34⏎"},
        {"de_DE", 1, 0, "12.34⏎"},
        {"en_US", 1, 4, "12.340⏎"},
        {"en_US", 2, 2, "12,3⏎"},
    };
    // Typing is on in a new profile; switched off here, it is turned on by the click below and
    // starts from its defaults.
    profile.output.typing.reset();
    for (const auto& [locale, separator, digits, shown] : cases) {
        SCOPED_TRACE(shown);
        setUserLocaleOverride(locale);
        open(profile);
        child<QAbstractButton>(*tab, "typingOn").click();
        // The first choice names the separator of the current locale, so it has to be built after
        // the override is set.
        EXPECT_EQ(child<QComboBox>(*tab, "typingSeparator").itemText(0),
                  QStringLiteral("as system (%1)").arg(locale == std::string("de_DE") ? "," : "."));
        test::pick(child<QComboBox>(*tab, "typingSeparator"), separator);
        test::pick(child<QComboBox>(*tab, "fractionDigits"), digits);
        EXPECT_EQ(preview(), QString::fromUtf8(shown));
    }
}

// The preview follows the status while the page is open. A text reading such as a barcode has no
// number to format, so the sample comes back in place of the 7.5 kg shown before.
TEST_F(OutputTabTest, PreviewUsesTheLastNumberReadAndTheSampleForText)
{
    profile.output.typing->template_ = "{value} {unit} {device}";
    auto status = std::make_shared<DeviceStatus>(profile.id, "Bench scale");
    open(profile, status);
    // There is no reading yet: value and unit are the sample's, the device name is the profile's
    // own.
    EXPECT_EQ(preview(), "12.34 g Bench scale");

    status->setLastReading(Reading{.value = *Decimal::parsePlain("7.5"), .text = "7.5", .unit = Text("kg"),
                                   .deviceName = "Bench scale"});
    EXPECT_EQ(preview(), "7.5 kg Bench scale");
    status->setLastReading(Reading{.text = "4006381333931", .isText = true});
    EXPECT_EQ(preview(), "12.34 g Bench scale");
}

// A comma counts as a decimal point and the leading zero may be missing. Text that is no number
// clears the limit, but stays in the field for the user to correct.
TEST_F(OutputTabTest, LimitsAreTypedNumbers)
{
    open(profile);
    test::typeFocused(child<QLineEdit>(*tab, "minValue"), "1,5");
    EXPECT_EQ(output().filter.minValue, Decimal::parsePlain("1.5"));
    test::typeFocused(child<QLineEdit>(*tab, "maxValue"), "-.5");
    EXPECT_EQ(output().filter.maxValue, Decimal::parsePlain("-0.5"));
    test::typeFocused(child<QLineEdit>(*tab, "minValue"), "abc");
    EXPECT_EQ(output().filter.minValue, std::nullopt);
    EXPECT_EQ(child<QLineEdit>(*tab, "minValue").text(), "abc");
}

// The field and the quick-add buttons edit one list. Typing parses the text into entries, a button
// appends to what is stored.
TEST_F(OutputTabTest, ApplicationListAndQuickAdd)
{
    // A list stored with a bundle identifier shows it and keeps it.
    profile.output.typing->onlyWhenFrontmost = {"com.apple.TextEdit"};
    open(profile);
    auto* applications = &child<QLineEdit>(*tab, "applications");
    EXPECT_EQ(applications->text(), "com.apple.TextEdit");
    // Opening the page must not rewrite the list.
    EXPECT_EQ(output().typing->onlyWhenFrontmost, std::vector<Text>{"com.apple.TextEdit"});

    // Each button adds the window class that the program's windows carry, once.
    EXPECT_EQ(child<QAbstractButton>(*tab, "quickAddCalc").text(), "LibreOffice Calc");
    EXPECT_EQ(child<QAbstractButton>(*tab, "quickAddGnumeric").text(), "Gnumeric");
    EXPECT_EQ(child<QAbstractButton>(*tab, "quickAddGedit").text(), "gedit");
    child<QAbstractButton>(*tab, "quickAddCalc").click();
    child<QAbstractButton>(*tab, "quickAddCalc").click();
    // Replaces what the two clicks on Calc had put there. The open comma at the end must not
    // become an empty entry.
    test::typeFocused(*applications, "Gedit, ");
    child<QAbstractButton>(*tab, "quickAddGedit").click();
    child<QAbstractButton>(*tab, "quickAddGnumeric").click();
    // The gedit button added nothing, as the typed "Gedit" already stands for it.
    EXPECT_EQ(output().typing->onlyWhenFrontmost, (std::vector<Text>{"Gedit", "Gnumeric"}));
    EXPECT_EQ(applications->text(), "Gedit, Gnumeric");
    child<QAbstractButton>(*tab, "quickAddCalc").click();
    EXPECT_EQ(output().typing->onlyWhenFrontmost, (std::vector<Text>{"Gedit", "Gnumeric", "libreoffice-calc"}));

    // Typed text stays while editing; once editing ends the field shows what was stored.
    applications->clear();
    // Split at the commas, trimmed, and with the empty parts left out, this gives com.a and com.b.
    test::typeFocused(*applications, " com.a ,, com.b, ");
    EXPECT_EQ(output().typing->onlyWhenFrontmost, (std::vector<Text>{"com.a", "com.b"}));
    EXPECT_EQ(applications->text(), " com.a ,, com.b, ");
    // Moving the focus away ends the editing, and the field is then rewritten from the stored
    // list.
    child<QLineEdit>(*tab, "typingTemplate").setFocus();
    EXPECT_EQ(applications->text(), "com.a, com.b");
}

// Switching an output off discards its settings, so switching it on again gives the defaults and
// not the earlier values.
TEST_F(OutputTabTest, SwitchingAnOutputOffAndOnStartsFromItsDefaults)
{
    profile.output.typing = TypingOutput{.template_ = "{value}{tab}",
                                         .decimalSeparator = DecimalOut::comma,
                                         .fractionDigits = 9, // no choice: none shown, kept
                                         .onlyWhenFrontmost = {"com.a"},
                                         .method = TypingMethod::paste,
                                         .perChunkDelayMs = 20};
    profile.output.csv = CSVOutput{.folder = Text("/data"), .filePerDay = false};
    open(profile);
    EXPECT_EQ(child<QComboBox>(*tab, "fractionDigits").currentIndex(), -1);
    // An edit elsewhere on the page must not store the empty digits box over the 9.
    test::typeFocused(child<QLineEdit>(*tab, "typingTemplate"), "{value}");
    EXPECT_EQ(output().typing->fractionDigits, 9);
    EXPECT_EQ(child<QLabel>(*tab, "csvFolder").text(), "/data");

    // The first round switches both outputs off, the second on again.
    for (const char* toggle : {"typingOn", "csvOn", "typingOn", "csvOn"}) {
        child<QAbstractButton>(*tab, toggle).click();
    }
    EXPECT_EQ(output().typing, TypingOutput{});
    EXPECT_EQ(output().csv, CSVOutput{});
    EXPECT_EQ(child<QComboBox>(*tab, "typingSeparator").currentIndex(), 0);
    EXPECT_EQ(child<QComboBox>(*tab, "fractionDigits").currentIndex(), 0);
    // Shown in place of a path when no folder has been chosen.
    EXPECT_EQ(child<QLabel>(*tab, "csvFolder").text(), "Documents/qx Tavro");

    child<QAbstractButton>(*tab, "typingOn").click();
    // Asks whether the field would show if the page does, which leaves the window itself out of
    // the question.
    EXPECT_FALSE(child<QWidget>(*tab, "typingTemplate").isVisibleTo(tab.get()));
    child<QAbstractButton>(*tab, "spreadsheetOn").click();
    EXPECT_EQ(output().appleEvents, AppleEventsOutput{});
    child<QAbstractButton>(*tab, "typingOn").click();
    child<QAbstractButton>(*tab, "spreadsheetOn").click();
    EXPECT_TRUE(output().typing); // the spreadsheet output leaves typing alone
    EXPECT_FALSE(output().appleEvents);
}

// One step is 100 ms, and the value stops at both ends: minus at 0 stays 0, plus at 60000 stays
// 60000.
TEST_F(OutputTabTest, IntervalStepperStaysWithinItsRange)
{
    for (const auto& [stored, plus, after] : {std::tuple{0, false, 0}, {0, true, 100}, {60000, true, 60000}}) {
        profile.output.filter.minIntervalMs = stored;
        open(profile);
        auto* interval = &child<Stepper>(*tab, "minInterval");
        QTest::mouseClick(plus ? interval->plusButton() : interval->minusButton(), Qt::LeftButton);
        EXPECT_EQ(output().filter.minIntervalMs, after) << stored << plus;
    }
}

// A dialog without an answer counts as cancelled and must leave the draft as it was.
TEST_F(OutputTabTest, FolderComesFromTheDialogUnlessCancelled)
{
    test::FakeFileDialogs dialogs;
    profile.output.csv = CSVOutput{};
    open(profile);
    child<QAbstractButton>(*tab, "csvChooseFolder").click();
    // Without this count, a button that did nothing would pass as a cancelled dialog.
    EXPECT_EQ(dialogs.foldersAsked, 1);
    EXPECT_EQ(output().csv, CSVOutput{});

    dialogs.folderAnswer = "/home/lab/logs";
    child<QAbstractButton>(*tab, "csvChooseFolder").click();
    EXPECT_EQ(output().csv->folder, Text("/home/lab/logs"));
    EXPECT_EQ(child<QLabel>(*tab, "csvFolder").text(), "/home/lab/logs");
}

} // namespace
} // namespace tavro
