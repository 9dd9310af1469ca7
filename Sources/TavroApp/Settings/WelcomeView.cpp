#include "TavroApp/Settings/WelcomeView.hpp"

#include "TavroApp/Widgets/LocText.hpp"
#include "TavroApp/Widgets/Symbols.hpp"
#include "TavroApp/Widgets/TextStyle.hpp"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavro {

namespace {

// One of the three steps: its numbered symbol and its text.
QWidget* step(Symbol symbol, std::string_view key, qreal devicePixelRatio)
{
    auto* number = new QLabel;
    number->setPixmap(Symbols::pixmap(symbol, QSize(18, 18), devicePixelRatio,
                                      number->palette().color(QPalette::WindowText)));
    number->setAlignment(Qt::AlignTop);
    auto* label = TextStyle::plainLabel({}, true);
    label->setText(locText(key));
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(number);
    layout->addWidget(label, 1);
    return row;
}

} // namespace

WelcomeView::WelcomeView(AppModel& model, Navigation& navigation, QWidget* parent)
    : QWidget(parent), model_(model), loadError_(TextStyle::plainLabel(QStringLiteral("loadError"), true))
{
    setObjectName(QStringLiteral("welcomePane"));
    auto* page = new FormPage;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    const std::map<std::string, std::string> app{{"app", model_.appName()}};
    auto* intro = page->addSection();
    auto* title = TextStyle::plainLabel(QStringLiteral("welcomeTitle"), true);
    title->setText(locText("Welcome to {app}", app));
    TextStyle::makeLarge(title, true);
    intro->addRow(title);
    auto* purpose = TextStyle::plainLabel(QStringLiteral("welcomePurpose"), true);
    purpose->setText(locText("{app} reads measurements from scales, calipers, and other instruments on the serial "
                             "interface and types them into the currently active program, e.g. the selected cell of "
                             "a spreadsheet.",
                             app));
    intro->addRow(purpose);

    auto* steps = page->addSection(locText("In Three Steps"));
    const qreal ratio = devicePixelRatioF();
    steps->addRow(step(Symbol::circle1, "Connect device (USB cable or USB-serial adapter).", ratio));
    steps->addRow(step(Symbol::circle2, "Add a device and choose a template or auto-detect.", ratio));
    steps->addRow(step(Symbol::circle3, "Typing needs an X11 session (or XWayland); there is no permission to grant.",
                       ratio));

    auto* addDevice = new QPushButton(locText("Add Device…"));
    addDevice->setObjectName(QStringLiteral("welcomeAddDeviceButton"));
    addDevice->setDefault(true); // the prominent button, as in the sheet and the editor
    auto* permissions = new QPushButton(locText("Permissions"));
    permissions->setObjectName(QStringLiteral("welcomePermissionsButton"));
    page->addSection()->addRow(Form::row({addDevice, permissions}));
    connect(addDevice, &QPushButton::clicked, this, [&navigation] { navigation.setShowAddDevice(true); });
    connect(permissions, &QPushButton::clicked, this,
            [&navigation] { navigation.setSelection(Pane::permissions()); });

    loadErrorSection_ = page->addSection();
    loadErrorSection_->setObjectName(QStringLiteral("loadErrorSection"));
    TextStyle::setTone(loadError_, TextStyle::Tone::error);
    loadErrorSection_->addRow(loadError_);

    modelChanged_ = model_.changed.connect([this](AppModelField field) {
        if (field == AppModelField::loadError) {
            showLoadError();
        }
    });
    showLoadError();
}

void WelcomeView::showLoadError()
{
    const auto& error = model_.loadError();
    loadError_->setText(error ? QString::fromStdString(*error) : QString());
    loadErrorSection_->setRowVisible(loadError_, error.has_value());
}

} // namespace tavro
