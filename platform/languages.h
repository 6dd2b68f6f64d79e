#pragma once
// The languages the game can be played in, and the one it speaks now. Each is known by its
// code ("en") and by its own name, as a player looking for it would read it ("English").

#include <string>
#include <vector>

namespace platform {

struct Language {
    std::string code;
    std::string name;  // in the language itself
};

// Every language the game has, the game's own (English) first.
const std::vector<Language>& languages();

// The language found under `code`; nullptr when the game has none of that code.
const Language* findLanguage(const std::string& code);

// Speaks `code` from now on; a code the game does not have speaks the first language.
void useLanguage(const std::string& code);
// The language spoken now.
const Language& currentLanguage();

}  // namespace platform
