#include "TavroApp/Settings/AboutView.hpp"

#include "TavroApp/Widgets/FormPage.hpp"
#include "TavroApp/Widgets/Symbols.hpp"
#include "TavroCore/Loc.hpp"

#include <QLabel>
#include <QVBoxLayout>

namespace tavro {

namespace {

// Set by the build: the project's version, and a build number when the build names one.
std::optional<std::string> buildSetting(const char* value)
{
    return *value ? std::optional<std::string>(value) : std::nullopt;
}

QLabel* centred(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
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

    auto* name = centred(QString::fromStdString(model.appName()));
    name->setObjectName(QStringLiteral("aboutName"));
    QFont titleFont = name->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    name->setFont(titleFont);
    column->addWidget(name);

    auto* version = Form::text(versionLine(buildSetting(TAVRO_VERSION), buildSetting(TAVRO_BUILD)), Form::Tone::note);
    version->setObjectName(QStringLiteral("aboutVersion"));
    version->setAlignment(Qt::AlignHCenter);
    version->setFont(font()); // dimmed, at the ordinary size
    column->addWidget(version);

    auto* templates = Form::text(QString::fromStdString(Loc::loc(
                                     "{count} device templates built in",
                                     {{"count", std::to_string(model.templates().size())}})),
                                 Form::Tone::note);
    templates->setObjectName(QStringLiteral("aboutTemplates"));
    templates->setAlignment(Qt::AlignHCenter);
    column->addWidget(templates);
    column->addStretch(1);
}

QString AboutView::versionLine(const std::optional<std::string>& version, const std::optional<std::string>& build)
{
    const std::string missing = "\u2013";
    return QString::fromStdString(
        Loc::loc("Version {version} ({build})", {{"version", version.value_or(missing)}, {"build", build.value_or(missing)}}));
}

} // namespace tavro
