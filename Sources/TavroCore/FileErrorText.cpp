/*
 * Joins the translated action, the quoted path and the reason, which is passed on untranslated.
 */
#include "TavroCore/FileErrorText.hpp"

#include "TavroCore/Loc.hpp"

namespace tavro {

std::string fileErrorText(std::string_view action, const std::filesystem::path& path, std::string_view reason)
{
    return Loc::loc(action, {{"path", "“" + path.string() + "”"}}) + ": " + std::string(reason);
}

} // namespace tavro
