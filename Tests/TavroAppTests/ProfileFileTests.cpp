#include "TavroApp/Settings/ProfileFile.hpp"

#include <QFile>

#include <gtest/gtest.h>

#include <string>

namespace tavro {
namespace {

TEST(ProfileFile, ProposedNameStaysOneFileInTheChosenFolder)
{
    const struct {
        std::optional<std::string> device;
        QString proposed;
    } cases[] = {
        {"Scale", "Scale.qxtavro"},
        {"Lab/Bench: 2\\left", "Lab_Bench_ 2_left.qxtavro"},
        {"../..", ".._...qxtavro"},
        {std::string("A\0B", 3), "A_B.qxtavro"},
        {"", "Devices.qxtavro"},
        {" \t ", "Devices.qxtavro"},
        {std::nullopt, "Devices.qxtavro"},
        {"Waage ÄÖÜ", "Waage ÄÖÜ.qxtavro"},
    };
    for (const auto& [device, proposed] : cases) {
        SCOPED_TRACE(device.value_or("(none)"));
        EXPECT_EQ(ProfileFile::proposedName(device), proposed);
    }
}

TEST(ProfileFile, LongNamesAreCutAfterTheLastWholeCharacterThatFits)
{
    // "e" with a combining acute accent: three bytes that must stay together.
    std::string accented;
    for (int count = 0; count < 100; ++count) {
        accented += "e\u0301";
    }
    for (const std::string& name : {std::string(300, 'x'), accented, "x" + accented}) {
        const QString proposed = ProfileFile::proposedName(name);
        const QByteArray bytes = QFile::encodeName(proposed);
        EXPECT_LE(bytes.size(), 255);
        EXPECT_GT(bytes.size(), 250);
        EXPECT_TRUE(proposed.endsWith(".qxtavro"));
        const std::string stem = bytes.left(bytes.size() - 8).toStdString();
        EXPECT_TRUE(name.starts_with(stem));
        // The cut never falls between a letter and its accent.
        EXPECT_NE(name.substr(stem.size(), 2), "\xCC\x81");
    }
}

} // namespace
} // namespace tavro
