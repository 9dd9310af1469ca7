#include "TavroApp/QtTranslations.hpp"

#include "TavroCore/Loc.hpp"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tavro::QtTranslations {

void install()
{
    const auto& language = Loc::language();
    if (!language || *language == "en") {
        return; // Qt speaks English of its own
    }
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_") + QString::fromStdString(*language),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
}

} // namespace tavro::QtTranslations
