#include "TavroApp/Settings/WelcomeView.hpp"

#include "TavroApp/Widgets/Symbols.hpp"
#include "TavroCore/Loc.hpp"

#include <QPushButton>
#include <QVBoxLayout>

namespace tavro {

namespace {

QString text(std::string_view key)
{
    return QString::fromStdString(Loc::loc(key));
}

// One of the three steps: its numbered symbol and its text.
QWidget* step(Symbol symbol, std::string_view key, qreal devicePixelRatio)
{
    auto* number = new QLabel;
    number->setPixmap(Symbols::pixmap(symbol, QSize(18, 18), devicePixelRatio,
                                      number->palette().color(QPalette::WindowText)));
    number->setAlignment(Qt::AlignTop);
    auto* label = new QLabel(text(key));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(number);
    layout->addWidget(label, 1);
    return row;
}

} // namespace

WelcomeView::WelcomeView(AppModel& model, Navigation& navigation, QWidget* parent)
    : QWidget(parent), model_(model), loadError_(Form::text({}, Form::Tone::error))
{
    setObjectName(QStringLiteral("welcomePane"));
    auto* page = new FormPage;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    const std::map<std::string, std::string> app{{"app", model_.appName()}};
    auto* intro = page->addSection();
    auto* title = new QLabel(QString::fromStdString(Loc::loc("Welcome to {app}", app)));
    title->setObjectName(QStringLiteral("welcomeTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    title->setFont(titleFont);
    intro->addRow(title);
    auto* purpose = new QLabel(
        QString::fromStdString(Loc::loc("{app} reads measurements from scales, calipers, and other instruments on the "
                                        "serial interface and types them into the currently active program, e.g. the "
                                        "selected cell in Excel.",
                                        app)));
    purpose->setTextFormat(Qt::PlainText);
    purpose->setWordWrap(true);
    intro->addRow(purpose);

    auto* steps = page->addSection(text("In Three Steps"));
    const qreal ratio = devicePixelRatioF();
    steps->addRow(step(Symbol::circle1, "Connect device (USB cable or USB-serial adapter).", ratio));
    steps->addRow(step(Symbol::circle2, "Add a device and choose a template or auto-detect.", ratio));
    steps->addRow(step(Symbol::circle3, "Grant Accessibility permission so typing is allowed.", ratio));

    auto* addDevice = new QPushButton(text("Add Device…"));
    addDevice->setObjectName(QStringLiteral("welcomeAddDeviceButton"));
    // The prominent button: in the accent colour.
    QPalette accent = addDevice->palette();
    accent.setColor(QPalette::Button, accent.color(QPalette::Highlight).darker(125));
    accent.setColor(QPalette::ButtonText, accent.color(QPalette::HighlightedText));
    addDevice->setPalette(accent);
    auto* permissions = new QPushButton(text("Permissions"));
    permissions->setObjectName(QStringLiteral("welcomePermissionsButton"));
    page->addSection()->addRow(Form::row({addDevice, permissions}));
    connect(addDevice, &QPushButton::clicked, this, [&navigation] { navigation.setShowAddDevice(true); });
    connect(permissions, &QPushButton::clicked, this,
            [&navigation] { navigation.setSelection(Pane::permissions()); });

    loadErrorSection_ = page->addSection();
    loadErrorSection_->setObjectName(QStringLiteral("loadErrorSection"));
    loadError_->setObjectName(QStringLiteral("loadError"));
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
