#include "TavroApp/Settings/PermissionsView.hpp"

#include "TavroApp/Widgets/LocText.hpp"
#include "TavroApp/Widgets/Symbols.hpp"
#include "TavroApp/Widgets/TextStyle.hpp"
#include "TavroOutput/Permissions.hpp"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

namespace tavro {

namespace {

using namespace std::chrono_literals;

QPushButton* button(std::string_view key, const char* objectName)
{
    auto* result = new QPushButton(locText(key));
    result->setObjectName(QLatin1String(objectName));
    return result;
}

} // namespace

PermissionsView::PermissionsView(AppModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      statusSymbol_(new QLabel),
      statusText_(TextStyle::plainLabel(QStringLiteral("permissionStatus")))
{
    setObjectName(QStringLiteral("permissionsPane"));
    auto* page = new FormPage;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    const std::map<std::string, std::string> app{{"app", model_.appName()}};
    auto* typing = page->addSection(locText("Typing into Other Applications"));
    typing->setObjectName(QStringLiteral("typingSection"));
    typing->addRow(Form::row({statusSymbol_, statusText_}));
    typing->addRow(Form::note(QStringLiteral("accessibilityNote"),
                              locText("macOS manages this permission under System Settings > Privacy & Security > "
                                      "Accessibility. Without it, {app} can only log values or write directly to "
                                      "Excel/Numbers.",
                                      app)));
    // This desktop has no settings page for either permission, so there is no button to
    // open one.
    auto* request = button("Request Permission", "requestPermissionButton");
    typing->addRow(Form::row({request}));

    auto* spreadsheets = page->addSection(locText("Excel and Numbers Direct"));
    spreadsheets->setObjectName(QStringLiteral("spreadsheetSection"));
    spreadsheets->addRow(Form::note(QStringLiteral("automationNote"),
                                    locText("The first time {app} writes to Excel or Numbers, macOS will ask whether "
                                            "{app} is allowed to control that application. The permission is under "
                                            "Privacy & Security > Automation.",
                                            app)));

    conflicts_ = page->addSection(locText("Hot Key Conflicts"));
    conflicts_->setObjectName(QStringLiteral("conflictsSection"));

    connect(request, &QPushButton::clicked, this, [this] {
        Permissions::requestPostEvents(model_.engine().platform().keyboard);
        readPermission();
    });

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
    const QColor color = TextStyle::color(canPost ? TextStyle::Tone::success : TextStyle::Tone::error);
    statusSymbol_->setPixmap(Symbols::pixmap(symbol, QSize(16, 16), devicePixelRatioF(), color));
    statusText_->setText(locText(canPost ? "Granted" : "Not Granted"));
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
            auto* line = TextStyle::plainLabel(QStringLiteral("conflict"), true);
            TextStyle::setTone(line, TextStyle::Tone::warning);
            conflictLines_.push_back(line);
            conflicts_->addRow(line);
        }
    }
    for (std::size_t index = 0; index < conflicts.size(); ++index) {
        conflictLines_[index]->setText(QString::fromStdString(conflicts[index]));
    }
}

} // namespace tavro
