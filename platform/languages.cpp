/*
 * Holds the list of languages, works out which one to speak and switches the game to it. The list
 * and the catalogues are built once, by the first call of shelf(), and afterwards only the current
 * and chosen codes change. useLanguage takes a code, or for an empty one walks the system's
 * preferences through languageForLocale until one matches a listed language. It then makes that
 * catalogue active and has the labels of the live scene say their text again.
 */
#include "platform/languages.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/prefs.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/widgets.h"
#include "platform/words.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace platform {

namespace {

// current is the code really spoken, chosen the request: asking for a code the game lacks leaves
// that code in chosen and "en" in current.
struct Shelf {
    std::vector<Language> list;
    std::vector<std::unique_ptr<Catalogue>> catalogues;  // in the order of list, after English
    std::string current = "en";
    std::string chosen;  // as asked: "" follows the system
};

// Read once, at the first question: the built-in files do not change while the game runs.
Shelf& shelf() {
    static Shelf s = [] {
        Shelf out;
        out.list.push_back({"en", "English"});
        for (const ShippedCatalogue& file : shippedCatalogues()) {
            auto c = std::make_unique<Catalogue>(readCatalogue(file.text, file.file));
            // A second "en" would clash with the game's own entry, and an empty code could not be
            // told from the request to follow the system.
            if (c->code.empty() || c->code == "en") {
                Log::write(std::string(file.file) + " names no language of its own in its header; it is left out");
                continue;
            }
            if (c->name.empty()) c->name = c->code;
            out.list.push_back({c->code, c->name});
            out.catalogues.push_back(std::move(c));
        }
        return out;
    }();
    return s;
}

// Gives nullptr for "en" as well, since English has no catalogue; useLanguage tells the two cases
// apart.
const Catalogue* catalogueOf(std::string_view code) {
    for (const auto& c : shelf().catalogues)
        if (c->code == code) return c.get();
    return nullptr;
}

void sayAgainUnder(GameObject& o) {
    if (auto* t = o.get<Text>()) t->sayAgain();
    for (int i = 0; i < o.childCount(); ++i)
        if (GameObject* c = o.child(i)) sayAgainUnder(*c);
}

// What the system lists, most wanted first.
std::vector<std::string> systemPreferences() {
    std::vector<std::string> out;
#ifdef __EMSCRIPTEN__
    // The browser's languages (navigator.languages); under node, which has no navigator, the
    // same variables as on the desktop, in the same order. Joined by commas: "de-DE,de,en-US".
    char joined[512] = {0};
    EM_ASM(
        {
            let list = [];
            if (typeof navigator !== "undefined") {
                list = navigator.languages || [navigator.language];
            } else if (typeof process !== "undefined" && process.env) {
                const env = process.env;
                const locale = env.LC_ALL || env.LC_MESSAGES || env.LANG || "";
                if (env.LANGUAGE && locale !== "C" && locale !== "POSIX") list = env.LANGUAGE.split(":");
                if (locale) list.push(locale);
            }
            stringToUTF8(list.filter(Boolean).join(","), $0, $1);
        },
        joined, sizeof joined);
    const std::string all(joined);
    for (size_t from = 0; from <= all.size();) {
        // Past the last comma find gives npos, which min turns into the length; from then lands
        // beyond it and the loop stops. Empty entries are skipped.
        const size_t end = std::min(all.find(',', from), all.size());
        if (end > from) out.push_back(all.substr(from, end - from));
        from = end + 1;
    }
#else
    // gettext's order: LANGUAGE (a list, unless the locale is C or POSIX), then the first of
    // LC_ALL, LC_MESSAGES, LANG.
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(name); v && *v) {
            locale = v;
            break;
        }
    // LANGUAGE=de:fr with LANG=en_US.UTF-8 gives de, fr, en_US.UTF-8, so the plain locale comes
    // last.
    if (const char* list = std::getenv("LANGUAGE"); list && *list && locale != "C" && locale != "POSIX") {
        const std::string all(list);
        for (size_t from = 0; from <= all.size();) {
            const size_t end = std::min(all.find(':', from), all.size());
            if (end > from) out.push_back(all.substr(from, end - from));
            from = end + 1;
        }
    }
    if (!locale.empty()) out.push_back(locale);
#endif
    return out;
}

}  // namespace

const std::vector<Language>& languages() { return shelf().list; }

std::string languageForLocale(std::string_view locale) {
    // "de_AT.UTF-8@euro": the language and the country, without encoding and variant.
    locale = locale.substr(0, std::min(locale.find('.'), locale.find('@')));
    if (locale == "C" || locale == "POSIX") return "en";
    std::string lang(locale.substr(0, std::min(locale.find('_'), locale.find('-'))));
    std::transform(lang.begin(), lang.end(), lang.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lang == "en") return "en";
    std::string exact = lang;
    // Brings the country to the spelling used in the codes: "pt-br" becomes lang "pt" and exact
    // "pt_BR".
    if (locale.size() > lang.size()) {
        std::string country(locale.substr(lang.size() + 1));
        std::transform(country.begin(), country.end(), country.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        exact += "_" + country;
    }
    const auto& list = languages();
    // The exact country goes first, so that a catalogue made for it wins over the general one.
    if (findLanguage(exact)) return exact;
    if (findLanguage(lang)) return lang;
    // A language shipped for one country only (Brazilian Portuguese) serves its other countries.
    for (const Language& l : list)
        if (l.code.size() > lang.size() && l.code.compare(0, lang.size(), lang) == 0 && l.code[lang.size()] == '_')
            return l.code;
    // Empty rather than "en", so that systemLanguage moves on to the next preference.
    return "";
}

std::string systemLanguage() {
    for (const std::string& wanted : systemPreferences())
        if (std::string code = languageForLocale(wanted); !code.empty()) return code;
    return "en";
}

// The pointer stays good while the game runs, as the list does not change once built.
const Language* findLanguage(std::string_view code) {
    const auto& all = languages();
    const auto it = std::find_if(all.begin(), all.end(), [&](const Language& l) { return l.code == code; });
    return it == all.end() ? nullptr : &*it;
}

void useLanguage(std::string_view code) {
    Shelf& s = shelf();
    s.chosen = std::string(code);
    std::string chosen = code.empty() ? systemLanguage() : std::string(code);
    const Catalogue* catalogue = catalogueOf(chosen);
    if (!catalogue && chosen != "en") {
        Log::write("The game has no language \"" + chosen + "\"; it speaks English");
        chosen = "en";
    }
    s.current = chosen;
    // Comes before the walk over the scene, so the labels are said again with the new catalogue
    // already active.
    setActiveCatalogue(catalogue);
    if (Engine::exists())
        if (Scene* scene = Engine::current().scene()) sayAgainUnder(scene->root());
}

// PlayerPrefs must already be on the right store; the host calls this after PlayerPrefs::use.
void useStoredLanguage() { useLanguage(PlayerPrefs::GetString(kLanguageKey, "")); }

// The dereference needs current to be in the list: useLanguage stores only "en" or a code that has
// a catalogue, and both are listed.
const Language& currentLanguage() { return *findLanguage(shelf().current); }

const std::string& chosenLanguage() { return shelf().chosen; }

}  // namespace platform
