#include "TavroApp/Editor/OutputTab.hpp"

#include "TavroApp/Editor/DecimalField.hpp"
#include "TavroApp/Editor/ListText.hpp"
#include "TavroApp/Editor/TabSupport.hpp"
#include "TavroApp/Widgets/ElidingLabel.hpp"
#include "TavroApp/Widgets/FieldText.hpp"
#include "TavroApp/Widgets/FileDialogs.hpp"
#include "TavroApp/Widgets/FormPage.hpp"
#include "TavroApp/Widgets/LocText.hpp"
#include "TavroApp/Widgets/Stepper.hpp"
#include "TavroApp/Widgets/TextStyle.hpp"
#include "TavroCore/OutputFormatter.hpp"
#include "TavroOutput/CSVLogger.hpp"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace tavro {

namespace {

// The choices of each picker, in the picker's order.
constexpr std::array separators{DecimalOut::system, DecimalOut::dot, DecimalOut::comma};
constexpr std::array methods{TypingMethod::unicodeEvents, TypingMethod::paste};
constexpr std::array spreadsheets{SpreadsheetApp::excel, SpreadsheetApp::numbers};
constexpr std::array moves{CellMove::down, CellMove::right, CellMove::none};
constexpr int maxFractionDigits = 6;

QComboBox* picker(const char* name, const QStringList& choices)
{
    auto* box = new QComboBox;
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(choices);
    return box;
}

QCheckBox* toggle(const char* name, std::string_view label)
{
    auto* box = new QCheckBox(locText(label));
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// What the preview shows for a device that has read no number yet.
Reading sampleReading(const Text& deviceName)
{
    constexpr std::string_view raw = "S S 12.34 g";
    return Reading{
        .value = *Decimal::parsePlain("12.34"),
        .text = "12.34",
        .fractionDigits = 2,
        .unit = Text("g"),
        .stable = true,
        .status = Text("S"),
        .raw = Bytes(raw.begin(), raw.end()),
        .receivedAt = std::chrono::system_clock::now(),
        .deviceName = deviceName,
    };
}

} // namespace

OutputTab::OutputTab(DraftHolder& draft, std::shared_ptr<DeviceStatus> status, QWidget* parent)
    : QWidget(parent), draft_(draft), status_(std::move(status))
{
    setObjectName(QStringLiteral("outputTab"));
    auto* page = new FormPage;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
    buildFilter(*page->addSection(locText("Filter Values")));
    buildTyping(*page->addSection());
    buildSpreadsheet(*page->addSection());
    buildCSV(*page->addSection());

    draftChanged_ = draft_.changed.connect([this] { refresh(); });
    if (status_) {
        statusChanged_ = status_->changed.connect([this](DeviceStatusField field) {
            if (field == DeviceStatusField::lastReading) {
                refreshPreview();
            }
        });
    }
    refresh();
}

void OutputTab::buildFilter(FormSection& section)
{
    onlyStable_ = toggle("onlyStable", "Stable values only");
    connect(onlyStable_, &QCheckBox::clicked, this,
            [this](bool on) { editFilter([on](FilterRule& filter) { filter.onlyStable = on; }); });
    section.addRow(onlyStable_);

    onlyOnChange_ = toggle("onlyOnChange", "Only when value changes");
    connect(onlyOnChange_, &QCheckBox::clicked, this,
            [this](bool on) { editFilter([on](FilterRule& filter) { filter.onlyOnChange = on; }); });
    section.addRow(onlyOnChange_);

    skipZero_ = toggle("skipZero", "Skip zero");
    connect(skipZero_, &QCheckBox::clicked, this,
            [this](bool on) { editFilter([on](FilterRule& filter) { filter.skipZero = on; }); });
    section.addRow(skipZero_);

    minInterval_ = new Stepper(
        [](std::int64_t ms) { return locText("Minimum interval: {ms} ms", {{"ms", std::to_string(ms)}}); }, 0, 60000,
        100);
    minInterval_->setObjectName(QStringLiteral("minInterval"));
    connect(minInterval_, &Stepper::activated, this,
            [this](std::int64_t ms) { editFilter([ms](FilterRule& filter) { filter.minIntervalMs = ms; }); });
    section.addRow(minInterval_);

    minValue_ = new DecimalField([this](std::optional<Decimal> value) {
        editFilter([&value](FilterRule& filter) { filter.minValue = value; });
    });
    minValue_->setObjectName(QStringLiteral("minValue"));
    section.addRow(locText("Minimum"), minValue_);

    maxValue_ = new DecimalField([this](std::optional<Decimal> value) {
        editFilter([&value](FilterRule& filter) { filter.maxValue = value; });
    });
    maxValue_->setObjectName(QStringLiteral("maxValue"));
    section.addRow(locText("Maximum"), maxValue_);
}

void OutputTab::buildTyping(FormSection& section)
{
    typingSection_ = &section;
    typingOn_ = toggle("typingOn", "Type into active application");
    connect(typingOn_, &QCheckBox::clicked, this, [this](bool on) { switchOutput(&OutputRule::typing, on); });
    section.addRow(typingOn_);

    template_ = new QLineEdit;
    template_->setObjectName(QStringLiteral("typingTemplate"));
    TextStyle::makeMonospaced(template_);
    connect(template_, &QLineEdit::textEdited, this, [this](const QString& typed) {
        editOutput(&OutputRule::typing, [&typed](TypingOutput& typing) { typing.template_ = typed.toStdString(); });
    });
    typingRows_ << section.addRow(locText("Template"), template_);
    typingRows_ << section.addRow(
        Form::note(QStringLiteral("placeholderHelp"), locText("Placeholders: {value} {unit} {status} {id} {device} {date} {time} {iso} {n} "
                                      "{raw}. Keys: {tab} {enter} {return} {down} {up} {left} {right} {esc} {space}")));

    preview_ = TextStyle::plainLabel(QStringLiteral("preview"));
    TextStyle::makeMonospaced(preview_);
    preview_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    typingRows_ << section.addRow(locText("Preview"), preview_);

    typingSeparator_ = picker("typingSeparator", {QString(), locText("Point"), locText("Comma")});
    connect(typingSeparator_, &QComboBox::activated, this, [this](int index) {
        editOutput(&OutputRule::typing, [index](TypingOutput& typing) { typing.decimalSeparator = separators[index]; });
    });
    typingRows_ << TabSupport::addRow(section, locText("Decimal separator"), typingSeparator_);

    QStringList digits{locText("as received")};
    for (int count = 0; count <= maxFractionDigits; ++count) {
        digits << QString::number(count);
    }
    fractionDigits_ = picker("fractionDigits", digits);
    connect(fractionDigits_, &QComboBox::activated, this, [this](int index) {
        editOutput(&OutputRule::typing, [index](TypingOutput& typing) {
            typing.fractionDigits = index == 0 ? std::nullopt : std::optional<std::int64_t>(index - 1);
        });
    });
    typingRows_ << TabSupport::addRow(section, locText("Fraction digits"), fractionDigits_);

    method_ = picker("typingMethod", {locText("Keystroke input"), locText("Paste (Clipboard)")});
    connect(method_, &QComboBox::activated, this, [this](int index) {
        editOutput(&OutputRule::typing, [index](TypingOutput& typing) { typing.method = methods[index]; });
    });
    typingRows_ << TabSupport::addRow(section, locText("Method"), method_);

    applications_ = new QLineEdit;
    applications_->setObjectName(QStringLiteral("applications"));
    connect(applications_, &QLineEdit::textEdited, this, [this](const QString& typed) {
        editOutput(&OutputRule::typing, [&typed](TypingOutput& typing) {
            typing.onlyWhenFrontmost = ListText::applicationList(typed.toStdString());
        });
    });
    connect(applications_, &QLineEdit::editingFinished, this, &OutputTab::showStoredApplications);
    typingRows_ << TabSupport::addRow(
        section, locText("Only in these applications (window classes, comma-separated; empty = all)"), applications_);

    auto* quickAddRow = new QWidget;
    auto* quickAddLine = new QHBoxLayout(quickAddRow);
    quickAddLine->setContentsMargins(0, 0, 0, 0);
    quickAddLine->addWidget(Form::note(QStringLiteral("quickAddLabel"), locText("Quick add:")));
    // The class (the second string of WM_CLASS) of each program's document windows.
    const struct {
        const char* name;
        const char* label;
        const char* windowClass;
    } applications[] = {
        {"Calc", "LibreOffice Calc", "libreoffice-calc"},
        {"Gnumeric", "Gnumeric", "Gnumeric"},
        {"Gedit", "gedit", "Gedit"},
    };
    for (const auto& [name, label, windowClass] : applications) {
        auto* button = new QPushButton(QString::fromLatin1(label));
        button->setObjectName(QStringLiteral("quickAdd%1").arg(QString::fromLatin1(name)));
        TextStyle::makeSmall(button);
        connect(button, &QPushButton::clicked, this, [this, windowClass] { quickAdd(windowClass); });
        quickAddLine->addWidget(button);
    }
    quickAddLine->addStretch(1);
    typingRows_ << section.addRow(quickAddRow);
}

void OutputTab::buildSpreadsheet(FormSection& section)
{
    spreadsheetSection_ = &section;
    spreadsheetOn_ = toggle("spreadsheetOn", "Write directly to Excel/Numbers (no typing)");
    connect(spreadsheetOn_, &QCheckBox::clicked, this,
            [this](bool on) { switchOutput(&OutputRule::appleEvents, on); });
    section.addRow(spreadsheetOn_);

    spreadsheetApp_ = picker("spreadsheetApp", {locText("Microsoft Excel"), locText("Numbers")});
    connect(spreadsheetApp_, &QComboBox::activated, this, [this](int index) {
        editOutput(&OutputRule::appleEvents, [index](AppleEventsOutput& output) { output.app = spreadsheets[index]; });
    });
    section.addRow(locText("Application"), spreadsheetApp_);

    spreadsheetMove_ = picker("spreadsheetMove", {locText("one cell down"), locText("one cell right"), locText("stay")});
    connect(spreadsheetMove_, &QComboBox::activated, this, [this](int index) {
        editOutput(&OutputRule::appleEvents, [index](AppleEventsOutput& output) { output.move = moves[index]; });
    });
    section.addRow(locText("Then"), spreadsheetMove_);
}

void OutputTab::buildCSV(FormSection& section)
{
    csvSection_ = &section;
    csvOn_ = toggle("csvOn", "Log to CSV file");
    connect(csvOn_, &QCheckBox::clicked, this, [this](bool on) { switchOutput(&OutputRule::csv, on); });
    section.addRow(csvOn_);

    filePerDay_ = toggle("csvFilePerDay", "One file per day");
    connect(filePerDay_, &QCheckBox::clicked, this,
            [this](bool on) { editOutput(&OutputRule::csv, [on](CSVOutput& csv) { csv.filePerDay = on; }); });
    section.addRow(filePerDay_);

    folderRow_ = new QWidget;
    auto* row = new QHBoxLayout(folderRow_);
    row->setContentsMargins(0, 0, 0, 0);
    folder_ = new ElidingLabel(QStringLiteral("csvFolder"), Qt::ElideMiddle);
    row->addWidget(folder_, 1);
    auto* choose = new QPushButton(locText("Choose…"));
    choose->setObjectName(QStringLiteral("csvChooseFolder"));
    connect(choose, &QPushButton::clicked, this, &OutputTab::chooseFolder);
    row->addWidget(choose);
    section.addRow(locText("Folder"), folderRow_);
}

void OutputTab::refresh()
{
    refreshFilter();
    refreshTyping();
    refreshSpreadsheet();
    refreshCSV();
}

void OutputTab::refreshFilter()
{
    const FilterRule& filter = draft_.draft().output.filter;
    onlyStable_->setChecked(filter.onlyStable);
    onlyOnChange_->setChecked(filter.onlyOnChange);
    skipZero_->setChecked(filter.skipZero);
    minInterval_->setValue(filter.minIntervalMs);
    minValue_->setValue(filter.minValue);
    maxValue_->setValue(filter.maxValue);
}

void OutputTab::refreshTyping()
{
    const std::optional<TypingOutput>& typing = draft_.draft().output.typing;
    typingOn_->setChecked(typing.has_value());
    for (QWidget* row : typingRows_) {
        typingSection_->setRowVisible(row, typing.has_value());
    }
    if (!typing) {
        return;
    }
    FieldText::showText(template_, typing->template_.str());
    typingSeparator_->setItemText(
        0, locText("as system ({sep})", {{"sep", OutputFormatter::separator(DecimalOut::system)}}));
    typingSeparator_->setCurrentIndex(TabSupport::choiceIndex(separators, typing->decimalSeparator));
    const auto digits = typing->fractionDigits;
    const bool digitsChoice = digits && *digits >= 0 && *digits <= maxFractionDigits;
    fractionDigits_->setCurrentIndex(!digits ? 0 : digitsChoice ? static_cast<int>(*digits) + 1 : -1);
    method_->setCurrentIndex(TabSupport::choiceIndex(methods, typing->method));
    TabSupport::showList(applications_, typing->onlyWhenFrontmost, ListText::applicationList);
    refreshPreview();
}

void OutputTab::showStoredApplications()
{
    if (const auto& typing = draft_.draft().output.typing) {
        FieldText::showText(applications_, ListText::joined(typing->onlyWhenFrontmost));
    }
}

void OutputTab::refreshSpreadsheet()
{
    const std::optional<AppleEventsOutput>& output = draft_.draft().output.appleEvents;
    spreadsheetOn_->setChecked(output.has_value());
    spreadsheetSection_->setRowVisible(spreadsheetApp_, output.has_value());
    spreadsheetSection_->setRowVisible(spreadsheetMove_, output.has_value());
    if (output) {
        spreadsheetApp_->setCurrentIndex(TabSupport::choiceIndex(spreadsheets, output->app));
        spreadsheetMove_->setCurrentIndex(TabSupport::choiceIndex(moves, output->move));
    }
}

void OutputTab::refreshCSV()
{
    const std::optional<CSVOutput>& csv = draft_.draft().output.csv;
    csvOn_->setChecked(csv.has_value());
    csvSection_->setRowVisible(filePerDay_, csv.has_value());
    csvSection_->setRowVisible(folderRow_, csv.has_value());
    if (csv) {
        filePerDay_->setChecked(csv->filePerDay);
        folder_->setFullText(csv->folder ? QString::fromStdString(csv->folder->str()) : locText("Documents/qx Tavro"));
    }
}

void OutputTab::refreshPreview()
{
    const DeviceProfile& profile = draft_.draft();
    if (!profile.output.typing) {
        return;
    }
    const TypingOutput& typing = *profile.output.typing;
    const std::optional<Reading> last = status_ ? status_->lastReading() : std::nullopt;
    const Reading sample = last && !last->isText ? *last : sampleReading(profile.name);
    const auto tokens = OutputFormatter::render(typing.template_.str(), sample, typing.fractionDigits,
                                                typing.decimalSeparator, 1, std::chrono::system_clock::now());
    preview_->setText(QString::fromStdString(OutputFormatter::preview(tokens)));
}

template <class Output>
void OutputTab::switchOutput(std::optional<Output> OutputRule::*output, bool on)
{
    draft_.edit([output, on](DeviceProfile& profile) {
        std::optional<Output>& record = profile.output.*output;
        if (!on) {
            record.reset();
        } else if (!record) {
            record = Output{};
        }
    });
}

template <class Output, class Change>
void OutputTab::editOutput(std::optional<Output> OutputRule::*output, const Change& change)
{
    draft_.edit([output, &change](DeviceProfile& profile) {
        if (std::optional<Output>& record = profile.output.*output) {
            change(*record);
        }
    });
}

void OutputTab::editFilter(const std::function<void(FilterRule&)>& change)
{
    draft_.edit([&change](DeviceProfile& profile) { change(profile.output.filter); });
}

void OutputTab::quickAdd(const char* windowClass)
{
    editOutput(&OutputRule::typing, [windowClass](TypingOutput& typing) {
        auto& list = typing.onlyWhenFrontmost;
        const bool present = std::any_of(list.begin(), list.end(),
                                         [windowClass](const Text& entry) { return entry.str() == windowClass; });
        if (!present) {
            list.emplace_back(windowClass);
        }
    });
}

void OutputTab::chooseFolder()
{
    const std::optional<CSVOutput>& csv = draft_.draft().output.csv;
    if (!csv) {
        return;
    }
    const std::filesystem::path start =
        csv->folder ? std::filesystem::path(csv->folder->str()) : CSVLogger::defaultFolder();
    const auto chosen = FileDialogs::current().chooseFolder(this, locText("Folder"), start);
    if (chosen) {
        const std::string folder = std::filesystem::absolute(*chosen).string();
        editOutput(&OutputRule::csv, [&folder](CSVOutput& csv) { csv.folder = folder; });
    }
}

} // namespace tavro
