#include "TavroAppModel/Navigation.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro {
namespace {

using ::testing::ElementsAre;

TEST(Navigation, StartsOnPermissionsAndNotifiesOnlyChanges)
{
    Navigation navigation;
    EXPECT_EQ(navigation.selection(), Pane::permissions());
    EXPECT_EQ(navigation.monitorDevice(), std::nullopt);
    EXPECT_FALSE(navigation.showAddDevice());
    EXPECT_EQ(navigation.initialEditorTab(), 0);
    EXPECT_EQ(navigation.initialTestLine(), "");

    std::vector<NavigationField> notified;
    const auto connection = navigation.changed.connect([&](NavigationField field) { notified.push_back(field); });
    const Uuid device = Uuid::random();
    navigation.setSelection(Pane::device(device));
    navigation.setSelection(Pane::device(device));
    navigation.setSelection(Pane::device(Uuid::random()));
    navigation.setSelection(std::nullopt);
    navigation.setShowAddDevice(false);
    navigation.setInitialTestLine("S S 1.0 g");
    EXPECT_THAT(notified, ElementsAre(NavigationField::selection, NavigationField::selection,
                                      NavigationField::selection, NavigationField::initialTestLine));
    EXPECT_NE(Pane::device(device), Pane::device(Uuid::random()));
    EXPECT_EQ(Pane::device(device).deviceID(), device);
    EXPECT_EQ(Pane::general().deviceID(), std::nullopt);
}

} // namespace
} // namespace tavro
