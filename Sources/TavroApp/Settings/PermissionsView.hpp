#pragma once

#include "TavroApp/Widgets/FormPage.hpp"
#include "TavroAppModel/AppModel.hpp"
#include "TavroPlatform/MainLoop.hpp"

#include <QLabel>
#include <QWidget>

#include <vector>

namespace tavro {

// Whether the application may type into other programs, how to allow it and writing into
// spreadsheets, and the global hot keys that could not be registered. While shown, it
// reads the typing permission again every second.
class PermissionsView final : public QWidget {
public:
    explicit PermissionsView(AppModel& model, QWidget* parent = nullptr);
    ~PermissionsView() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void readPermission();
    void showConflicts();

    AppModel& model_;
    QLabel* statusSymbol_;
    QLabel* statusText_;
    FormSection* conflicts_;
    std::vector<QLabel*> conflictLines_;
    TaskHandle ticks_;
    Connection modelChanged_;
};

} // namespace tavro
