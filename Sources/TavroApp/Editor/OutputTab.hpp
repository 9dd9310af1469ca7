#pragma once

#include "TavroApp/Editor/DraftHolder.hpp"
#include "TavroEngine/DeviceStatus.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <memory>

namespace tavro {

class DecimalField;
class ElidingLabel;
class FormSection;
class Stepper;

// The editor's third tab: the filter and the outputs of the device's readings. An output's
// controls are there only while the output is switched on; switching it on again starts
// from the defaults, not from the settings it had.
class OutputTab final : public QWidget {
public:
    OutputTab(DraftHolder& draft, std::shared_ptr<DeviceStatus> status, QWidget* parent = nullptr);

private:
    void buildFilter(FormSection& section);
    void buildTyping(FormSection& section);
    void buildSpreadsheet(FormSection& section);
    void buildCSV(FormSection& section);

    void refresh();
    void refreshFilter();
    void refreshTyping();
    void refreshSpreadsheet();
    void refreshCSV();
    void refreshPreview();
    // Once editing ends the list shows as it was stored: " a ,, b, " as "a, b".
    void showStoredApplications();

    // Switches an output on with its defaults, or off with all its settings.
    template <class Output>
    void switchOutput(std::optional<Output> OutputRule::*output, bool on);
    // Edits the record of an output that is switched on; nothing while it is off.
    template <class Output, class Change>
    void editOutput(std::optional<Output> OutputRule::*output, const Change& change);
    void editFilter(const std::function<void(FilterRule&)>& change);

    void quickAdd(const char* windowClass);
    void chooseFolder();

    DraftHolder& draft_;
    std::shared_ptr<DeviceStatus> status_;

    QCheckBox* onlyStable_ = nullptr;
    QCheckBox* onlyOnChange_ = nullptr;
    QCheckBox* skipZero_ = nullptr;
    Stepper* minInterval_ = nullptr;
    DecimalField* minValue_ = nullptr;
    DecimalField* maxValue_ = nullptr;

    FormSection* typingSection_ = nullptr;
    QCheckBox* typingOn_ = nullptr;
    QList<QWidget*> typingRows_;
    QLineEdit* template_ = nullptr;
    QLabel* preview_ = nullptr;
    QComboBox* typingSeparator_ = nullptr;
    QComboBox* fractionDigits_ = nullptr;
    QComboBox* method_ = nullptr;
    QLineEdit* applications_ = nullptr;

    FormSection* spreadsheetSection_ = nullptr;
    QCheckBox* spreadsheetOn_ = nullptr;
    QComboBox* spreadsheetApp_ = nullptr;
    QComboBox* spreadsheetMove_ = nullptr;

    FormSection* csvSection_ = nullptr;
    QCheckBox* csvOn_ = nullptr;
    QCheckBox* filePerDay_ = nullptr;
    QWidget* folderRow_ = nullptr;
    ElidingLabel* folder_ = nullptr;

    Connection draftChanged_;
    Connection statusChanged_;
};

} // namespace tavro
