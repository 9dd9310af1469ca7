#include "TavroApp/Widgets/LocText.hpp"

#include "TavroCore/Loc.hpp"

namespace tavro {

QString locText(std::string_view key)
{
    return QString::fromStdString(Loc::loc(key));
}

QString locText(std::string_view key, const std::map<std::string, std::string>& values)
{
    return QString::fromStdString(Loc::loc(key, values));
}

QString literalButtonText(std::string_view text)
{
    return literalButtonText(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

QString literalButtonText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace tavro
