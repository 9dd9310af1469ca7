#include "TavroApp/Settings/PermissionsView.hpp"

#include "TavroApp/Widgets/Symbols.hpp"
#include "TavroCore/Loc.hpp"
#include "TavroOutput/Permissions.hpp"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

namespace tavro {

namespace {

using namespace std::chrono_literals;

QString text(std::string_view key, const std::string& appName)
{
    return QString::fromStdString(Loc::loc(key, {{"app", appName}}));
}

QPushButton* button(std::string_view key, const char* objectName)
{
    auto* result = new QPushButton(QString::fromStdString(Loc::loc(key)));
    result->setObjectName(QLatin1String(objectName));
    return result;
}

} // namespace

PermissionsView::PermissionsView(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), statusSymbol_(new QLabel), statusText_(new QLabel)
{
    setObjectName(QStringLiteral("permissionsPane"));
    auto* page = new FormPage;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    auto* typing = page->addSection(QString::fromStdString(Loc::loc("Typing into Other Applications")));
    typing->setObjectName(QStringLiteral("typingSection"));
    statusText_->setObjectName(QStringLiteral("permissionStatus"));
    statusText_->setTextFormat(Qt::PlainText);
    typing->addRow(Form::row({statusSymbol_, statusText_}));
    typing->addRow(Form::text(text("macOS manages this permission under System Settings > Privacy & Security > "
                                   "Accessibility. Without it, {app} can only log values or write directly to "
                                   "Excel/Numbers.",
                                   model_.appName()),
                              Form::Tone::note));
    auto* request = button("Request Permission", "requestPermissionButton");
    auto* openSettings = button("Open System Settings", "openSystemSettingsButton");
    typing->addRow(Form::row({request, openSettings}));

    auto* spreadsheets = page->addSection(QString::fromStdString(Loc::loc("Excel and Numbers Direct")));
    spreadsheets->setObjectName(QStringLiteral("spreadsheetSection"));
    auto* automationNote = Form::text(text("The first time {app} writes to Excel or Numbers, macOS will ask whether "
                                           "{app} is allowed to control that application. The permission is under "
                                           "Privacy & Security > Automation.",
                                           model_.appName()),
                                      Form::Tone::note);
    automationNote->setObjectName(QStringLiteral("automationNote"));
    spreadsheets->addRow(automationNote);
    auto* openAutomation = button("Open Automation", "openAutomationButton");
    spreadsheets->addRow(Form::row({openAutomation}));

    conflicts_ = page->addSection(QString::fromStdString(Loc::loc("Hot Key Conflicts")));
    conflicts_->setObjectName(QStringLiteral("conflictsSection"));

    connect(request, &QPushButton::clicked, this, [this] {
        Permissions::requestPostEvents(model_.engine().platform().keyboard);
        readPermission();
    });
    connect(openSettings, &QPushButton::clicked, this, [] { Permissions::openAccessibilitySettings(); });
    connect(openAutomation, &QPushButton::clicked, this, [] { Permissions::openAutomationSettings(); });

    modelChanged_ = model_.changed.connect([this](AppModelField field) {
        if (field == AppModelField::hotKeyConflicts) {
            showConflicts();
        }
    });
    readPermission();
    showConflicts();
}

PermissionsView::~PermissionsView()
{
    ticks_.cancel();
}

void PermissionsView::showEvent(QShowEvent* event)
{
    // Each showing starts from the permission as it is now, then follows it every second.
    readPermission();
    ticks_.cancel();
    ticks_ = model_.engine().platform().loop.repeat(1s, [this] { readPermission(); });
    QWidget::showEvent(event);
}

void PermissionsView::hideEvent(QHideEvent* event)
{
    ticks_.cancel();
    QWidget::hideEvent(event);
}

void PermissionsView::readPermission()
{
    const bool canPost = Permissions::canPostEvents(model_.engine().platform().keyboard);
    const Symbol symbol = canPost ? Symbol::checkmarkCircleFill : Symbol::xmarkCircleFill;
    const QColor color = canPost ? Form::successColor() : Form::errorColor();
    statusSymbol_->setPixmap(Symbols::pixmap(symbol, QSize(16, 16), devicePixelRatioF(), color));
    statusText_->setText(QString::fromStdString(Loc::loc(canPost ? "Granted" : "Not Granted")));
}

void PermissionsView::showConflicts()
{
    const auto& conflicts = model_.hotKeyConflicts();
    if (conflicts.size() != conflictLines_.size()) {
        for (QLabel* line : conflictLines_) {
            conflicts_->removeRow(line);
        }
        conflictLines_.clear();
        for (std::size_t index = 0; index < conflicts.size(); ++index) {
            auto* line = Form::text({}, Form::Tone::warning);
            conflictLines_.push_back(line);
            conflicts_->addRow(line);
        }
    }
    for (std::size_t index = 0; index < conflicts.size(); ++index) {
        conflictLines_[index]->setText(QString::fromStdString(conflicts[index]));
    }
}

} // namespace tavro
