#pragma once

#include "TavroApp/Editor/DraftHolder.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <vector>

namespace tavro {

class FormPage;
class FormSection;
class HotKeyField;

// The editor's fourth tab: the device's commands with their shortcuts and intervals, one
// section each, in the order the menu offers them.
class TriggerTab final : public QWidget {
public:
    explicit TriggerTab(DraftHolder& draft, QWidget* parent = nullptr);

private:
    // The controls of one trigger.
    struct Row {
        Uuid id;
        FormSection* section;
        QLineEdit* name;
        QLineEdit* command;
        HotKeyField* hotKey;
        QCheckBox* showInMenu;
        QComboBox* interval;
    };

    void refresh();
    // Builds the sections anew when triggers were added, removed or reordered.
    void rebuild();
    Row makeRow(const Trigger& trigger, std::size_t index);
    void show(Row& row, const Trigger& trigger);
    void editTrigger(const Uuid& id, const std::function<void(Trigger&)>& change);

    DraftHolder& draft_;
    FormPage* page_;
    std::vector<Row> rows_;
    FormSection* addSection_ = nullptr;
    Connection draftChanged_;
};

} // namespace tavro
