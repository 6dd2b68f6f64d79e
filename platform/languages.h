#pragma once
// The languages the game speaks and the one it speaks now. English is the game's own; every
// other language is a catalogue built in from po/ (platform/words.h). Until the player picks
// one (stored under "language"), the game follows the system: LANGUAGE, LC_ALL, LC_MESSAGES,
// LANG on the desktop, the browser's languages in the page.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The stored choice: a language's code, or "" to follow the system.
inline constexpr const char* kLanguageKey = "language";

struct Language {
    std::string code;  // "en", "de", "pt_BR"
    std::string name;  // in the language itself: "English", "Deutsch", "Русский"
};

// English first, then every built-in catalogue in order of its file name.
const std::vector<Language>& languages();

// The language found under `code`; nullptr when the game has none of that code.
const Language* findLanguage(std::string_view code);

// Speaks `code` from now on ("" follows the system) and says every label of the live scene
// again in it. A code the game does not have gives English, and the log says so.
void useLanguage(std::string_view code);
// useLanguage with the stored choice (every host does this when it opens its store).
void useStoredLanguage();
// The language spoken now.
const Language& currentLanguage();
// What was last asked of useLanguage: a code, or "" for the system's.
const std::string& chosenLanguage();

// The built-in language a locale name asks for ("de_AT.UTF-8" -> "de", "pt" -> "pt_BR",
// "ru-RU" -> "ru"), "en" for English, "C" and "POSIX"; "" when the game has no such language.
std::string languageForLocale(std::string_view locale);
// The language the system asks for: the first of its preferences the game has; "en" else.
std::string systemLanguage();

}  // namespace platform
