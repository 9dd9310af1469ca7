#pragma once

#include "TavroCore/Hash.hpp"
#include "TavroCore/Text.hpp"

namespace tavro {

// The application-wide settings; GeneralSettings{} gives the defaults.
struct GeneralSettings {
    // The menu-bar item shows the last delivered value.
    bool showValueInMenuBar = true;
    // The application is started with the desktop session.
    bool launchAtLogin = false;
    // Typing into the focused application is paused; the engine hands it to the typer.
    bool typingPaused = false;
    // Stored and written back only: the display language follows the user's preferred languages.
    Text language = "system";

    friend bool operator==(const GeneralSettings&, const GeneralSettings&) = default;
};

void hashAppend(Hasher& hasher, const GeneralSettings& settings);

} // namespace tavro
