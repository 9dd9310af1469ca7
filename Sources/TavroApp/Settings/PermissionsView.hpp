#pragma once

#include "TavroApp/Widgets/FormPage.hpp"
#include "TavroAppModel/AppModel.hpp"
#include "TavroPlatform/MainLoop.hpp"

#include <QLabel>
#include <QWidget>

#include <vector>

namespace tavro {

// Whether the application can type into other programs and what that needs, what becomes
// of writing into spreadsheets here, and the global hot keys that could not be registered.
// While shown, it checks again every second whether typing is possible.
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
