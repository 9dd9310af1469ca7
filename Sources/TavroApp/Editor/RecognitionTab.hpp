#pragma once

#include "TavroApp/Editor/DraftHolder.hpp"
#include "TavroApp/Editor/LiveTest.hpp"
#include "TavroAppModel/AppModel.hpp"
#include "TavroEngine/DeviceStatus.hpp"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>
#include <string>

namespace tavro {

class FormPage;
class FormSection;
class GrowingTextEdit;
class ResultRow;
class SegmentedControl;
class Stepper;

// The editor's second tab: how the byte stream is cut into frames and a frame is read as
// a reading, with a live test of the rules.
//
// The live test parses a test line and the device's recent frames with the pattern being
// edited. It runs at most every 100 ms, whatever arrives from the device or the keyboard,
// and its parser is compiled once per rule with a short time limit, so that a pattern that
// backtracks without end cannot freeze the window.
class RecognitionTab final : public QWidget {
public:
    // The live test runs no more often than this.
    static constexpr int testInterval = 100;

    RecognitionTab(AppModel& model, DraftHolder& draft, std::shared_ptr<DeviceStatus> status,
                   std::string initialTestLine, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildFraming(FormSection& section);
    void buildPattern(FormSection& section);
    void buildTest(FormSection& section);
    void buildTemplate(FormSection& section);

    // The controls from the working copy.
    void refresh();
    void refreshFraming();
    void refreshPattern();
    // Once editing ends, a status list shows as it was stored: "S,,SD," as "S, SD".
    void showStoredLists();
    void refreshTemplate();

    void scheduleTest();
    void runTest();

    void editParse(const std::function<void(ParseRule&)>& change);
    const DeviceTemplate* deviceTemplate() const;
    void scrollToTest();

    AppModel& model_;
    DraftHolder& draft_;
    std::shared_ptr<DeviceStatus> status_;
    std::string initialTestLine_;
    LiveTest liveTest_;
    QTimer testTimer_;
    QElapsedTimer lastTest_;

    FormPage* page_;
    FormSection* framingSection_ = nullptr;
    SegmentedControl* framingType_ = nullptr;
    QLineEdit* terminator_ = nullptr;
    QLineEdit* start_ = nullptr;
    QLineEdit* end_ = nullptr;
    Stepper* length_ = nullptr;
    Stepper* gap_ = nullptr;

    FormSection* patternSection_ = nullptr;
    GrowingTextEdit* pattern_ = nullptr;
    QLabel* compileError_ = nullptr;
    QLineEdit* stableStatuses_ = nullptr;
    QLineEdit* unstableStatuses_ = nullptr;
    QLineEdit* ignorePattern_ = nullptr;
    QLineEdit* errorPattern_ = nullptr;
    SegmentedControl* decimalSeparator_ = nullptr;
    QCheckBox* ignoreCase_ = nullptr;

    FormSection* testSection_ = nullptr;
    QLineEdit* testLine_ = nullptr;
    ResultRow* testResult_ = nullptr;
    QLabel* noData_ = nullptr;
    std::array<ResultRow*, LiveTest::frameLimit> frameResults_{};

    FormSection* templateSection_ = nullptr;
    QLabel* templateNotes_ = nullptr;
    QPushButton* resetToTemplate_ = nullptr;

    Connection draftChanged_;
    Connection modelChanged_;
    Connection statusChanged_;
};

} // namespace tavro
