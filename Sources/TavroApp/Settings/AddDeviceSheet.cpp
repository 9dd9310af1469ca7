#include "TavroApp/Settings/AddDeviceSheet.hpp"

#include "TavroApp/Editor/ConnectionTab.hpp"
#include "TavroApp/Settings/DetectionRunner.hpp"
#include "TavroApp/Widgets/ElidingLabel.hpp"
#include "TavroApp/Widgets/FieldText.hpp"
#include "TavroApp/Widgets/FormPage.hpp"
#include "TavroApp/Widgets/LocText.hpp"
#include "TavroApp/Widgets/NumberText.hpp"
#include "TavroApp/Widgets/PortPicker.hpp"
#include "TavroApp/Widgets/SegmentedControl.hpp"
#include "TavroApp/Widgets/TextStyle.hpp"
#include "TavroCore/Loc.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace tavro {

// The sheet's view state. A fresh one is made for every showing; a detection holds the one
// it was started with and writes its results there, also after the sheet has dropped it.
struct AddDeviceSheet::State {
    bool useTCP = false;
    std::string path;
    std::optional<PortMatch> match;
    std::string host = std::string(ConnectionTab::defaultHost);
    std::int64_t port = ConnectionTab::defaultPort;
    std::string templateID = "generic-number";
    std::string name;
    bool detecting = false;
    std::string detectProgress;
    std::vector<DetectionHit> hits;
    std::optional<SerialSettings> detectedSerial;
    std::optional<std::string> detectNote;
    bool tryAllBauds = false;
    // The sheet has been shown with this state, and a preset has been applied.
    bool appeared = false;

    // What a finished detection leaves behind.
    void storeHits(std::vector<DetectionHit> found)
    {
        hits = std::move(found);
        detecting = false;
        if (hits.empty()) {
            // The template and the settings of an earlier detection stay in force.
            detectNote = Loc::loc("Nothing detected. Press the Print/Send key on the device and try again, or "
                                  "choose a template manually.");
            return;
        }
        templateID = hits.front().template_.id.str();
        detectedSerial = hits.front().serial;
        detectNote = hits.size() == 1
            ? Loc::loc("Detected: {name}", {{"name", hits.front().template_.name.str()}})
            : Loc::loc("{count} templates match, please select:",
                       {{"count", NumberText::wholeNumber(std::int64_t(hits.size())).toStdString()}});
    }
};

namespace {

QString hitText(const DetectionHit& hit)
{
    return literalButtonText(hit.template_.name.str() + ", " + hit.serial.summary() + ": " + hit.sample);
}

} // namespace

AddDeviceSheet::AddDeviceSheet(AppModel& model, Done done, std::optional<AddDevicePreset> preset, QWidget* parent)
    : QDialog(parent), model_(model), done_(std::move(done)), preset_(std::move(preset)),
      state_(std::make_shared<State>())
{
    setObjectName(QStringLiteral("addDeviceSheet"));
    setWindowTitle(locText("Add Device"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(620, 720);

    auto* title = new QLabel(locText("Add Device"));
    title->setTextFormat(Qt::PlainText);
    TextStyle::makeLarge(title, true);

    auto* page = new FormPage;
    connection_ = page->addSection(locText("1. Connection"));
    buildConnection(connection_);
    deviceType_ = page->addSection(locText("2. Device Type"));
    buildDeviceType(deviceType_);
    buildName(page->addSection(locText("3. Name")));

    auto* column = new QVBoxLayout(this);
    column->addWidget(title);
    column->addWidget(page, 1);
    column->addWidget(buildButtons());

    modelChanged_ = model_.changed.connect([this](AppModelField field) {
        if (field == AppModelField::config) {
            refresh(); // whether the port is in use
        }
    });
    engineChanged_ = model_.engine().changed.connect([this](EngineField field) {
        if (field == EngineField::ports) {
            refreshConnection();
        }
    });
    refresh();
}

void AddDeviceSheet::done(int result)
{
    // Before closing, in case whoever hears of the closing deletes the sheet at once.
    state_ = std::make_shared<State>();
    refresh();
    QDialog::done(result);
}

void AddDeviceSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous() || state_->appeared) {
        return;
    }
    state_->appeared = true;
    if (preset_) {
        state_->path = preset_->path;
        state_->match = preset_->match;
        state_->name = preset_->name;
        detect(preset_->path);
    }
}

void AddDeviceSheet::buildConnection(FormSection* section)
{
    type_ = new SegmentedControl({locText("Serial / USB (short)"), locText("Network (TCP)")});
    type_->setObjectName(QStringLiteral("sourceType"));
    section->addRow(locText("Type"), type_);
    connect(type_, &SegmentedControl::activated, this, [this](int index) {
        state_->useTCP = index == 1;
        refresh();
    });

    host_ = new QLineEdit;
    host_->setObjectName(QStringLiteral("host"));
    section->addRow(locText("Host"), host_);
    connect(host_, &QLineEdit::textEdited, this, [this](const QString& text) { state_->host = text.toStdString(); });

    port_ = new QLineEdit;
    port_->setObjectName(QStringLiteral("tcpPort"));
    section->addRow(locText("Port"), port_);
    connect(port_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (const auto port = NumberText::readWholeNumber(text)) {
            state_->port = *port;
        }
    });
    // A text that is no number goes back to the last port that was one.
    connect(port_, &QLineEdit::editingFinished, this, &AddDeviceSheet::refreshConnection);

    portPicker_ = new PortPicker([this](const SerialPortInfo& port) {
        state_->path = port.path;
        state_->match = port.storedMatch();
        refresh();
    });
    section->addRow(locText("Port"), portPicker_);

    path_ = new QLineEdit;
    path_->setObjectName(QStringLiteral("path"));
    TextStyle::makeMonospaced(path_);
    section->addRow(locText("or enter path"), path_);
    connect(path_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The identity of a port chosen before stays.
        state_->path = text.toStdString();
        refresh();
    });

    inUseWarning_ = TextStyle::plainLabel(QStringLiteral("inUseWarning"), true);
    inUseWarning_->setText(locText("This port is already in use by an active device."));
    TextStyle::makeSmall(inUseWarning_);
    TextStyle::setTone(inUseWarning_, TextStyle::Tone::warning);
    section->addRow(inUseWarning_);
}

void AddDeviceSheet::buildDeviceType(FormSection* section)
{
    // Grouped by manufacturer, the groups in plain byte order, the templates of a group in
    // the order they were loaded. Group titles cannot be chosen.
    template_ = new QComboBox;
    template_->setObjectName(QStringLiteral("template"));
    auto* items = new QStandardItemModel(template_);
    std::set<std::string> manufacturers;
    for (const auto& deviceTemplate : model_.templates()) {
        manufacturers.insert(deviceTemplate.manufacturer.str());
    }
    for (const auto& manufacturer : manufacturers) {
        auto* header = new QStandardItem(QString::fromStdString(manufacturer));
        header->setFlags(Qt::NoItemFlags);
        QFont bold = template_->font();
        bold.setBold(true);
        header->setFont(bold);
        items->appendRow(header);
        for (const auto& deviceTemplate : model_.templates()) {
            if (deviceTemplate.manufacturer.str() == manufacturer) {
                auto* item = new QStandardItem(QString::fromStdString(deviceTemplate.name.str()));
                item->setData(QString::fromStdString(deviceTemplate.id.str()));
                items->appendRow(item);
            }
        }
    }
    template_->setModel(items);
    section->addRow(locText("Template"), template_);
    connect(template_, &QComboBox::activated, this, [this, items](int row) {
        if (const QStandardItem* item = items->item(row); item && item->isEnabled()) {
            state_->templateID = item->data().toString().toStdString();
        }
        refresh();
    });

    notes_ = TextStyle::plainLabel(QStringLiteral("templateNotes"), true);
    TextStyle::setTone(notes_, TextStyle::Tone::secondary);
    section->addRow(notes_);
    interface_ = Form::note(QStringLiteral("templateInterface"), {});
    section->addRow(interface_);

    detectionRow_ = new QWidget;
    autoDetect_ = new QPushButton;
    autoDetect_->setObjectName(QStringLiteral("autoDetect"));
    autoDetect_->setAutoDefault(false);
    connect(autoDetect_, &QPushButton::clicked, this, [this] { detect(std::nullopt); });
    tryAllBauds_ = new QCheckBox(locText("also other baud rates"));
    tryAllBauds_->setObjectName(QStringLiteral("tryAllBauds"));
    TextStyle::makeSmall(tryAllBauds_);
    // Usable during a detection too; the next one takes it.
    connect(tryAllBauds_, &QCheckBox::clicked, this, [this](bool on) { state_->tryAllBauds = on; });
    spinner_ = new QProgressBar;
    spinner_->setObjectName(QStringLiteral("detectSpinner"));
    spinner_->setRange(0, 0);
    spinner_->setTextVisible(false);
    spinner_->setFixedSize(48, 10);
    progress_ = new ElidingLabel(QStringLiteral("detectProgress"));
    TextStyle::makeSmall(progress_);
    auto* row = new QHBoxLayout(detectionRow_);
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget* fixed : {static_cast<QWidget*>(autoDetect_), static_cast<QWidget*>(tryAllBauds_)}) {
        fixed->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row->addWidget(fixed);
    }
    row->addWidget(spinner_);
    row->addWidget(progress_, 1);
    row->addStretch(0);
    section->addRow(detectionRow_);

    detectNote_ = TextStyle::plainLabel(QStringLiteral("detectNote"), true);
    section->addRow(detectNote_);

    hitList_ = new QWidget;
    hitList_->setObjectName(QStringLiteral("hits"));
    hitColumn_ = new QVBoxLayout(hitList_);
    hitColumn_->setContentsMargins(0, 0, 0, 0);
    hitColumn_->setSpacing(0);
    section->addRow(hitList_);
}

void AddDeviceSheet::buildName(FormSection* section)
{
    name_ = new QLineEdit;
    name_->setObjectName(QStringLiteral("deviceName"));
    section->addRow(locText("Device name"), name_);
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { state_->name = text.toStdString(); });
}

QWidget* AddDeviceSheet::buildButtons()
{
    auto* buttons = new QWidget;
    auto* cancel = new QPushButton(locText("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    // Escape rejects as well: QDialog's own key.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    add_ = new QPushButton(locText("Add"));
    add_->setObjectName(QStringLiteral("add"));
    add_->setDefault(true);
    connect(add_, &QPushButton::clicked, this, &AddDeviceSheet::create);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(add_);
    return buttons;
}

void AddDeviceSheet::detect(std::optional<std::string> path)
{
    const auto state = state_;
    state->detecting = true;
    state->hits.clear();
    state->detectNote.reset();

    // The port actually opened; the sheet and the profile keep the path the user chose.
    std::string opened = model_.engine().openedPath(path.value_or(state->path));

    // The detection may end after the sheet has closed or is gone: it writes into the state
    // it was started with, and shows it only while the sheet still shows that state.
    const QPointer<AddDeviceSheet> sheet(this);
    const auto showing = [sheet, state] { return sheet && sheet->state_ == state; };
    const auto finished = preset_ ? preset_->finished : std::function<void()>();
    DetectionRunner::start(
        std::move(opened), model_.templates(), state->tryAllBauds,
        [state, sheet, showing](std::string text) {
            state->detectProgress = std::move(text);
            if (showing()) {
                sheet->refreshDetection();
            }
        },
        [state, sheet, showing, finished](std::vector<DetectionHit> hits) {
            state->storeHits(std::move(hits));
            if (showing()) {
                sheet->refresh();
            }
            if (finished) {
                finished();
            }
        },
        capture_);
    refresh();
}

void AddDeviceSheet::create()
{
    const DeviceTemplate* deviceTemplate = selectedTemplate();
    if (!deviceTemplate || !canAdd()) {
        return;
    }
    const State& state = *state_;
    SourceKind source = state.useTCP ? SourceKind(SourceKind::TCP{state.host, state.port})
                                     : SourceKind(SourceKind::Serial{state.path, state.match});
    // Not trimmed: a name of blanks is the user's.
    const std::string& name = state.name.empty() ? deviceTemplate->name.str() : state.name;
    DeviceProfile profile = deviceTemplate->makeProfile(Text(name), std::move(source));
    if (state.detectedSerial) {
        profile.serial = *state.detectedSerial;
    }
    const QPointer<AddDeviceSheet> sheet(this);
    if (done_) {
        done_(std::move(profile));
    }
    if (sheet) {
        accept();
    }
}

void AddDeviceSheet::chooseHit(std::size_t index)
{
    if (index < state_->hits.size()) {
        state_->templateID = state_->hits[index].template_.id.str();
        state_->detectedSerial = state_->hits[index].serial;
    }
    refresh();
}

const DeviceTemplate* AddDeviceSheet::selectedTemplate() const
{
    const auto& templates = model_.templates();
    const auto found = std::find_if(templates.begin(), templates.end(), [&](const DeviceTemplate& deviceTemplate) {
        return deviceTemplate.id.str() == state_->templateID;
    });
    return found == templates.end() ? nullptr : &*found;
}

bool AddDeviceSheet::inUse() const
{
    // No path is no port, and so in use by nobody.
    if (state_->path.empty()) {
        return false;
    }
    const auto& devices = model_.config().devices;
    return std::any_of(devices.begin(), devices.end(), [&](const DeviceProfile& device) {
        const auto* serial = device.source.serial();
        return device.enabled && serial && serial->path.str() == state_->path;
    });
}

bool AddDeviceSheet::canAdd() const
{
    return state_->useTCP || !state_->path.empty();
}

bool AddDeviceSheet::canDetect() const
{
    return !state_->detecting && !state_->path.empty() && !inUse();
}

void AddDeviceSheet::refresh()
{
    refreshConnection();
    refreshDeviceType();
    refreshDetection();
    refreshHits();
    const DeviceTemplate* deviceTemplate = selectedTemplate();
    name_->setPlaceholderText(deviceTemplate ? QString::fromStdString(deviceTemplate->name.str()) : locText("Device"));
    FieldText::showText(name_, state_->name);
    add_->setEnabled(canAdd());
}

void AddDeviceSheet::refreshConnection()
{
    const State& state = *state_;
    type_->setCurrentIndex(state.useTCP ? 1 : 0);
    connection_->setRowVisible(host_, state.useTCP);
    connection_->setRowVisible(port_, state.useTCP);
    connection_->setRowVisible(portPicker_, !state.useTCP);
    connection_->setRowVisible(path_, !state.useTCP);
    connection_->setRowVisible(inUseWarning_, !state.useTCP && inUse());
    FieldText::showText(host_, state.host);
    FieldText::showWholeNumber(port_, state.port);
    portPicker_->setPorts(model_.engine().ports(), state.path);
    FieldText::showText(path_, state.path);
}

void AddDeviceSheet::refreshDeviceType()
{
    const DeviceTemplate* deviceTemplate = selectedTemplate();
    {
        const QSignalBlocker blocker(template_);
        template_->setCurrentIndex(
            deviceTemplate ? template_->findData(QString::fromStdString(state_->templateID), Qt::UserRole + 1) : -1);
    }
    deviceType_->setRowVisible(notes_, deviceTemplate && !deviceTemplate->notes.empty());
    deviceType_->setRowVisible(interface_, deviceTemplate);
    if (deviceTemplate) {
        notes_->setText(QString::fromStdString(deviceTemplate->notes.str()));
        interface_->setText(locText("Interface: {summary}", {{"summary", deviceTemplate->serial.summary()}}));
    }
}

void AddDeviceSheet::refreshDetection()
{
    const State& state = *state_;
    deviceType_->setRowVisible(detectionRow_, !state.useTCP);
    autoDetect_->setText(locText(state.detecting ? "Searching…" : "Auto-Detect"));
    autoDetect_->setEnabled(canDetect());
    {
        const QSignalBlocker blocker(tryAllBauds_);
        tryAllBauds_->setChecked(state.tryAllBauds);
    }
    spinner_->setVisible(state.detecting);
    progress_->setVisible(state.detecting);
    progress_->setFullText(QString::fromStdString(state.detectProgress));

    deviceType_->setRowVisible(detectNote_, !state.useTCP && state.detectNote);
    if (state.detectNote) {
        detectNote_->setText(QString::fromStdString(*state.detectNote));
        TextStyle::setTone(detectNote_, state.hits.empty() ? TextStyle::Tone::warning : TextStyle::Tone::success);
    }
}

void AddDeviceSheet::refreshHits()
{
    const auto& hits = state_->hits;
    while (hitButtons_.size() > hits.size()) {
        hitButtons_.back()->hide();
        hitButtons_.back()->deleteLater();
        hitButtons_.pop_back();
    }
    while (hitButtons_.size() < hits.size()) {
        const std::size_t index = hitButtons_.size();
        auto* button = new QPushButton;
        button->setObjectName(QStringLiteral("hit") + QString::number(index));
        button->setFlat(true);
        button->setAutoDefault(false);
        button->setCursor(Qt::PointingHandCursor);
        TextStyle::setTone(button, TextStyle::Tone::link);
        hitColumn_->addWidget(button, 0, Qt::AlignLeft);
        connect(button, &QPushButton::clicked, this, [this, index] { chooseHit(index); });
        hitButtons_.push_back(button);
    }
    for (std::size_t index = 0; index < hits.size(); ++index) {
        hitButtons_[index]->setText(hitText(hits[index]));
    }
    deviceType_->setRowVisible(hitList_, !state_->useTCP && !hits.empty());
}

} // namespace tavro
