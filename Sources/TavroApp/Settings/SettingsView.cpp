#include "TavroApp/Settings/SettingsView.hpp"

#include "TavroApp/Editor/DeviceEditorView.hpp"
#include "TavroApp/Settings/AboutView.hpp"
#include "TavroApp/Settings/AddDeviceSheet.hpp"
#include "TavroApp/Settings/GeneralView.hpp"
#include "TavroApp/Settings/PermissionsView.hpp"
#include "TavroApp/Settings/SettingsSidebar.hpp"
#include "TavroApp/Settings/WelcomeView.hpp"
#include "TavroApp/Widgets/LocText.hpp"
#include "TavroApp/Widgets/TextStyle.hpp"

#include <QHBoxLayout>
#include <QSplitter>

#include <algorithm>
#include <limits>

namespace tavro {

SettingsView::SettingsView(AppModel& model, Navigation& navigation, OpenMonitor openMonitor, QWidget* parent)
    : QWidget(parent),
      model_(model),
      navigation_(navigation),
      openMonitor_(std::move(openMonitor)),
      sidebar_(new SettingsSidebar(model, navigation)),
      detail_(new QStackedWidget),
      permissions_(new PermissionsView(model)),
      welcome_(new WelcomeView(model, navigation)),
      general_(new GeneralView(model)),
      about_(new AboutView(model)),
      notFound_(TextStyle::plainLabel(QStringLiteral("deviceNotFound")))
{
    setObjectName(QStringLiteral("settingsView"));
    setMinimumSize(860, 560);

    detail_->setObjectName(QStringLiteral("detail"));
    notFound_->setText(locText("Device not found"));
    notFound_->setAlignment(Qt::AlignCenter);
    TextStyle::setTone(notFound_, TextStyle::Tone::secondary);
    for (QWidget* pane : {permissions_, welcome_, general_, about_, static_cast<QWidget*>(notFound_)}) {
        detail_->addWidget(pane);
    }

    sidebar_->setMinimumWidth(200);
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(sidebar_);
    splitter->addWidget(detail_);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 720});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    modelChanged_ = model_.changed.connect([this](AppModelField field) {
        if (field == AppModelField::config) {
            showDetail();
        }
    });
    navigationChanged_ = navigation_.changed.connect([this](NavigationField field) {
        if (field == NavigationField::selection) {
            showDetail();
        } else if (field == NavigationField::showAddDevice) {
            syncSheet();
        }
    });
    showDetail();
    syncSheet();
}

void SettingsView::showDetail()
{
    const auto& selection = navigation_.selection();
    const auto deviceID = selection ? selection->deviceID() : std::nullopt;
    const auto profile = deviceID ? model_.device(*deviceID) : std::nullopt;
    if (!profile) {
        dropEditor();
    }
    if (!selection || *selection == Pane::permissions()) {
        detail_->setCurrentWidget(permissions_);
    } else if (*selection == Pane::welcome()) {
        detail_->setCurrentWidget(welcome_);
    } else if (*selection == Pane::general()) {
        detail_->setCurrentWidget(general_);
    } else if (*selection == Pane::about()) {
        detail_->setCurrentWidget(about_);
    } else if (!profile) {
        detail_->setCurrentWidget(notFound_);
    } else {
        // Renaming or any other change keeps the editor with its unapplied edits; only
        // another device makes a new one.
        if (editor_ && editor_->deviceID() != *deviceID) {
            dropEditor();
        }
        if (!editor_) {
            const auto tab = std::clamp<std::int64_t>(navigation_.initialEditorTab(), std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max());
            editor_ = new DeviceEditorView(model_, *deviceID, openMonitor_, *profile, static_cast<int>(tab),
                                           navigation_.initialTestLine());
            detail_->addWidget(editor_);
        }
        detail_->setCurrentWidget(editor_);
    }
}

void SettingsView::dropEditor()
{
    if (!editor_) {
        return;
    }
    // Later, not now: this may run inside a signal of the editor's own controls.
    detail_->removeWidget(editor_);
    editor_->hide();
    editor_->deleteLater();
    editor_ = nullptr;
}

void SettingsView::syncSheet()
{
    if (navigation_.showAddDevice() && !sheet_) {
        auto done = [this](DeviceProfile profile) {
            const Uuid id = profile.id;
            model_.upsert(std::move(profile));
            navigation_.setSelection(Pane::device(id));
        };
        sheet_ = new AddDeviceSheet(model_, std::move(done), std::nullopt, this);
        connect(sheet_, &QDialog::finished, this, [this, sheet = sheet_.data()] {
            sheet->deleteLater();
            if (sheet_ == sheet) {
                sheet_ = nullptr;
            }
            navigation_.setShowAddDevice(false);
        });
        sheet_->open();
    } else if (!navigation_.showAddDevice() && sheet_) {
        sheet_->reject();
    }
}

} // namespace tavro
