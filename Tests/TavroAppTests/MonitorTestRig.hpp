#pragma once

#include "AppTestRig.hpp"
#include "WidgetLookup.hpp"

#include "TavroApp/Monitor/MonitorView.hpp"

#include <QAbstractItemView>
#include <QStringList>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tavro::test {

// 2026-01-31T08:15:02.250Z
inline constexpr std::chrono::system_clock::time_point monitorMorning{std::chrono::milliseconds(1'769'847'302'250)};

inline MonitorEntry monitorEntry(MonitorKind kind, std::string text, Bytes bytes = {},
                                 std::chrono::system_clock::time_point time = monitorMorning)
{
    return MonitorEntry{.time = time, .kind = kind, .bytes = std::move(bytes), .text = std::move(text)};
}

// A disabled device: it has a status but no session, so its monitor holds only what a
// test puts there.
inline DeviceProfile quietDevice(std::string name)
{
    return DeviceProfile{.name = std::move(name), .enabled = false, .source = SourceKind::Serial{.path = "/dev/null-" + name}};
}

// A monitor view on a started model with these devices, shown at its smallest size.
struct MonitorRig {
    AppTestRig app;
    Navigation navigation;
    std::shared_ptr<AppModel> model;
    std::unique_ptr<MonitorView> view;

    explicit MonitorRig(std::vector<DeviceProfile> devices)
    {
        app.store(std::move(devices));
        model = app.makeModel();
        model->start();
    }

    ~MonitorRig()
    {
        view.reset();
        model->engine().shutdown();
    }

    // Made apart from the rig, so that a test can fill a monitor before the view sees it.
    MonitorView& show()
    {
        view = std::make_unique<MonitorView>(*model, navigation);
        view->resize(view->minimumSize());
        view->show();
        return *view;
    }

    const DeviceProfile& device(std::size_t index) const { return model->config().devices.at(index); }
    DeviceStatus& status(std::size_t index) const { return *model->engine().status(device(index).id); }

    // Fails the test loudly when the view has no such control.
    template <class Widget>
    Widget& child(const char* name) const
    {
        return test::child<Widget>(*view, name);
    }

    QAbstractItemView& list() const { return child<QAbstractItemView>("monitorList"); }
    int rowCount() const { return list().model()->rowCount(); }
    // What the rows show, oldest first.
    QStringList rowTexts() const
    {
        QStringList texts;
        for (int row = 0; row < rowCount(); ++row) {
            texts.append(list().model()->index(row, 0).data().toString());
        }
        return texts;
    }
};

} // namespace tavro::test
