#pragma once
// The words a player reads, in the player's language. Game code writes every such text in
// English through `tr` (or `Text::say`, which also lets the label follow a change of
// language), with "{}" where a number or a name goes. Log lines, object names and stored
// keys stay English and never pass through here.
//
// A language is one gettext catalogue, po/<code>.po, built into the program: each entry's
// msgid is the English text exactly as the code writes it ("{}" marks included), its msgstr
// the same text in that language. A text with no letters in it (a number, a price, "+200")
// reads the same everywhere and is never looked up.

#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// `english` in the current language, its "{}" marks filled in order from `args`. A text the
// language lacks shows in English, and the log says so once per text.
std::string tr(std::string_view english, std::initializer_list<std::string_view> args = {});
std::string tr(std::string_view english, const std::vector<std::string>& args);

// One language's texts, read from a .po file.
struct Catalogue {
    std::string code;  // the header's "Language:" field: "de", "pt_BR"
    std::string name;  // the header's "X-Language-Name:", the language's own name: "Deutsch"
    std::unordered_map<std::string, std::string> texts;  // English -> translation
};

// Reads .po text. An entry that cannot be read (a line that is not .po, a quote left open,
// a translation with other "{}" marks than its English) is left out, with a log line naming
// `source` and the line; a fuzzy or empty translation counts as missing. Never throws.
Catalogue readCatalogue(std::string_view poText, std::string_view source);

// Marks an English text kept in a constant, to be shown later through tr or say: the text
// as it is, marked so that tools/po-check.py finds it for the catalogues.
constexpr const char* english(const char* text) { return text; }

// The catalogue texts take now: nullptr for English. Set through platform/languages.h.
const Catalogue* activeCatalogue();
void setActiveCatalogue(const Catalogue* catalogue);

// The .po files built into the program (po/*.po, in order of file name).
struct ShippedCatalogue {
    const char* file;  // "po/de.po"
    const char* text;
};
const std::vector<ShippedCatalogue>& shippedCatalogues();

}  // namespace platform
