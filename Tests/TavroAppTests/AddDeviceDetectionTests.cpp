// The add-device sheet against a simulated instrument on a pseudo-terminal, with the
// templates delivered with the application.

#include "AppTestRig.hpp"
#include "WidgetLookup.hpp"

#include "TavroApp/Settings/AddDeviceSheet.hpp"
#include "TavroSimKit/ANDSim.hpp"
#include "TavroSimKit/PTYSimulator.hpp"

#include <QAbstractButton>
#include <QLabel>

#include <gtest/gtest.h>

#include <algorithm>

namespace tavro {
namespace {

using namespace std::chrono_literals;

// Real captures, their waits cut short so that a pass over every template stays quick: the
// simulator answers within milliseconds.
Bytes quickCapture(const std::string& path, const SerialSettings& serial, const std::optional<Bytes>& probe,
                   std::chrono::milliseconds wait, std::stop_token stop)
{
    return AutoDetect::listen(path, serial, probe, std::min(wait, probe ? 250ms : 500ms), stop);
}

TEST(AddDeviceDetection, FindsTheSimulatedBalanceAndAddsItWithTheSettingsItAnswered)
{
    const auto simulator = PTYSimulator::create(ANDSim{}, std::make_shared<WeightState>(8.09, 0, 0, 1e6));
    const auto path = simulator->start();
    test::AppTestRig rig;
    const auto model = rig.makeModel();
    ASSERT_GT(model->templates().size(), 10u) << "the delivered templates";

    std::vector<DeviceProfile> added;
    AddDeviceSheet sheet(*model, [&](DeviceProfile profile) { added.push_back(std::move(profile)); }, std::nullopt);
    sheet.setCapture(quickCapture);
    sheet.show();
    test::typeInto(test::child<QLineEdit>(sheet, "path"), QString::fromStdString(path));
    auto& detect = test::child<QAbstractButton>(sheet, "autoDetect");
    detect.click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return detect.text() == "Auto-Detect"; }, 30000));

    EXPECT_EQ(test::child<QLabel>(sheet, "detectNote").text(), "Detected: Balance (A&D standard format)");
    test::child<QAbstractButton>(sheet, "add").click();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].templateID, Text("and-standard"));
    // The template's own settings, which differ from those of the template preselected.
    EXPECT_EQ(added[0].serial, (SerialSettings{.baudRate = 2400, .dataBits = 7, .parity = Parity::even}));
    EXPECT_EQ(added[0].source, SourceKind(SourceKind::Serial{path, std::nullopt}));
}

} // namespace
} // namespace tavro
