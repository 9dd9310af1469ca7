#pragma once

// Qt's own texts (the file dialog's labels and buttons, standard buttons, shortcut names
// such as "Strg+Q") in the language of the program's texts, from the translations Qt
// ships (Debian: qt6-translations-l10n).
namespace tavro::QtTranslations {

// Installs Qt's translation for the language the program's texts use; nothing in English
// or without a language. When the translation is not installed, Qt's texts stay English.
// Main thread, with the QApplication made.
void install();

} // namespace tavro::QtTranslations
