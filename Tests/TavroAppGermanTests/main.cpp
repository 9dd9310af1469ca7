#include "AppTestMain.hpp"

#include "TavroPlatform/PreferredLanguages.hpp"
#include "TavroPlatform/UserLocale.hpp"

int main(int argc, char** argv)
{
    // Before the first text is looked up.
    tavro::setPreferredLanguagesOverride({"de"});
    tavro::setUserLocaleOverride("de_DE");
    return tavro::test::runAppTests(argc, argv);
}
