#include "TavroApp/Editor/TriggerTab.hpp"

#include "TavroApp/Editor/HotKeyField.hpp"
#include "TavroApp/Editor/TabSupport.hpp"
#include "TavroApp/Widgets/FieldText.hpp"
#include "TavroApp/Widgets/FormPage.hpp"
#include "TavroApp/Widgets/LocText.hpp"
#include "TavroApp/Widgets/TextStyle.hpp"
#include "TavroCore/Loc.hpp"

#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace tavro {

namespace {

// The choices of "Automatic", in the picker's order.
constexpr std::optional<std::int64_t> intervals[] = {std::nullopt, 200, 500, 1000, 2000, 5000, 10000, 60000};

QString intervalText(const std::optional<std::int64_t>& interval)
{
    if (!interval) {
        return locText("never");
    }
    if (*interval < 1000) {
        return locText("every {n} ms", {{"n", std::to_string(*interval)}});
    }
    return locText("every {n} s", {{"n", std::to_string(*interval / 1000)}});
}

// The choice showing a stored interval: "never" also for 0, none for a value that is no
// choice (such as 300 from a template), which stays stored.
int intervalChoice(const std::optional<std::int64_t>& interval)
{
    if (!interval || *interval == 0) {
        return 0;
    }
    return TabSupport::choiceIndex(intervals, interval);
}

// Sections go only at the end of a form, and a button may be the one whose click is
// running: hidden now, deleted when the event loop is back.
void retire(FormSection* section)
{
    section->hide();
    section->setObjectName(QString());
    section->deleteLater();
}

} // namespace

TriggerTab::TriggerTab(DraftHolder& draft, QWidget* parent) : QWidget(parent), draft_(draft), page_(new FormPage)
{
    setObjectName(QStringLiteral("triggerTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page_);
    auto* intro = Form::note(
        QStringLiteral("commandsIntro"),
        locText("Commands are sent to the device, e.g. to request a value. Trigger via menu, global keyboard shortcut, "
             "or fixed intervals."));
    page_->addSection()->addRow(intro);
    draftChanged_ = draft_.changed.connect([this] { refresh(); });
    rebuild();
}

void TriggerTab::refresh()
{
    const std::vector<Trigger>& triggers = draft_.draft().triggers;
    if (!std::ranges::equal(rows_, triggers, {}, &Row::id, &Trigger::id)) {
        rebuild();
        return;
    }
    for (std::size_t index = 0; index < rows_.size(); ++index) {
        show(rows_[index], triggers[index]);
    }
}

void TriggerTab::rebuild()
{
    for (const Row& row : rows_) {
        retire(row.section);
    }
    rows_.clear();
    if (addSection_) {
        retire(addSection_);
    }
    const std::vector<Trigger>& triggers = draft_.draft().triggers;
    for (std::size_t index = 0; index < triggers.size(); ++index) {
        rows_.push_back(makeRow(triggers[index], index));
        show(rows_.back(), triggers[index]);
    }
    addSection_ = page_->addSection();
    auto* add = new QPushButton(locText("Add Command"));
    add->setObjectName(QStringLiteral("addCommand"));
    connect(add, &QPushButton::clicked, this, [this] {
        draft_.edit([](DeviceProfile& profile) {
            profile.triggers.push_back(Trigger{.name = Loc::loc("Request Value"), .showInMenu = true});
        });
        // The new command is the last, maybe below the view: shown, with its name to type over.
        const Row& added = rows_.back();
        added.name->setFocus();
        added.name->selectAll();
        page_->reveal(added.section);
    });
    addSection_->addRow(add);
}

TriggerTab::Row TriggerTab::makeRow(const Trigger& trigger, std::size_t index)
{
    const Uuid id = trigger.id;
    Row row{.id = id, .section = page_->addSection()};
    row.section->setObjectName(QStringLiteral("trigger%1").arg(index));

    row.name = new QLineEdit;
    row.name->setObjectName(QStringLiteral("commandName"));
    connect(row.name, &QLineEdit::textEdited, this, [this, id](const QString& typed) {
        editTrigger(id, [&typed](Trigger& edited) { edited.name = typed.toStdString(); });
    });
    // It names the command: its menu item's title.
    row.section->addRow(locText("Command name"), row.name);

    row.command = new QLineEdit;
    row.command->setObjectName(QStringLiteral("command"));
    TextStyle::makeMonospaced(row.command);
    connect(row.command, &QLineEdit::textEdited, this, [this, id](const QString& typed) {
        editTrigger(id, [&typed](Trigger& edited) { edited.command = typed.toStdString(); });
    });
    row.section->addRow(locText("Command"), row.command);

    row.hotKey = new HotKeyField([this, id](std::optional<HotKeySpec> recorded) {
        editTrigger(id, [&recorded](Trigger& edited) { edited.hotKey = recorded; });
    });
    row.hotKey->setObjectName(QStringLiteral("hotKey"));
    row.section->addRow(locText("Keyboard Shortcut"), row.hotKey);

    row.showInMenu = new QCheckBox(locText("Show in Menu"));
    row.showInMenu->setObjectName(QStringLiteral("showInMenu"));
    connect(row.showInMenu, &QCheckBox::clicked, this,
            [this, id](bool on) { editTrigger(id, [on](Trigger& edited) { edited.showInMenu = on; }); });
    row.section->addRow(row.showInMenu);

    row.interval = new QComboBox;
    row.interval->setObjectName(QStringLiteral("interval"));
    for (const auto& interval : intervals) {
        row.interval->addItem(intervalText(interval));
    }
    connect(row.interval, &QComboBox::activated, this, [this, id](int choice) {
        editTrigger(id, [choice](Trigger& edited) { edited.intervalMs = intervals[choice]; });
    });
    row.section->addRow(locText("Automatic"), row.interval);

    auto* remove = new QPushButton(locText("Remove Command"));
    remove->setObjectName(QStringLiteral("removeCommand"));
    TextStyle::setTone(remove, TextStyle::Tone::error);
    connect(remove, &QPushButton::clicked, this, [this, id] {
        draft_.edit([&id](DeviceProfile& profile) {
            std::erase_if(profile.triggers, [&id](const Trigger& trigger) { return trigger.id == id; });
        });
    });
    row.section->addRow(remove);
    return row;
}

void TriggerTab::show(Row& row, const Trigger& trigger)
{
    FieldText::showText(row.name, trigger.name.str());
    FieldText::showText(row.command, trigger.command.str());
    row.hotKey->setHotKey(trigger.hotKey);
    row.showInMenu->setChecked(trigger.showInMenu);
    row.interval->setCurrentIndex(intervalChoice(trigger.intervalMs));
}

void TriggerTab::editTrigger(const Uuid& id, const std::function<void(Trigger&)>& change)
{
    draft_.edit([&](DeviceProfile& profile) {
        const auto found = std::find_if(profile.triggers.begin(), profile.triggers.end(),
                                        [&id](const Trigger& trigger) { return trigger.id == id; });
        if (found != profile.triggers.end()) {
            change(*found);
        }
    });
}

} // namespace tavro
