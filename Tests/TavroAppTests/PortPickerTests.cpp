#include "WidgetLookup.hpp"

#include "TavroApp/Widgets/PortPicker.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tavro {
namespace {

const SerialPortInfo ftdi{.path = "/dev/ttyUSB0", .vendorID = 0x0403, .productID = 0x6001,
                          .vendorName = "FTDI", .productName = "FT232R"};
const SerialPortInfo builtIn{.path = "/dev/ttyS0"};

struct PickerTest : ::testing::Test {
    std::vector<SerialPortInfo> chosen;
    PortPicker picker{[this](const SerialPortInfo& port) { chosen.push_back(port); }};

    QStringList rows() const
    {
        QStringList texts;
        for (int row = 0; row < picker.count(); ++row) {
            texts << picker.itemText(row);
        }
        return texts;
    }
};

TEST_F(PickerTest, NoPortsShowsOneRowThatChoosesNothing)
{
    picker.setPorts({}, "");
    EXPECT_EQ(rows(), QStringList{"No ports found"});
    EXPECT_EQ(picker.currentIndex(), 0);
    test::pick(picker, 0);
    EXPECT_TRUE(chosen.empty());
}

TEST_F(PickerTest, PickingAPortHandsItToTheHostAndKeepsShowingTheHostsPath)
{
    picker.setPorts({ftdi, builtIn}, "/dev/typed-by-hand");
    EXPECT_EQ(rows(), (QStringList{"– select –", "FT232R (FTDI) – /dev/ttyUSB0", "/dev/ttyS0"}));
    EXPECT_EQ(picker.currentIndex(), 0);

    test::pick(picker, 2);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], builtIn);
    EXPECT_EQ(picker.currentIndex(), 0) << "the host kept its path";

    test::pick(picker, 0);
    EXPECT_EQ(chosen.size(), 1u) << "the first row stands for no port";
}

TEST_F(PickerTest, RowOfTheCurrentPortFollowsUnplugAndReplug)
{
    picker.setPorts({ftdi, builtIn}, ftdi.path);
    EXPECT_EQ(picker.currentIndex(), 1);
    picker.setPorts({builtIn}, ftdi.path);
    EXPECT_EQ(rows(), (QStringList{"– select –", "/dev/ttyS0"}));
    EXPECT_EQ(picker.currentIndex(), 0);
    picker.setPorts({ftdi, builtIn}, ftdi.path);
    EXPECT_EQ(picker.currentIndex(), 1);
    EXPECT_TRUE(chosen.empty()) << "showing a new list chooses nothing";
}

} // namespace
} // namespace tavro
