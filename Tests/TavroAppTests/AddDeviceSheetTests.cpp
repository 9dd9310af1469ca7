#include "AppTestRig.hpp"
#include "WidgetLookup.hpp"

#include "TavroApp/Settings/AddDeviceSheet.hpp"
#include "TavroApp/Widgets/PortPicker.hpp"
#include "TavroApp/Widgets/SegmentedControl.hpp"
#include "TavroCore/Escapes.hpp"

#include <QAbstractButton>
#include <QLabel>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace tavro {
namespace {

// Instruments behind every port: each answers its template's probe with the template's
// first example line; listening hears nothing. Captures on a held path wait until it is
// released (or the detection is stopped). Records the paths opened. Thread-safe: the
// detection's thread captures.
class FakeInstruments {
public:
    // The templates whose instruments answer; they must have probes of their own.
    void answerAs(const std::vector<DeviceTemplate>& templates, const std::set<std::string>& ids)
    {
        std::lock_guard lock(shared_->mutex);
        shared_->answers.clear();
        for (const auto& deviceTemplate : templates) {
            if (ids.contains(deviceTemplate.id.str())) {
                shared_->answers[Escapes::decode(deviceTemplate.probe->str())] =
                    Escapes::decode(deviceTemplate.examples.at(0).line.str());
            }
        }
    }

    void hold(const std::string& path)
    {
        std::lock_guard lock(shared_->mutex);
        shared_->held.insert(path);
    }

    void release(const std::string& path)
    {
        {
            std::lock_guard lock(shared_->mutex);
            shared_->held.erase(path);
        }
        shared_->changed.notify_all();
    }

    std::set<std::string> opened() const
    {
        std::lock_guard lock(shared_->mutex);
        return shared_->opened;
    }

    AutoDetect::Capture capture() const
    {
        return [shared = shared_](const std::string& path, const SerialSettings&, const std::optional<Bytes>& probe,
                                  std::chrono::milliseconds, std::stop_token stop) {
            std::unique_lock lock(shared->mutex);
            shared->opened.insert(path);
            shared->changed.wait(lock, stop, [&] { return !shared->held.contains(path); });
            const auto answer = probe ? shared->answers.find(*probe) : shared->answers.end();
            return answer == shared->answers.end() ? Bytes{} : answer->second;
        };
    }

private:
    struct Shared {
        mutable std::mutex mutex;
        std::condition_variable_any changed;
        std::map<Bytes, Bytes> answers;
        std::set<std::string> held;
        std::set<std::string> opened;
    };
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

const SerialPortInfo ftdi{.path = "/dev/ttyUSB0", .vendorID = 0x0403, .productID = 0x6001};
const SerialPortInfo plain{.path = "/dev/ttyS0"};

struct SheetTest : ::testing::Test {
    test::AppTestRig rig;
    std::shared_ptr<AppModel> model;
    FakeInstruments instruments;
    std::vector<DeviceProfile> added;
    std::unique_ptr<AddDeviceSheet> sheet;
    int finished = 0;

    void SetUp() override { makeModel({}); }

    void makeModel(std::vector<DeviceProfile> devices)
    {
        rig.store(std::move(devices));
        model = rig.makeModel();
        model->engine().showPorts({ftdi, plain});
    }

    AddDevicePreset preset(std::string path)
    {
        return {.path = std::move(path), .match = PortMatch{.vendorID = 7}, .name = "Scale", .finished = [this] {
                    ++finished;
                }};
    }

    AddDeviceSheet& open(std::optional<AddDevicePreset> withPreset = std::nullopt)
    {
        sheet = std::make_unique<AddDeviceSheet>(
            *model, [this](DeviceProfile profile) { added.push_back(std::move(profile)); }, std::move(withPreset));
        sheet->setCapture(instruments.capture());
        sheet->show();
        return *sheet;
    }

    template <class T = QAbstractButton>
    T& control(const char* name)
    {
        return test::child<T>(*sheet, name);
    }

    void choosePort(int row) { test::pick(control<PortPicker>("portPicker"), row); }
    bool detecting() { return control("autoDetect").text() == "Searching…"; }
    void detect()
    {
        control("autoDetect").click();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !detecting(); }, 10000));
    }
    QString note()
    {
        const auto& label = control<QLabel>("detectNote");
        return label.isHidden() ? QString() : label.text();
    }
    QString templateShown() { return control<QComboBox>("template").currentText(); }
    DeviceProfile add()
    {
        control("add").click();
        EXPECT_EQ(added.size(), 1u);
        return added.empty() ? DeviceProfile{.source = SourceKind::Serial{}} : added.back();
    }
    const DeviceTemplate& deviceTemplate(const std::string& id)
    {
        const auto& templates = model->templates();
        return *std::find_if(templates.begin(), templates.end(), [&](const auto& each) { return each.id.str() == id; });
    }
};

TEST_F(SheetTest, WithoutAPathASerialDeviceCannotBeAddedOrDetectedWhileTCPNeedsNothing)
{
    open();
    EXPECT_FALSE(control("add").isEnabled());
    EXPECT_FALSE(control("autoDetect").isEnabled());
    EXPECT_TRUE(control<QLabel>("inUseWarning").isHidden());

    control<SegmentedControl>("sourceType").button(1)->click();
    EXPECT_TRUE(control("autoDetect").parentWidget()->isHidden());
    test::typeInto(control<QLineEdit>("host"), "");
    test::paste(control<QLineEdit>("tcpPort"), "4001");
    EXPECT_EQ(add().source, SourceKind(SourceKind::TCP{"", 4001}));
    EXPECT_TRUE(sheet->isHidden());
}

TEST_F(SheetTest, APortOfAnEnabledSerialDeviceIsInUse)
{
    makeModel({DeviceProfile{.name = "On", .source = SourceKind::Serial{"/dev/ttyS0"}},
               DeviceProfile{.name = "Off", .enabled = false, .source = SourceKind::Serial{"/dev/ttyUSB0"}},
               DeviceProfile{.name = "No port yet", .source = SourceKind::Serial{""}}});
    open();
    EXPECT_TRUE(control<QLabel>("inUseWarning").isHidden()) << "no path is no port";
    const struct {
        int row;
        bool inUse;
    } cases[] = {{2, true}, {1, false}};
    for (const auto& [row, inUse] : cases) {
        choosePort(row);
        EXPECT_EQ(!control<QLabel>("inUseWarning").isHidden(), inUse) << row;
        EXPECT_EQ(control("autoDetect").isEnabled(), !inUse) << row;
        EXPECT_TRUE(control("add").isEnabled()) << row;
    }
}

TEST_F(SheetTest, TheIdentityOfTheChosenPortStaysWhenAPathIsTyped)
{
    open();
    choosePort(2);
    choosePort(1);
    test::typeInto(control<QLineEdit>("path"), "/dev/ttyUSB3");
    EXPECT_EQ(add().source,
              SourceKind(SourceKind::Serial{"/dev/ttyUSB3", PortMatch{.vendorID = 0x0403, .productID = 0x6001}}));

    added.clear();
    open();
    choosePort(1);
    choosePort(2);
    EXPECT_EQ(add().source, SourceKind(SourceKind::Serial{"/dev/ttyS0", std::nullopt})) << "a port without identity";
}

TEST_F(SheetTest, OneHitIsSelectedWithTheSettingsItAnsweredWith)
{
    instruments.answerAs(model->templates(), {"and-standard"});
    open();
    choosePort(1);
    detect();
    EXPECT_EQ(note(), "Detected: Balance (A&D standard format)");
    EXPECT_EQ(templateShown(), "Balance (A&D standard format)");
    EXPECT_EQ(control("hit0").text(), "Balance (A&&D standard format), 2400 7E1: ST,+00008.09  g");

    const auto profile = add();
    EXPECT_EQ(profile.templateID, Text("and-standard"));
    EXPECT_EQ(profile.serial, deviceTemplate("and-standard").serial);
    EXPECT_EQ(profile.name, Text("Balance (A&D standard format)")) << "an empty name is the template's";
}

TEST_F(SheetTest, OfSeveralHitsTheFirstIsSelectedAndAnotherCanBeChosen)
{
    instruments.answerAs(model->templates(), {"and-standard", "kern-standard", "mitutoyo-digimatic"});
    open();
    choosePort(1);
    detect();
    EXPECT_EQ(note(), "3 templates match, please select:");
    EXPECT_EQ(templateShown(), "Balance (A&D standard format)");

    control("hit1").click();
    EXPECT_EQ(templateShown(), "Balance (w, s, t)");
    test::typeInto(control<QLineEdit>("deviceName"), "   ");
    const auto profile = add();
    EXPECT_EQ(profile.templateID, Text("kern-standard"));
    EXPECT_EQ(profile.name, Text("   ")) << "not trimmed";
}

TEST_F(SheetTest, ADetectionWithoutHitsKeepsWhatAnEarlierOneFound)
{
    instruments.answerAs(model->templates(), {"and-standard"});
    open();
    choosePort(1);
    detect();
    instruments.answerAs(model->templates(), {});
    detect();
    EXPECT_EQ(note(), "Nothing detected. Press the Print/Send key on the device and try again, or choose a template "
                      "manually.");
    EXPECT_TRUE(control<QWidget>("hits").isHidden());

    // A template picked by hand keeps the detected settings too.
    auto& templates = control<QComboBox>("template");
    test::pick(templates, templates.findText("Number with unit, one per line"));
    const auto profile = add();
    EXPECT_EQ(profile.templateID, Text("generic-number"));
    EXPECT_EQ(profile.serial, deviceTemplate("and-standard").serial);
}

TEST_F(SheetTest, AnAliasedPortIsProbedAtItsTargetAndStoredAsEntered)
{
    model->engine().portAliases["/dev/ttyDOC0"] = "/dev/pts/tavro-doc";
    open();
    test::typeInto(control<QLineEdit>("path"), "/dev/ttyDOC0");
    detect();
    EXPECT_EQ(instruments.opened(), std::set<std::string>{"/dev/pts/tavro-doc"});
    EXPECT_EQ(add().source, SourceKind(SourceKind::Serial{"/dev/ttyDOC0", std::nullopt}));
}

TEST_F(SheetTest, TheTemplatesAreGroupedByManufacturerInByteOrder)
{
    open();
    const auto& items = *static_cast<QStandardItemModel*>(control<QComboBox>("template").model());
    QStringList headers;
    for (int row = 0; row < items.rowCount(); ++row) {
        if (!items.item(row)->isEnabled()) {
            headers << items.item(row)->text();
        }
    }
    EXPECT_EQ(headers, (QStringList{"A&D", "Generic", "Kern", "Mettler Toledo", "Mitutoyo", "Ohaus", "Radwag",
                                    "Sartorius", "TPS"}));
    EXPECT_EQ(templateShown(), "Number with unit, one per line");
}

TEST_F(SheetTest, APresetFillsTheSheetInAndDetectsAtOnce)
{
    instruments.answerAs(model->templates(), {"kern-standard"});
    open(preset("/dev/ttyUSB9"));
    EXPECT_TRUE(detecting());
    ASSERT_TRUE(QTest::qWaitFor([this] { return finished == 1; }, 10000));
    EXPECT_EQ(note(), "Detected: Balance (w, s, t)");
    EXPECT_EQ(control<QLineEdit>("path").text(), "/dev/ttyUSB9");
    EXPECT_EQ(control<QLineEdit>("deviceName").text(), "Scale");
    const auto profile = add();
    EXPECT_EQ(profile.name, Text("Scale"));
    EXPECT_EQ(profile.source, SourceKind(SourceKind::Serial{"/dev/ttyUSB9", PortMatch{.vendorID = 7}}));
    EXPECT_EQ(profile.serial, deviceTemplate("kern-standard").serial);
}

TEST_F(SheetTest, AddDuringADetectionClosesTheSheetWhileTheDetectionEndsUnseen)
{
    instruments.answerAs(model->templates(), {"kern-standard"});
    instruments.hold("/dev/ttyUSB9");
    open(preset("/dev/ttyUSB9"));
    const auto profile = add();
    EXPECT_TRUE(sheet->isHidden());
    EXPECT_EQ(profile.templateID, Text("generic-number")) << "what was selected when Add was pressed";
    EXPECT_EQ(profile.source, SourceKind(SourceKind::Serial{"/dev/ttyUSB9", PortMatch{.vendorID = 7}}));

    instruments.release("/dev/ttyUSB9");
    ASSERT_TRUE(QTest::qWaitFor([this] { return finished == 1; }, 10000));
    EXPECT_EQ(note(), "") << "the closed sheet's state is gone";
    EXPECT_FALSE(detecting());
    EXPECT_EQ(templateShown(), "Number with unit, one per line");
}

TEST_F(SheetTest, ADetectionOutlivesItsSheet)
{
    instruments.hold("/dev/ttyUSB9");
    open(preset("/dev/ttyUSB9"));
    control("cancel").click();
    sheet.reset();
    instruments.release("/dev/ttyUSB9");
    ASSERT_TRUE(QTest::qWaitFor([this] { return finished == 1; }, 10000));
    EXPECT_TRUE(added.empty());
}

TEST_F(SheetTest, ASecondSheetDetectsOnItsOwnWhileTheFirstDetectionRuns)
{
    instruments.answerAs(model->templates(), {"kern-standard"});
    instruments.hold("/dev/ttyUSB9");
    open(preset("/dev/ttyUSB9"));
    auto first = std::move(sheet);

    open();
    EXPECT_FALSE(detecting());
    choosePort(1);
    detect();
    EXPECT_EQ(note(), "Detected: Balance (w, s, t)");
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(test::child<QAbstractButton>(*first, "autoDetect").text(), "Searching…");

    instruments.release("/dev/ttyUSB9");
    ASSERT_TRUE(QTest::qWaitFor([this] { return finished == 1; }, 10000));
    EXPECT_EQ(test::child<QLabel>(*first, "detectNote").text(), "Detected: Balance (w, s, t)");
}

TEST_F(SheetTest, EveryShowingStartsAfreshAndTheKeysAnswerAsButtonsDo)
{
    open();
    control<SegmentedControl>("sourceType").button(1)->click();
    test::typeInto(control<QLineEdit>("deviceName"), "Scale");
    ASSERT_TRUE(test::activate(*sheet, control<QLineEdit>("deviceName")));
    QTest::keyClick(&control<QLineEdit>("deviceName"), Qt::Key_Escape);
    EXPECT_TRUE(sheet->isHidden());
    EXPECT_TRUE(added.empty());

    ASSERT_TRUE(test::activate(*sheet, control<QLineEdit>("deviceName")));
    EXPECT_EQ(control<SegmentedControl>("sourceType").currentIndex(), 0);
    EXPECT_EQ(control<QLineEdit>("deviceName").text(), "");
    choosePort(2);
    QTest::keyClick(&control<QLineEdit>("deviceName"), Qt::Key_Return);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].source, SourceKind(SourceKind::Serial{"/dev/ttyS0", std::nullopt}));
}

} // namespace
} // namespace tavro
