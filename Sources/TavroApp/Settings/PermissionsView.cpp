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
    typing->addRow(Form::note(QStringLiteral("typingNote"),
                              locText("Typing needs an X display with the XTEST extension: an X11 session, or "
                                      "XWayland, which reaches only the applications that run under it. There is no "
                                      "permission to grant. Without XTEST, {app} can only log values to CSV files.",
                                      app)));
    // Nothing is granted here and there is no settings page to open: the user can only
    // change the session and look again.
    auto* checkAgain = button("Check Again", "checkAgainButton");
    typing->addRow(Form::row({checkAgain}));

    auto* spreadsheets = page->addSection(locText("Excel and Numbers Direct"));
    spreadsheets->setObjectName(QStringLiteral("spreadsheetSection"));
    spreadsheets->addRow(Form::note(QStringLiteral("spreadsheetNote"),
                                    locText("{app} writes directly to Excel and Numbers through the osascript "
                                            "program. Linux does not have osascript, so with that output switched on "
                                            "each reading reports an error. On Linux, {app} fills a spreadsheet by "
                                            "typing into its selected cell.",
                                            app)));

    conflicts_ = page->addSection(locText("Hot Key Conflicts"));
    conflicts_->setObjectName(QStringLiteral("conflictsSection"));

    connect(checkAgain, &QPushButton::clicked, this, [this] {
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
    statusText_->setText(locText(canPost ? "Available" : "Not Available"));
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
