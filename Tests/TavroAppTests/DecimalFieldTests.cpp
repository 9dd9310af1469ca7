#include "EditorTestSupport.hpp"

#include "TavroApp/Editor/DecimalField.hpp"

#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tavro {
namespace {

std::optional<Decimal> number(const char* text)
{
    return Decimal::parsePlain(text);
}

TEST(DecimalField, ReadsNumbersAsUsersTypeThem)
{
    const struct {
        const char* typed;
        std::optional<Decimal> value;
    } cases[] = {
        {"1,5", number("1.5")},
        {"5.", number("5")},
        {".5", number("0.5")},
        {"-,5", number("-0.5")},
        {"+2", number("2")},
        {" 3 ", number("3")},
        {"007.50", number("7.50")},
        {"-0", number("0")},
        {"abc", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1,234.5", std::nullopt},
        {"1e5", std::nullopt},
        {"5 kg", std::nullopt},
        {"--1", std::nullopt},
        // Beyond the 38 digits a value holds: no value rather than a wrapped one.
        {"123456789012345678901234567890123456789", std::nullopt},
    };
    for (const auto& [typed, value] : cases) {
        const auto read = DecimalField::parse(typed);
        EXPECT_EQ(read, value) << typed;
        if (read && value) {
            EXPECT_EQ(read->text(), value->text()) << typed;
        }
    }
}

class DecimalFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        field = new DecimalField([this](std::optional<Decimal> value) {
            stored = value;
            field->setValue(stored); // as the tab does on every change of the working copy
        });
        window.setLayout(new QVBoxLayout);
        window.layout()->addWidget(field);
        window.layout()->addWidget(other);
        test::showActive(window);
    }

    QWidget window;
    QLineEdit* other = new QLineEdit;
    DecimalField* field = nullptr;
    std::optional<Decimal> stored;
};

TEST_F(DecimalFieldTest, EveryKeystrokeStoresAndTheTypedTextStays)
{
    test::typeFocused(*field, "1.05");
    EXPECT_EQ(stored, number("1.05"));
    EXPECT_EQ(field->text(), "1.05"); // "1." and "1.0" on the way were not replaced

    test::typeFocused(*field, "1,5");
    EXPECT_EQ(stored, number("1.5"));
    other->setFocus();
    field->setValue(stored);
    EXPECT_EQ(field->text(), "1.5"); // shown from the value once the user is done

    test::typeFocused(*field, "abc");
    EXPECT_EQ(stored, std::nullopt);
    EXPECT_EQ(field->text(), "abc");

    test::typeFocused(*field, "");
    EXPECT_EQ(stored, std::nullopt);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(field->placeholderText(), "–");
}

TEST_F(DecimalFieldTest, ValueFromElsewhereReplacesTheText)
{
    test::typeFocused(*field, "2");
    other->setFocus();
    field->setValue(number("-7.25"));
    EXPECT_EQ(field->text(), "-7.25");
    // Discarded to none: the number typed earlier would no longer be true.
    field->setValue(std::nullopt);
    EXPECT_EQ(field->text(), "");
}

} // namespace
} // namespace tavro
