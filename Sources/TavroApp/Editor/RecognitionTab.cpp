#include "TavroApp/Editor/RecognitionTab.hpp"

#include "TavroApp/Editor/GrowingTextEdit.hpp"
#include "TavroApp/Editor/ListText.hpp"
#include "TavroApp/Editor/ResultRow.hpp"
#include "TavroApp/Editor/TabSupport.hpp"
#include "TavroApp/Widgets/FieldText.hpp"
#include "TavroApp/Widgets/FormPage.hpp"
#include "TavroApp/Widgets/LocText.hpp"
#include "TavroApp/Widgets/SegmentedControl.hpp"
#include "TavroApp/Widgets/Stepper.hpp"
#include "TavroApp/Widgets/TextStyle.hpp"
#include "TavroCore/Loc.hpp"

#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace tavro {

namespace {

// The framing types in the picker's order, each with the rule choosing it writes.
const FramingRule framingDefaults[] = {
    FramingRule::Terminator{"\\r\\n"},
    FramingRule::StartEnd{"<STX>", "<CR>"},
    FramingRule::FixedLength{16},
    FramingRule::IdleGap{100},
};

int separatorChoice(const Text& separator)
{
    if (separator == Text(".")) {
        return 0;
    }
    return separator == Text(",") ? 1 : -1;
}

QLineEdit* monospacedField()
{
    auto* field = new QLineEdit;
    TextStyle::makeMonospaced(field);
    return field;
}

} // namespace

RecognitionTab::RecognitionTab(AppModel& model, DraftHolder& draft, std::shared_ptr<DeviceStatus> status,
                               std::string initialTestLine, QWidget* parent)
    : QWidget(parent),
      model_(model),
      draft_(draft),
      status_(std::move(status)),
      initialTestLine_(std::move(initialTestLine)),
      page_(new FormPage)
{
    setObjectName(QStringLiteral("recognitionTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page_);
    buildFraming(*page_->addSection(locText("Framing (where a message ends)")));
    buildPattern(*page_->addSection(locText("Pattern (Regular Expression)")));
    buildTest(*page_->addSection(locText("Test Section")));
    buildTemplate(*page_->addSection());

    testTimer_.setSingleShot(true);
    connect(&testTimer_, &QTimer::timeout, this, &RecognitionTab::runTest);
    draftChanged_ = draft_.changed.connect([this] {
        refresh();
        scheduleTest();
    });
    // Apply ends the editing too, also while a list field keeps the focus.
    modelChanged_ = model_.changed.connect([this](AppModelField field) {
        if (field == AppModelField::config) {
            showStoredLists();
        }
    });
    if (status_) {
        statusChanged_ = status_->changed.connect([this](DeviceStatusField field) {
            if (field == DeviceStatusField::monitor) {
                scheduleTest();
            }
        });
    }
    refresh();
    runTest();
}

void RecognitionTab::buildFraming(FormSection& section)
{
    framingSection_ = &section;
    framingType_ = new SegmentedControl(
        {locText("Line Ending"), locText("Start/End"), locText("Fixed Length"), locText("Gap (idle)")});
    framingType_->setObjectName(QStringLiteral("framingType"));
    connect(framingType_, &SegmentedControl::activated, this, [this](int index) {
        draft_.edit([index](DeviceProfile& profile) { profile.framing = framingDefaults[index]; });
    });
    section.addRow(locText("Type"), framingType_);

    terminator_ = monospacedField();
    terminator_->setObjectName(QStringLiteral("terminator"));
    connect(terminator_, &QLineEdit::textEdited, this, [this](const QString& typed) {
        draft_.edit([&](DeviceProfile& profile) { profile.framing = FramingRule::Terminator{typed.toStdString()}; });
    });
    section.addRow(locText("End"), terminator_);

    start_ = monospacedField();
    start_->setObjectName(QStringLiteral("framingStart"));
    end_ = monospacedField();
    end_->setObjectName(QStringLiteral("framingEnd"));
    const auto editMarkers = [this] {
        draft_.edit([this](DeviceProfile& profile) {
            profile.framing = FramingRule::StartEnd{start_->text().toStdString(), end_->text().toStdString()};
        });
    };
    connect(start_, &QLineEdit::textEdited, this, editMarkers);
    connect(end_, &QLineEdit::textEdited, this, editMarkers);
    section.addRow(locText("Start"), start_);
    section.addRow(locText("End"), end_);

    length_ = new Stepper(
        [](std::int64_t n) { return locText("Length: {n} bytes", {{"n", std::to_string(n)}}); }, 1, 256, 1);
    length_->setObjectName(QStringLiteral("framingLength"));
    connect(length_, &Stepper::activated, this, [this](std::int64_t n) {
        draft_.edit([n](DeviceProfile& profile) { profile.framing = FramingRule::FixedLength{n}; });
    });
    section.addRow(length_);

    gap_ = new Stepper([](std::int64_t ms) { return locText("Gap: {ms} ms", {{"ms", std::to_string(ms)}}); }, 10,
                       2000, 10);
    gap_->setObjectName(QStringLiteral("framingGap"));
    connect(gap_, &Stepper::activated, this, [this](std::int64_t ms) {
        draft_.edit([ms](DeviceProfile& profile) { profile.framing = FramingRule::IdleGap{ms}; });
    });
    section.addRow(gap_);

    section.addRow(Form::note(QStringLiteral("notationHelp"),
                                    locText("Notation: \\r \\n \\t, <CR> <LF> <STX> <ETX> <ESC>, \\xHH")));
}

void RecognitionTab::buildPattern(FormSection& section)
{
    patternSection_ = &section;
    pattern_ = new GrowingTextEdit;
    pattern_->setObjectName(QStringLiteral("pattern"));
    TextStyle::makeMonospaced(pattern_);
    connect(pattern_, &QPlainTextEdit::textChanged, this, [this] {
        editParse([this](ParseRule& rule) { rule.pattern = pattern_->toPlainText().toStdString(); });
    });
    TabSupport::addRow(section, locText("Pattern (Regular Expression)"), pattern_);
    section.addRow(Form::note(QStringLiteral("patternHelp"),
        locText("Required: (?<value>…). Optional: (?<unit>…), (?<status>…), (?<sign>…), (?<id>…)")));

    compileError_ = TextStyle::plainLabel(QStringLiteral("compileError"), true);
    TextStyle::setTone(compileError_, TextStyle::Tone::error);
    section.addRow(compileError_);

    stableStatuses_ = new QLineEdit;
    stableStatuses_->setObjectName(QStringLiteral("stableStatuses"));
    connect(stableStatuses_, &QLineEdit::textEdited, this, [this](const QString& typed) {
        editParse([&](ParseRule& rule) { rule.stableStatuses = ListText::statusList(typed.toStdString()); });
    });
    connect(stableStatuses_, &QLineEdit::editingFinished, this, &RecognitionTab::showStoredLists);
    TabSupport::addRow(section, locText("Stable when status is one of (comma-separated)"), stableStatuses_);

    unstableStatuses_ = new QLineEdit;
    unstableStatuses_->setObjectName(QStringLiteral("unstableStatuses"));
    connect(unstableStatuses_, &QLineEdit::textEdited, this, [this](const QString& typed) {
        editParse([&](ParseRule& rule) { rule.unstableStatuses = ListText::statusList(typed.toStdString()); });
    });
    connect(unstableStatuses_, &QLineEdit::editingFinished, this, &RecognitionTab::showStoredLists);
    TabSupport::addRow(section, locText("Unstable when status is one of"), unstableStatuses_);

    ignorePattern_ = monospacedField();
    ignorePattern_->setObjectName(QStringLiteral("ignorePattern"));
    connect(ignorePattern_, &QLineEdit::textEdited, this, [this](const QString& typed) {
        editParse([&](ParseRule& rule) { rule.ignorePattern = ListText::optionalText(typed.toStdString()); });
    });
    TabSupport::addRow(section, locText("Ignore when line matches"), ignorePattern_);

    errorPattern_ = monospacedField();
    errorPattern_->setObjectName(QStringLiteral("errorPattern"));
    connect(errorPattern_, &QLineEdit::textEdited, this, [this](const QString& typed) {
        editParse([&](ParseRule& rule) { rule.errorPattern = ListText::optionalText(typed.toStdString()); });
    });
    TabSupport::addRow(section, locText("Device error when line matches"), errorPattern_);

    decimalSeparator_ = new SegmentedControl({locText("Point"), locText("Comma")});
    decimalSeparator_->setObjectName(QStringLiteral("decimalSeparator"));
    connect(decimalSeparator_, &SegmentedControl::activated, this, [this](int index) {
        editParse([index](ParseRule& rule) { rule.decimalSeparator = index == 0 ? "." : ","; });
    });
    TabSupport::addRow(section, locText("Device decimal separator"), decimalSeparator_);

    ignoreCase_ = new QCheckBox(locText("Ignore case"));
    ignoreCase_->setObjectName(QStringLiteral("ignoreCase"));
    connect(ignoreCase_, &QCheckBox::clicked, this,
            [this](bool on) { editParse([on](ParseRule& rule) { rule.caseInsensitive = on; }); });
    section.addRow(ignoreCase_);
}

void RecognitionTab::buildTest(FormSection& section)
{
    testSection_ = &section;
    testLine_ = monospacedField();
    testLine_->setObjectName(QStringLiteral("testLine"));
    connect(testLine_, &QLineEdit::textEdited, this, &RecognitionTab::scheduleTest);
    section.addRow(locText("Test line, e.g. S S      100.00 g"), testLine_); // wrapping would merge the blanks

    testResult_ = new ResultRow;
    testResult_->setObjectName(QStringLiteral("testResult"));
    section.addRow(testResult_);

    noData_ = TextStyle::plainLabel(QStringLiteral("noData"));
    noData_->setText(locText("No data received from device yet."));
    TextStyle::setTone(noData_, TextStyle::Tone::secondary);
    section.addRow(noData_);

    for (std::size_t index = 0; index < frameResults_.size(); ++index) {
        frameResults_[index] = new ResultRow;
        frameResults_[index]->setObjectName(QStringLiteral("frameResult%1").arg(index));
        section.addRow(frameResults_[index]);
    }
}

void RecognitionTab::buildTemplate(FormSection& section)
{
    templateSection_ = &section;
    templateNotes_ = Form::note(QStringLiteral("templateNotes"), {});
    section.addRow(templateNotes_);
    resetToTemplate_ = new QPushButton(locText("Reset recognition to template"));
    resetToTemplate_->setObjectName(QStringLiteral("resetToTemplate"));
    connect(resetToTemplate_, &QPushButton::clicked, this, [this] {
        if (const DeviceTemplate* chosen = deviceTemplate()) {
            draft_.edit([chosen](DeviceProfile& profile) {
                profile.framing = chosen->framing;
                profile.parse = chosen->parse;
            });
        }
    });
    section.addRow(resetToTemplate_);
}

void RecognitionTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (initialTestLine_.empty()) {
        return;
    }
    if (testLine_->text().isEmpty()) {
        testLine_->setText(QString::fromStdString(initialTestLine_));
        scheduleTest();
    }
    // After the form has been laid out for its new size.
    QTimer::singleShot(0, this, &RecognitionTab::scrollToTest);
}

void RecognitionTab::scrollToTest()
{
    // The decimal separator's row at the top brings the test section into view.
    const QWidget* row = patternSection_->form()->labelForField(decimalSeparator_);
    page_->verticalScrollBar()->setValue(row->mapTo(page_->widget(), QPoint(0, 0)).y());
}

void RecognitionTab::refresh()
{
    refreshFraming();
    refreshPattern();
    refreshTemplate();
}

void RecognitionTab::refreshFraming()
{
    const FramingRule& framing = draft_.draft().framing;
    framingType_->setCurrentIndex(static_cast<int>(framing.value.index()));
    const auto* terminator = std::get_if<FramingRule::Terminator>(&framing.value);
    const auto* markers = std::get_if<FramingRule::StartEnd>(&framing.value);
    const auto* length = std::get_if<FramingRule::FixedLength>(&framing.value);
    const auto* gap = std::get_if<FramingRule::IdleGap>(&framing.value);
    framingSection_->setRowVisible(terminator_, terminator);
    framingSection_->setRowVisible(start_, markers);
    framingSection_->setRowVisible(end_, markers);
    framingSection_->setRowVisible(length_, length);
    framingSection_->setRowVisible(gap_, gap);
    if (terminator) {
        FieldText::showText(terminator_, terminator->terminator.str());
    }
    if (markers) {
        FieldText::showText(start_, markers->start.str());
        FieldText::showText(end_, markers->end.str());
    }
    if (length) {
        length_->setValue(length->length);
    }
    if (gap) {
        gap_->setValue(gap->milliseconds);
    }
}

void RecognitionTab::refreshPattern()
{
    const ParseRule& rule = draft_.draft().parse;
    if (pattern_->toPlainText().toStdString() != rule.pattern.str()) {
        const QSignalBlocker block(pattern_);
        pattern_->setPlainText(QString::fromStdString(rule.pattern.str()));
    }
    TabSupport::showList(stableStatuses_, rule.stableStatuses, ListText::statusList);
    TabSupport::showList(unstableStatuses_, rule.unstableStatuses, ListText::statusList);
    FieldText::showText(ignorePattern_, rule.ignorePattern.value_or(Text()).str());
    FieldText::showText(errorPattern_, rule.errorPattern.value_or(Text()).str());
    decimalSeparator_->setCurrentIndex(separatorChoice(rule.decimalSeparator));
    ignoreCase_->setChecked(rule.caseInsensitive);
}

void RecognitionTab::showStoredLists()
{
    const ParseRule& rule = draft_.draft().parse;
    FieldText::showText(stableStatuses_, ListText::joined(rule.stableStatuses));
    FieldText::showText(unstableStatuses_, ListText::joined(rule.unstableStatuses));
}

void RecognitionTab::refreshTemplate()
{
    const DeviceTemplate* shown = deviceTemplate();
    if (shown) {
        templateSection_->setTitle(literalButtonText(Loc::loc("Template: {name}", {{"name", shown->name.str()}})));
        templateNotes_->setText(QString::fromStdString(shown->notes.str()));
    }
    templateSection_->setRowVisible(templateNotes_, shown);
    templateSection_->setRowVisible(resetToTemplate_, shown);
}

void RecognitionTab::scheduleTest()
{
    if (testTimer_.isActive()) {
        return; // the run due takes the newest state
    }
    testTimer_.start(static_cast<int>(std::max<qint64>(0, testInterval - lastTest_.elapsed())));
}

void RecognitionTab::runTest()
{
    lastTest_.start();
    static const std::deque<MonitorEntry> noMonitor;
    const LiveTest::Outcome outcome = liveTest_.run(draft_.draft().parse, testLine_->text().toStdString(),
                                                    status_ ? status_->monitor() : noMonitor);

    compileError_->setText(QString::fromStdString(outcome.compileError.value_or(std::string())));
    patternSection_->setRowVisible(compileError_, outcome.compileError.has_value());

    if (outcome.testLine) {
        testResult_->setResult(outcome.testLine->frame, outcome.testLine->result);
    }
    testSection_->setRowVisible(testResult_, outcome.testLine.has_value());
    testSection_->setRowVisible(noData_, outcome.frames.empty());
    for (std::size_t index = 0; index < frameResults_.size(); ++index) {
        const bool shown = index < outcome.frames.size();
        if (shown) {
            frameResults_[index]->setResult(outcome.frames[index].frame, outcome.frames[index].result);
        }
        testSection_->setRowVisible(frameResults_[index], shown);
    }
}

void RecognitionTab::editParse(const std::function<void(ParseRule&)>& change)
{
    draft_.edit([&change](DeviceProfile& profile) { change(profile.parse); });
}

const DeviceTemplate* RecognitionTab::deviceTemplate() const
{
    const std::optional<Text>& id = draft_.draft().templateID;
    if (!id) {
        return nullptr;
    }
    const auto& templates = model_.templates();
    const auto found = std::find_if(templates.begin(), templates.end(),
                                    [&id](const DeviceTemplate& candidate) { return candidate.id == *id; });
    return found == templates.end() ? nullptr : &*found;
}

} // namespace tavro
