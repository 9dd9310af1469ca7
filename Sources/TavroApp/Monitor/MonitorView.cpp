#include "TavroApp/Monitor/MonitorView.hpp"

#include "TavroApp/Monitor/MonitorListModel.hpp"
#include "TavroApp/Monitor/MonitorRowDelegate.hpp"
#include "TavroApp/Monitor/MonitorText.hpp"
#include "TavroApp/Widgets/ElidingComboBox.hpp"
#include "TavroApp/Widgets/ElidingLabel.hpp"
#include "TavroApp/Widgets/LocText.hpp"
#include "TavroApp/Widgets/TextStyle.hpp"
#include "TavroCore/Loc.hpp"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace tavro {

namespace {

constexpr int inset = 8;

QFrame* divider(QFrame::Shape shape)
{
    auto* line = new QFrame;
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QLineEdit* monospacedField(const char* objectName, std::string_view placeholder)
{
    auto* field = new QLineEdit;
    field->setObjectName(QString::fromLatin1(objectName));
    // The system's fixed-width type at its own size, a little smaller than the form fields', so
    // that the example in the placeholder fits.
    field->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    field->setPlaceholderText(locText(placeholder));
    return field;
}

QPushButton* button(const char* objectName, std::string_view label)
{
    auto* button = new QPushButton(locText(label));
    button->setObjectName(QString::fromLatin1(objectName));
    button->setAutoDefault(false);
    return button;
}

} // namespace

MonitorView::MonitorView(AppModel& model, Navigation& navigation, QWidget* parent)
    : QWidget(parent), model_(model), navigation_(navigation)
{
    setObjectName(QStringLiteral("monitorView"));
    setMinimumSize(640, 360);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(makeToolbar());
    layout->addWidget(divider(QFrame::HLine));
    layout->addWidget(makeList(), 1);
    layout->addWidget(divider(QFrame::HLine));
    layout->addLayout(makeCommandRow());

    refresh();
    // Connected after the first refresh: nothing scrolls when the view is first shown.
    connect(rows_, &MonitorListModel::lastEntryChanged, list_, &QListView::scrollToBottom);

    modelChanged_ = model_.changed.connect([this](AppModelField field) {
        if (field == AppModelField::config) {
            refresh();
        }
    });
    navigationChanged_ = navigation_.changed.connect([this](NavigationField field) {
        if (field == NavigationField::monitorDevice) {
            refresh();
        }
    });
    // A status appears with the first configuration that holds its device and goes with
    // the device, so it is looked up again whenever the table changes. The table notifies
    // once per device of a new configuration: only the lookup, so that the picker is not
    // redrawn as often as there are devices.
    engineChanged_ = model_.engine().changed.connect([this](EngineField field) {
        if (field == EngineField::statuses) {
            watchStatus();
            refreshStatus();
        }
    });
}

QBoxLayout* MonitorView::makeToolbar()
{
    devicePicker_ = new ElidingComboBox;
    devicePicker_->setObjectName(QStringLiteral("monitorDevicePicker"));
    devicePicker_->setMaximumWidth(280);
    devicePicker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* pickerLabel = new QLabel(locText("Device"));
    pickerLabel->setBuddy(devicePicker_);
    stateLabel_ = new ElidingLabel(QStringLiteral("monitorStateText"));
    TextStyle::setTone(stateLabel_, TextStyle::Tone::secondary);
    hexBox_ = new QCheckBox(locText("Hex"));
    hexBox_->setObjectName(QStringLiteral("monitorHex"));
    pauseBox_ = new QCheckBox(locText("Pause"));
    pauseBox_->setObjectName(QStringLiteral("monitorPause"));
    clearButton_ = button("monitorClear", "Clear");
    copyButton_ = button("monitorCopy", "Copy");

    connect(devicePicker_, &QComboBox::activated, this, [this](int index) {
        const auto& devices = model_.config().devices;
        if (index >= 0 && static_cast<std::size_t>(index) < devices.size()) {
            navigation_.setMonitorDevice(devices[static_cast<std::size_t>(index)].id);
        }
    });
    connect(pauseBox_, &QCheckBox::clicked, this, [this](bool paused) {
        if (status_) {
            status_->setMonitorPaused(paused);
        }
    });
    connect(clearButton_, &QPushButton::clicked, this, [this] {
        if (status_) {
            status_->clearMonitor();
        }
    });
    connect(copyButton_, &QPushButton::clicked, this, &MonitorView::copy);

    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(inset, inset, inset, inset);
    toolbar->setSpacing(inset);
    toolbar->addWidget(pickerLabel);
    toolbar->addWidget(devicePicker_);
    toolbar->addWidget(stateLabel_, 1);
    toolbar->addWidget(hexBox_);
    toolbar->addWidget(pauseBox_);
    toolbar->addWidget(clearButton_);
    toolbar->addWidget(copyButton_);
    return toolbar;
}

QListView* MonitorView::makeList()
{
    rows_ = new MonitorListModel(this);
    list_ = new QListView;
    list_->setObjectName(QStringLiteral("monitorList"));
    list_->setModel(rows_);
    list_->setItemDelegate(new MonitorRowDelegate(rows_->timeSamples(), list_));
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setFrameShape(QFrame::NoFrame);
    auto* copyRows = new QAction(list_);
    copyRows->setShortcut(QKeySequence::Copy);
    copyRows->setShortcutContext(Qt::WidgetShortcut);
    list_->addAction(copyRows);

    connect(hexBox_, &QCheckBox::toggled, rows_, &MonitorListModel::setHex);
    connect(copyRows, &QAction::triggered, this, &MonitorView::copySelectedRows);
    return list_;
}

QBoxLayout* MonitorView::makeCommandRow()
{
    commandField_ = monospacedField("monitorCommandField", "Send command, e.g. SI\\r\\n or <ESC>P");
    sendButton_ = button("monitorSend", "Send");
    testField_ = monospacedField("monitorTestField", "Test line (process as if received)");
    testButton_ = button("monitorTest", "Test");
    auto* fieldDivider = divider(QFrame::VLine);
    fieldDivider->setFixedHeight(18);

    connect(commandField_, &QLineEdit::textChanged, this, &MonitorView::refreshButtons);
    connect(commandField_, &QLineEdit::returnPressed, this, &MonitorView::send);
    connect(sendButton_, &QPushButton::clicked, this, &MonitorView::send);
    connect(testField_, &QLineEdit::textChanged, this, &MonitorView::refreshButtons);
    connect(testField_, &QLineEdit::returnPressed, this, &MonitorView::test);
    connect(testButton_, &QPushButton::clicked, this, &MonitorView::test);

    auto* commandRow = new QHBoxLayout;
    commandRow->setContentsMargins(inset, inset, inset, inset);
    commandRow->setSpacing(inset);
    commandRow->addWidget(commandField_, 1);
    commandRow->addWidget(sendButton_);
    commandRow->addWidget(fieldDivider);
    commandRow->addWidget(testField_, 1);
    commandRow->addWidget(testButton_);
    return commandRow;
}

std::optional<Uuid> MonitorView::deviceID() const
{
    if (navigation_.monitorDevice()) {
        return navigation_.monitorDevice();
    }
    const auto& devices = model_.config().devices;
    return devices.empty() ? std::nullopt : std::optional(devices.front().id);
}

void MonitorView::send()
{
    const auto device = deviceID();
    const std::string command = commandField_->text().toStdString();
    if (device && !command.empty()) {
        model_.engine().send(*device, command, Loc::loc("Command (label)"));
    }
}

void MonitorView::test()
{
    const auto device = deviceID();
    const std::string line = testField_->text().toStdString();
    if (device && !line.empty()) {
        model_.engine().injectTestFrame(*device, line);
    }
}

void MonitorView::copy()
{
    if (status_) {
        QGuiApplication::clipboard()->setText(QString::fromStdString(MonitorText::copyText(status_->monitor())));
    }
}

void MonitorView::copySelectedRows()
{
    QModelIndexList selected = list_->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) {
        return;
    }
    std::sort(selected.begin(), selected.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<MonitorEntry> entries;
    entries.reserve(static_cast<std::size_t>(selected.size()));
    for (const QModelIndex& index : selected) {
        entries.push_back(rows_->entry(index.row()));
    }
    QGuiApplication::clipboard()->setText(QString::fromStdString(MonitorText::copyText(entries)));
}

void MonitorView::refresh()
{
    refreshPicker();
    watchStatus();
    refreshStatus();
    refreshButtons();
}

void MonitorView::watchStatus()
{
    const auto device = deviceID();
    auto status = device ? model_.engine().status(*device) : nullptr;
    if (status == status_) {
        return;
    }
    status_ = std::move(status);
    statusChanged_.disconnect();
    if (status_) {
        statusChanged_ = status_->changed.connect([this](DeviceStatusField field) {
            if (field == DeviceStatusField::state || field == DeviceStatusField::monitorPaused) {
                refreshStatus();
            }
        });
    }
    rows_->setStatus(status_);
}

void MonitorView::refreshPicker()
{
    const QSignalBlocker blocker(devicePicker_);
    const auto& devices = model_.config().devices;
    if (static_cast<std::size_t>(devicePicker_->count()) != devices.size()) {
        devicePicker_->clear();
        for (const auto& device : devices) {
            devicePicker_->addItem(QString::fromStdString(device.name.str()));
        }
    } else {
        for (std::size_t index = 0; index < devices.size(); ++index) {
            devicePicker_->setItemText(static_cast<int>(index), QString::fromStdString(devices[index].name.str()));
        }
    }
    const auto device = deviceID();
    const auto chosen = std::find_if(devices.begin(), devices.end(), [&](const auto& profile) { return profile.id == device; });
    devicePicker_->setCurrentIndex(chosen == devices.end() ? -1 : static_cast<int>(chosen - devices.begin()));
}

void MonitorView::refreshStatus()
{
    stateLabel_->setFullText(status_ ? QString::fromStdString(status_->stateText()) : QString());
    pauseBox_->setVisible(status_ != nullptr);
    clearButton_->setVisible(status_ != nullptr);
    copyButton_->setVisible(status_ != nullptr);
    const QSignalBlocker blocker(pauseBox_);
    pauseBox_->setChecked(status_ && status_->monitorPaused());
}

void MonitorView::refreshButtons()
{
    const bool device = deviceID().has_value();
    sendButton_->setEnabled(device && !commandField_->text().isEmpty());
    testButton_->setEnabled(device && !testField_->text().isEmpty());
}

} // namespace tavro
