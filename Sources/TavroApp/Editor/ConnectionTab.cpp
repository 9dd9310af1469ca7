/*
 * Edits the connection part of a device draft: where its data comes from, the line settings and
 * the commands sent after connecting. The widgets' handlers do not update other widgets; they
 * change the draft through editSource, editSerial or draft_.edit, and the draft's changed signal
 * leads to refresh, which writes the draft back into the widgets. The rows for both kinds of
 * source are built once, and refreshSource shows those that fit the current one. The values last
 * used for the other kind are remembered in the tab, not in the draft.
 */
#include "TavroApp/Editor/ConnectionTab.hpp"

#include "TavroApp/Editor/TabSupport.hpp"

#include "TavroApp/Widgets/FieldText.hpp"
#include "TavroApp/Widgets/FormPage.hpp"
#include "TavroApp/Widgets/LocText.hpp"
#include "TavroApp/Widgets/NumberText.hpp"
#include "TavroApp/Widgets/PortPicker.hpp"
#include "TavroApp/Widgets/SegmentedControl.hpp"
#include "TavroApp/Widgets/Stepper.hpp"
#include "TavroApp/Widgets/StringListEditor.hpp"
#include "TavroApp/Widgets/TextStyle.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <iterator>

namespace tavro {

namespace {

// Each array is in the order of the texts given to addChoices, since the index of a segment picks
// the value: segment 1 of the data bits shows "8" and stores 8. The handlers keep references to
// these arrays, so they must live as long as the program.
constexpr std::int64_t dataBitChoices[] = {7, 8};
constexpr Parity parityChoices[] = {Parity::none, Parity::even, Parity::odd};
constexpr std::int64_t stopBitChoices[] = {1, 2};
constexpr FlowControl handshakeChoices[] = {FlowControl::none, FlowControl::rtsCts, FlowControl::xonXoff};

QString identityNote(const PortMatch& match)
{
    // The serial number brings its own comma, so the sentence closes properly without one: with
    // the number A12 the bracket ends in ", SN A12)", otherwise right after the PID.
    const std::string serial = match.serialNumber ? ", SN " + match.serialNumber->str() : std::string();
    return locText("Will be found after re-plug via USB identity (VID {vid}, PID {pid}{serial}).",
                   {{"vid", ConnectionTab::hex(match.vendorID).toStdString()},
                    {"pid", ConnectionTab::hex(match.productID).toStdString()},
                    {"serial", serial}});
}

} // namespace

ConnectionTab::ConnectionTab(AppModel& model, DraftHolder& draft, QWidget* parent)
    : QWidget(parent), model_(model), draft_(draft)
{
    setObjectName(QStringLiteral("connectionTab"));
    auto* page = new FormPage;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);

    sourceSection_ = page->addSection(locText("Source"));
    buildSource(sourceSection_);
    interfaceSection_ = page->addSection(locText("Interface"));
    buildInterface(interfaceSection_);

    auto* commandsSection = page->addSection(locText("Send After Connecting"));
    initCommands_ = new StringListEditor(locText("e.g. SIR\\r\\n"), [this](StringListEditor::Items items) {
        draft_.edit([&](DeviceProfile& profile) { profile.initCommands = std::move(items); });
    });
    initCommands_->setObjectName(QStringLiteral("initCommands"));
    commandsSection->addRow(initCommands_);

    // Fills the widgets for the first time, so it has to follow the building of both sections and
    // the command list.
    refresh();
    draftChanged_ = draft_.changed.connect([this] { refresh(); });
    engineChanged_ = model_.engine().changed.connect([this](EngineField field) {
        // The port list is the only thing the form takes from the engine, so its other changes
        // need no refresh.
        if (field == EngineField::ports) {
            refreshSource();
        }
    });
}

// Gives at least four upper-case digits, with the sign kept outside the padding: 1027 becomes
// "0403", -26 becomes "-001A", and 65537 keeps all five digits as "10001". A missing id gives a
// dash.
QString ConnectionTab::hex(std::optional<std::int64_t> id)
{
    if (!id) {
        return QStringLiteral("–");
    }
    // to_chars rather than a printf format, which would take any stored number wrongly.
    char digits[24];
    // A 64-bit number in base 16 takes at most 16 digits and a sign, so the buffer is always large
    // enough. to_chars writes no terminating zero, which is why the length is passed on below.
    const char* end = std::to_chars(std::begin(digits), std::end(digits), *id, 16).ptr;
    QString text = QString::fromLatin1(digits, int(end - digits)).toUpper();
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative) {
        text.remove(0, 1);
    }
    text = text.rightJustified(4, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + text : text;
}

// The line edits report through textEdited, which Qt sends for typing but not for setText, so
// refreshSource can write into the fields without starting another edit.
void ConnectionTab::buildSource(FormSection* section)
{
    type_ = new SegmentedControl({locText("Serial / USB"), locText("Network (TCP)")});
    type_->setObjectName(QStringLiteral("sourceType"));
    section->addRow(locText("Type"), type_);
    connect(type_, &SegmentedControl::activated, this, &ConnectionTab::switchType);

    hostField_ = new QLineEdit;
    hostField_->setObjectName(QStringLiteral("host"));
    section->addRow(locText("Host"), hostField_);
    connect(hostField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // A source is replaced as a whole, so the port in force has to be carried over with the
        // new host.
        const auto* tcp = draft_.draft().source.tcp();
        editSource(SourceKind::TCP{text.toStdString(), tcp ? tcp->port : defaultPort});
    });

    portField_ = new QLineEdit;
    portField_->setObjectName(QStringLiteral("tcpPort"));
    section->addRow(locText("Port"), portField_);
    connect(portField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const auto port = NumberText::readWholeNumber(text);
        const auto* tcp = draft_.draft().source.tcp();
        // While the text cannot be read as a number, the draft keeps its last port.
        if (port && tcp) {
            editSource(SourceKind::TCP{tcp->host, *port});
        }
    });
    // A text that is no number goes back to the port in force when the field is left.
    connect(portField_, &QLineEdit::editingFinished, this, &ConnectionTab::refreshSource);

    // Choosing from the list stores the path and the identity of that port together, replacing any
    // earlier identity.
    portPicker_ = new PortPicker([this](const SerialPortInfo& port) {
        editSource(SourceKind::Serial{port.path, port.storedMatch()});
    });
    section->addRow(locText("Port"), portPicker_);

    pathField_ = new QLineEdit;
    pathField_->setObjectName(QStringLiteral("path"));
    TextStyle::makeMonospaced(pathField_);
    section->addRow(locText("Path"), pathField_);
    connect(pathField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // A path typed by hand keeps the identity of the port chosen before.
        const auto* serial = draft_.draft().source.serial();
        editSource(SourceKind::Serial{text.toStdString(), serial ? serial->match : std::nullopt});
    });

    identityNote_ = Form::note(QStringLiteral("identityNote"), {});
    section->addRow(identityNote_);
}

void ConnectionTab::buildInterface(FormSection* section)
{
    baudRate_ = new QComboBox;
    baudRate_->setObjectName(QStringLiteral("baudRate"));
    // The entries follow baudRates, so the index of an entry is also the index of its rate in the
    // handler below.
    for (const auto rate : baudRates) {
        baudRate_->addItem(NumberText::wholeNumber(rate));
    }
    section->addRow(locText("Baud Rate"), baudRate_);
    // activated comes only from a choice by the user, not from setCurrentIndex, so showing a
    // stored rate does not write it back.
    connect(baudRate_, &QComboBox::activated, this, [this](int index) {
        editSerial([&](SerialSettings& serial) { serial.baudRate = baudRates[index]; });
    });

    dataBits_ = addChoices(section, "Data Bits", "dataBits", {QStringLiteral("7"), QStringLiteral("8")},
                           dataBitChoices, &SerialSettings::dataBits);
    parity_ = addChoices(section, "Parity", "parity", {locText("none"), locText("even"), locText("odd")}, parityChoices,
                         &SerialSettings::parity);
    stopBits_ = addChoices(section, "Stop Bits", "stopBits", {QStringLiteral("1"), QStringLiteral("2")},
                           stopBitChoices, &SerialSettings::stopBits);
    handshake_ = addChoices(section, "Handshake", "handshake",
                            {locText("none (handshake)"), locText("RTS/CTS"), locText("XON/XOFF")}, handshakeChoices,
                            &SerialSettings::flowControl);

    dtr_ = new QCheckBox(locText("Assert DTR"));
    dtr_->setObjectName(QStringLiteral("dtr"));
    section->addRow(dtr_);
    connect(dtr_, &QCheckBox::clicked, this, [this](bool on) {
        editSerial([&](SerialSettings& serial) { serial.dtr = on; });
    });

    rts_ = new QCheckBox(locText("Assert RTS"));
    rts_->setObjectName(QStringLiteral("rts"));
    section->addRow(rts_);
    connect(rts_, &QCheckBox::clicked, this, [this](bool on) {
        editSerial([&](SerialSettings& serial) { serial.rts = on; });
    });

    interCharDelay_ = new Stepper(
        [](std::int64_t ms) {
            return locText("Pause between sent characters: {ms} ms",
                           {{"ms", NumberText::wholeNumber(ms).toStdString()}});
        },
        0, 100);
    interCharDelay_->setObjectName(QStringLiteral("interCharDelay"));
    section->addRow(interCharDelay_);
    connect(interCharDelay_, &Stepper::activated, this, [this](std::int64_t ms) {
        editSerial([&](SerialSettings& serial) { serial.interCharDelayMs = ms; });
    });
}

// Builds a row of segments for one field of the line settings. T is deduced from both the array
// and the member pointer, so a choice list of the wrong type does not compile. The handler
// captures the array by reference, so only arrays with static storage may be passed; a local one
// would be gone by the first click.
template <class T, std::size_t N>
SegmentedControl* ConnectionTab::addChoices(FormSection* section, std::string_view label, const char* objectName,
                                            const QStringList& texts, const T (&choices)[N], T SerialSettings::*field)
{
    auto* control = new SegmentedControl(texts);
    control->setObjectName(QString::fromLatin1(objectName));
    section->addRow(locText(label), control);
    connect(control, &SegmentedControl::activated, this, [this, &choices, field](int index) {
        editSerial([&](SerialSettings& serial) { serial.*field = choices[index]; });
    });
    return control;
}

// Index 1 is the network segment, as in the list given to type_. The values of the source being
// left are remembered, so switching from TCP to serial and back brings the same host and port
// again.
void ConnectionTab::switchType(int index)
{
    const bool toTCP = index == 1;
    const SourceKind& source = draft_.draft().source;
    // A click on the segment already in force ends here; going on would replace a serial source by
    // one without its USB identity.
    if (toTCP == (source.tcp() != nullptr)) {
        return;
    }
    // The values are copied before editSource runs, because source refers into the draft that is
    // about to change.
    if (const auto* serial = source.serial()) {
        manualPath_ = serial->path.str();
    } else if (const auto* tcp = source.tcp()) {
        host_ = tcp->host.str();
        port_ = NumberText::wholeNumber(tcp->port).toStdString();
    }
    // The line settings and the commands stay as they are; a USB identity does not come back.
    if (toTCP) {
        // Without a remembered host, or with a port text that cannot be read, the defaults step
        // in, each independently of the other.
        editSource(SourceKind::TCP{host_.empty() ? std::string(defaultHost) : host_,
                                   NumberText::readWholeNumber(port_).value_or(defaultPort)});
    } else {
        editSource(SourceKind::Serial{manualPath_, std::nullopt});
    }
}

// Replaces the whole source, so a caller that changes one part must pass the others along.
void ConnectionTab::editSource(SourceKind source)
{
    draft_.edit([&](DeviceProfile& profile) { profile.source = std::move(source); });
}

// Applies the change to the stored settings in place, so a handler sets its one field and the rest
// stay as they are.
void ConnectionTab::editSerial(const std::function<void(SerialSettings&)>& change)
{
    draft_.edit([&](DeviceProfile& profile) { change(profile.serial); });
}

void ConnectionTab::refresh()
{
    refreshSource();
    refreshInterface();
    initCommands_->setItems(draft_.draft().initCommands);
}

// Also runs alone when the engine's ports change or the port field is left. It only reads the
// draft, so the pointers into the source stay valid throughout.
void ConnectionTab::refreshSource()
{
    const SourceKind& source = draft_.draft().source;
    const auto* tcp = source.tcp();
    const auto* serial = source.serial();
    type_->setCurrentIndex(tcp ? 1 : 0);

    sourceSection_->setRowVisible(hostField_, tcp);
    sourceSection_->setRowVisible(portField_, tcp);
    if (tcp) {
        FieldText::showText(hostField_, tcp->host);
        FieldText::showWholeNumber(portField_, tcp->port);
    }

    // A stored match may be present but empty; the note then stays hidden, as it would have
    // nothing to name. The test also covers the dereference of serial and match further down.
    const bool hasIdentity = serial && serial->match && !serial->match->isEmpty();
    sourceSection_->setRowVisible(portPicker_, serial);
    sourceSection_->setRowVisible(pathField_, serial);
    sourceSection_->setRowVisible(identityNote_, hasIdentity);
    if (serial) {
        // The picker gets the stored path along with the ports, as the device may be unplugged and
        // its path not in the list.
        portPicker_->setPorts(model_.engine().ports(), serial->path);
        FieldText::showText(pathField_, serial->path);
    }
    if (hasIdentity) {
        identityNote_->setText(identityNote(*serial->match));
    }
}

void ConnectionTab::refreshInterface()
{
    // The settings of a TCP device stay stored as they are, unseen.
    interfaceSection_->setHidden(!draft_.draft().source.serial());
    const SerialSettings& serial = draft_.draft().serial;
    {
        // The blockers here and around the check boxes last to the end of their braces, so the
        // widgets send signals again afterwards.
        const QSignalBlocker blocker(baudRate_);
        baudRate_->setCurrentIndex(TabSupport::choiceIndex(baudRates, serial.baudRate));
    }
    dataBits_->setCurrentIndex(TabSupport::choiceIndex(dataBitChoices, serial.dataBits));
    parity_->setCurrentIndex(TabSupport::choiceIndex(parityChoices, serial.parity));
    stopBits_->setCurrentIndex(TabSupport::choiceIndex(stopBitChoices, serial.stopBits));
    handshake_->setCurrentIndex(TabSupport::choiceIndex(handshakeChoices, serial.flowControl));
    {
        const QSignalBlocker dtrBlocker(dtr_);
        const QSignalBlocker rtsBlocker(rts_);
        dtr_->setChecked(serial.dtr);
        rts_->setChecked(serial.rts);
    }
    interCharDelay_->setValue(serial.interCharDelayMs);
}

} // namespace tavro
