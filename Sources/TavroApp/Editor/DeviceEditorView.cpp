#include "TavroApp/Editor/DeviceEditorView.hpp"

#include "TavroApp/Editor/ConnectionTab.hpp"
#include "TavroApp/Editor/OutputTab.hpp"
#include "TavroApp/Editor/RecognitionTab.hpp"
#include "TavroApp/Editor/TriggerTab.hpp"
#include "TavroApp/Widgets/ElidingLabel.hpp"
#include "TavroApp/Widgets/ElidingLineEdit.hpp"
#include "TavroApp/Widgets/FieldText.hpp"
#include "TavroApp/Widgets/LocText.hpp"
#include "TavroApp/Widgets/StatusDot.hpp"
#include "TavroApp/Widgets/TextStyle.hpp"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tavro {

namespace {

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QString readingText(const Reading& reading)
{
    return QString::fromStdString(textWithUnit(reading));
}

} // namespace

DeviceEditorView::DeviceEditorView(AppModel& model, Uuid deviceID, OpenMonitor openMonitor, DeviceProfile initialDraft,
                                   int initialTab, std::string initialTestLine, QWidget* parent)
    : QWidget(parent),
      model_(model),
      deviceID_(deviceID),
      openMonitor_(std::move(openMonitor)),
      draft_(std::move(initialDraft)),
      status_(model.engine().status(deviceID))
{
    setObjectName(QStringLiteral("deviceEditor"));

    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("tabs"));
    tabs_->addTab(new ConnectionTab(model_, draft_), locText("Connection"));
    tabs_->addTab(new RecognitionTab(model_, draft_, status_, std::move(initialTestLine)), locText("Recognition"));
    tabs_->addTab(new OutputTab(draft_, status_), locText("Output"));
    tabs_->addTab(new TriggerTab(draft_), locText("Commands"));
    tabs_->setCurrentIndex(initialTab);

    auto* column = new QVBoxLayout(this);
    column->addWidget(buildHeader());
    column->addWidget(divider());
    column->addWidget(tabs_, 1);
    column->addWidget(divider());
    column->addWidget(buildFooter());

    for (const auto keys : {Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(keys), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // Does nothing while the button is disabled.
        connect(shortcut, &QShortcut::activated, apply_, &QPushButton::click);
    }

    draftChanged_ = draft_.changed.connect([this] { refreshDraft(); });
    modelChanged_ = model_.changed.connect([this](AppModelField field) {
        if (field == AppModelField::config) {
            refreshButtons();
        }
    });
    engineChanged_ = model_.engine().changed.connect([this](EngineField field) {
        if (field == EngineField::statuses) {
            watchStatus();
        }
    });
    watchStatus();
    refreshDraft();
}

DeviceEditorView::~DeviceEditorView()
{
    // The tabs edit the working copy by reference: they go before it does.
    delete tabs_;
}

bool DeviceEditorView::dirty() const
{
    return model_.device(deviceID_) != draft_.draft();
}

void DeviceEditorView::discard()
{
    if (auto stored = model_.device(deviceID_)) {
        draft_.replace(std::move(*stored));
    }
}

void DeviceEditorView::apply()
{
    model_.upsert(draft_.draft());
}

QWidget* DeviceEditorView::buildHeader()
{
    auto* header = new QWidget;
    dot_ = new StatusDotWidget;
    dot_->setObjectName(QStringLiteral("statusDot"));

    name_ = new ElidingLineEdit;
    name_->setObjectName(QStringLiteral("deviceName"));
    name_->setFrame(false);
    QPalette borderless = name_->palette();
    borderless.setColor(QPalette::Base, borderless.color(QPalette::Window));
    name_->setPalette(borderless);
    name_->setPlaceholderText(locText("Device name"));
    TextStyle::makeLarge(name_, true);
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        draft_.edit([&](DeviceProfile& profile) { profile.name = Text(text.toStdString()); });
    });

    lastReading_ = TextStyle::plainLabel(QStringLiteral("lastReading"));
    TextStyle::makeLarge(lastReading_, false);

    active_ = new QCheckBox(locText("Active"));
    active_->setObjectName(QStringLiteral("active"));
    connect(active_, &QCheckBox::clicked, this, [this](bool on) {
        // The device is switched on or off by Apply, not here.
        draft_.edit([&](DeviceProfile& profile) { profile.enabled = on; });
    });

    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(dot_);
    row->addWidget(name_, 1);
    row->addWidget(lastReading_);
    row->addSpacing(12);
    row->addWidget(active_);
    return header;
}

QWidget* DeviceEditorView::buildFooter()
{
    auto* footer = new QWidget;
    stateText_ = new ElidingLabel(QStringLiteral("stateText"));
    TextStyle::setTone(stateText_, TextStyle::Tone::secondary);
    lastError_ = new ElidingLabel(QStringLiteral("lastError"));
    TextStyle::setTone(lastError_, TextStyle::Tone::warning);

    auto* monitor = new QPushButton(locText("Monitor"));
    monitor->setObjectName(QStringLiteral("monitor"));
    connect(monitor, &QPushButton::clicked, this, [this] {
        if (openMonitor_) {
            openMonitor_(deviceID_);
        }
    });
    discard_ = new QPushButton(locText("Discard"));
    discard_->setObjectName(QStringLiteral("discard"));
    connect(discard_, &QPushButton::clicked, this, &DeviceEditorView::discard);
    apply_ = new QPushButton(locText("Apply"));
    apply_->setObjectName(QStringLiteral("apply"));
    apply_->setDefault(true);
    connect(apply_, &QPushButton::clicked, this, &DeviceEditorView::apply);

    // The error takes only the room that is left, so a long one is cut short before the
    // state is; its tooltip holds the whole text. Without an error the spacer takes it.
    lastError_->setSizePolicy(QSizePolicy::Ignored, lastError_->sizePolicy().verticalPolicy());
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(stateText_);
    row->addWidget(lastError_, 1);
    row->addStretch(0);
    row->addWidget(monitor);
    row->addWidget(discard_);
    row->addWidget(apply_);
    return footer;
}

void DeviceEditorView::watchStatus()
{
    // The engine makes a new status when the device comes back after a removal; it tells
    // of its table once per device on every change of the configuration.
    auto status = model_.engine().status(deviceID_);
    if (status != status_ || !statusChanged_.connected()) {
        status_ = std::move(status);
        // Traffic changes the monitor and counters many times a second; the header and
        // footer show only these.
        statusChanged_ = status_ ? status_->changed.connect([this](DeviceStatusField field) {
            if (field == DeviceStatusField::state || field == DeviceStatusField::lastReading
                || field == DeviceStatusField::lastError) {
                refreshStatus();
            }
        })
                                 : Connection();
        refreshStatus();
    }
}

void DeviceEditorView::refreshDraft()
{
    const DeviceProfile& profile = draft_.draft();
    FieldText::showText(name_, profile.name);
    {
        const QSignalBlocker blocker(active_);
        active_->setChecked(profile.enabled);
    }
    refreshStatus();
    refreshButtons();
}

void DeviceEditorView::refreshStatus()
{
    // The dot shows the working copy's switch, so that turning it off shows at once.
    dot_->setState(StatusDot::state(draft_.draft().enabled, status_.get()));

    const auto& reading = status_ ? status_->lastReading() : std::nullopt;
    lastReading_->setVisible(reading.has_value());
    if (reading) {
        lastReading_->setText(readingText(*reading));
        TextStyle::setTone(lastReading_, reading->stable ? TextStyle::Tone::primary : TextStyle::Tone::secondary);
    }

    stateText_->setFullText(status_ ? QString::fromStdString(status_->stateText()) : QString());
    const auto& error = status_ ? status_->lastError() : std::nullopt;
    lastError_->setVisible(error.has_value());
    lastError_->setFullText(error ? QStringLiteral("\u26A0\uFE0E ") + QString::fromStdString(*error) : QString());
}

void DeviceEditorView::refreshButtons()
{
    const bool changed = dirty();
    discard_->setEnabled(changed);
    apply_->setEnabled(changed);
}

} // namespace tavro
