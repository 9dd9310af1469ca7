#include "TavroApp/Settings/AboutView.hpp"

#include "TavroApp/Widgets/FormPage.hpp"
#include "TavroApp/Widgets/LocText.hpp"
#include "TavroApp/Widgets/Symbols.hpp"
#include "TavroApp/Widgets/TextStyle.hpp"

#include <QLabel>
#include <QVBoxLayout>

namespace tavro {

namespace {

// Set by the build: the project's version, and a build number when the build names one.
std::optional<std::string> buildSetting(const char* value)
{
    return *value ? std::optional<std::string>(value) : std::nullopt;
}

QLabel* centred(QLabel* label)
{
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

} // namespace

AboutView::AboutView(AppModel& model, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("aboutPane"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    column->addStretch(1);

    auto* symbol = new QLabel;
    symbol->setPixmap(Symbols::pixmap(Symbol::scalemass, QSize(48, 48), devicePixelRatioF(),
                                      symbol->palette().color(QPalette::WindowText)));
    symbol->setAlignment(Qt::AlignHCenter);
    column->addWidget(symbol);

    auto* name = centred(TextStyle::plainLabel(QStringLiteral("aboutName")));
    name->setText(QString::fromStdString(model.appName()));
    TextStyle::makeLarge(name, true);
    column->addWidget(name);

    // Dimmed, at the ordinary size.
    auto* version = centred(TextStyle::plainLabel(QStringLiteral("aboutVersion")));
    version->setText(versionLine(buildSetting(TAVRO_VERSION), buildSetting(TAVRO_BUILD)));
    TextStyle::setTone(version, TextStyle::Tone::secondary);
    column->addWidget(version);

    column->addWidget(centred(Form::note(
        QStringLiteral("aboutTemplates"),
        locText("{count} device templates built in", {{"count", std::to_string(model.templates().size())}}))));
    column->addStretch(1);
}

QString AboutView::versionLine(const std::optional<std::string>& version, const std::optional<std::string>& build)
{
    const std::string missing = "\u2013";
    return locText("Version {version} ({build})",
                   {{"version", version.value_or(missing)}, {"build", build.value_or(missing)}});
}

} // namespace tavro
