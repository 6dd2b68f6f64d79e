// The game in every language: the catalogues and how they are read, the choice of language
// (the system's, the player's), labels that follow a change of language, and every screen in
// every language with no English left over and no text wider than its box.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/harness.h"
#include "platform/languages.h"
#include "platform/prefs.h"
#include "platform/runtime.h"
#include "platform/widgets.h"
#include "platform/words.h"
#include "scenes/BoardScene.h"
#include "scenes/ButtonWords.h"
#include "scenes/Catalogues.h"
#include "scenes/Ui.h"
#include "support/runner_fixture.h"

namespace {

using platform::Log;

// Log lines holding `part`.
int logLinesWith(const std::string& part) {
    // Counts lines, not occurrences: the comparison adds 1 for a line that holds `part`, however
    // often it stands there.
    int n = 0;
    for (const std::string& line : Log::lines()) n += line.find(part) != std::string::npos;
    return n;
}

// Sets an environment variable for the life of the object and puts back what was there.
class EnvVar {
public:
    // A null `value` removes the variable for the object's life. Only the pointer to the name is
    // kept, so the name must outlive the object; the tests pass literals. The old value is copied,
    // because the pointer getenv returns need not stay valid once the environment changes.
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* was = std::getenv(name)) old_ = was;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // An empty `old_` means the variable was not set before, so it is removed again. Setting it to
    // "" would leave a variable that exists, which is a different state.
    ~EnvVar() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

constexpr const char* kGoodPo = R"(msgid ""
msgstr ""
"Language: xx\n"
"X-Language-Name: Testish\n"

msgid "UNDO"
msgstr "ZURÜCK"

msgid "Need {} more coins"
msgstr "Noch {} "
"Münzen"

msgid "RETRY"
msgstr "NOCHMAL"
)";

TEST(Catalogue, ReadsEntriesJoinedLinesAndTheHeaderAndFillsMarksInTheTranslation) {
    platform::Harness h;
    const platform::Catalogue c = platform::readCatalogue(kGoodPo, "po/xx.po");
    EXPECT_EQ(c.code, "xx");
    EXPECT_EQ(c.name, "Testish");
    // UNDO, the coins text and RETRY make three. The entry with the empty msgid is the header: it
    // gives the code and the name and is not counted as a text.
    EXPECT_EQ(c.texts.size(), 3u);
    EXPECT_TRUE(Log::lines().empty());
    // The catalogue is handed over by address and is a local of this test, so the call with
    // nullptr further down takes it out of use before it goes out of scope.
    platform::setActiveCatalogue(&c);
    // The two pieces "Noch {} " and "Münzen" are joined with nothing between them, so the space
    // before the mark's successor has to stand inside the first piece.
    EXPECT_EQ(platform::tr("Need {} more coins", {"175"}), "Noch 175 Münzen");
    EXPECT_EQ(platform::tr("UNDO"), "ZURÜCK");
    // Texts without letters read the same in every language and are never looked up.
    EXPECT_EQ(platform::tr("+{}", {"200"}), "+200");
    // "+{}" is not in the catalogue, so a lookup would have logged a missing text; the empty log
    // shows that there was none.
    EXPECT_TRUE(Log::lines().empty());
    platform::setActiveCatalogue(nullptr);
    // With no catalogue active the English text itself is the result, and its marks are still
    // filled.
    EXPECT_EQ(platform::tr("Need {} more coins", {"175"}), "Need 175 more coins");
}

// A catalogue with one damaged entry: that entry is left out with a log line naming the file
// and the line, its text shows in English with a log line, and the rest of the file still
// counts. Nothing throws.
TEST(Catalogue, ADamagedEntryIsLeftOutWithALogLineAndItsTextShowsInEnglish) {
    // One way to spoil the UNDO entry. `entry` takes the place of both its lines, and the blank
    // line after them stays, so the entries that follow are unharmed.
    struct Case {
        const char* name;
        const char* entry;     // stands for the UNDO entry of kGoodPo, on lines 6 and on
        const char* complaint;  // in the log line for the file; "" when the entry is merely untranslated
    };
    for (const Case& c : {
             Case{"a quote left open", "msgid \"UNDO\"\nmsgstr \"ZURÜCK\n", "po/xx.po:7: a text must stand in double quotes"},
             Case{"a line that is not .po", "msgid \"UNDO\"\nZURÜCK\n", "po/xx.po:7: \"ZURÜCK\" is not a line of a .po file"},
             Case{"no msgstr", "msgid \"UNDO\"\n", "po/xx.po:6: a msgid has no msgstr"},
             Case{"an unknown escape", "msgid \"UNDO\"\nmsgstr \"ZUR\\qÜCK\"\n", "po/xx.po:7: unknown escape \\q"},
             Case{"a msgstr before its msgid", "msgstr \"ZURÜCK\"\nmsgid \"UNDO\"\n", "po/xx.po:6: a msgstr with no msgid"},
             Case{"other {} marks", "msgid \"UNDO\"\nmsgstr \"ZURÜCK {}\"\n", "po/xx.po:6: the translation of \"UNDO\" has 1 {} marks"},
             Case{"a fuzzy translation", "#, fuzzy\nmsgid \"UNDO\"\nmsgstr \"ZURÜCK\"\n", ""},
             Case{"an empty translation", "msgid \"UNDO\"\nmsgstr \"\"\n", ""},
         }) {
        SCOPED_TRACE(c.name);
        // The checks below count log lines and expect exactly one of a kind, so they need a log
        // that holds nothing from the case before. Each case therefore plays on a harness of its
        // own.
        platform::Harness h;
        std::string po = kGoodPo;
        // This must match the entry in kGoodPo to the letter, line breaks included. If it did not,
        // find would give npos and replace would throw std::out_of_range.
        const std::string undo = "msgid \"UNDO\"\nmsgstr \"ZURÜCK\"\n";
        po.replace(po.find(undo), undo.size(), c.entry);
        const platform::Catalogue cat = platform::readCatalogue(po, "po/xx.po");
        // An empty complaint marks the cases that are untranslated but not damaged; those must
        // leave the log empty while the catalogue is read.
        if (*c.complaint) {
            // The complaint and the words "that entry is left out" must each be found in exactly
            // one line, so a single fault may not set off a row of further complaints.
            EXPECT_EQ(logLinesWith(c.complaint), 1) << (Log::lines().empty() ? "no log" : Log::lines().front());
            EXPECT_EQ(logLinesWith("that entry is left out"), 1);
        } else {
            EXPECT_TRUE(Log::lines().empty()) << Log::lines().front();
        }
        // Left out means absent from the map, not present with an empty text, whichever kind of
        // case this is.
        EXPECT_EQ(cat.texts.count("UNDO"), 0u);
        platform::setActiveCatalogue(&cat);
        EXPECT_EQ(platform::tr("UNDO"), "UNDO");
        // The text is asked for a second time so that the next check can tell a line logged once
        // per text from one logged at each lookup.
        EXPECT_EQ(platform::tr("UNDO"), "UNDO");
        EXPECT_EQ(logLinesWith("Language xx has no text for \"UNDO\"; it shows in English"), 1) << "said once";
        EXPECT_EQ(platform::tr("RETRY"), "NOCHMAL") << "the entries after it still count";
        // `cat` ends with this pass of the loop, so it is taken out of use first.
        platform::setActiveCatalogue(nullptr);
    }
}

TEST(Languages, TheSevenShippedLanguagesReadCleanlyUnderTheirOwnNames) {
    platform::Harness h;
    // Both sides are maps by code, so the comparison covers the codes and the names but not the
    // order in which the game lists them. That English comes first is checked on its own below.
    const std::map<std::string, std::string> promised{{"en", "English"},  {"de", "Deutsch"},  {"fr", "Français"},
                                                      {"es", "Español"},  {"pt_BR", "Português (BR)"},
                                                      {"it", "Italiano"}, {"ru", "Русский"}};
    std::map<std::string, std::string> shipped;
    for (const platform::Language& l : platform::languages()) shipped[l.code] = l.name;
    EXPECT_EQ(shipped, promised);
    EXPECT_EQ(platform::languages().front().code, "en");
    for (const platform::ShippedCatalogue& file : platform::shippedCatalogues()) {
        // The log is emptied before each file so that a complaint is charged to the file that
        // caused it.
        Log::clear();
        const platform::Catalogue c = platform::readCatalogue(file.text, file.file);
        // The streamed part of an assertion is evaluated only when the assertion fails, that is
        // when the log has a line, so front() is never called on an empty log here.
        EXPECT_TRUE(Log::lines().empty()) << file.file << ": " << Log::lines().front();
        EXPECT_FALSE(c.texts.empty()) << file.file;
    }
}

// The encoding after a dot, the modifier after @, the case of the letters and the choice of _ or -
// make no difference. A region the game lacks falls back to the language, so pt_PT gets pt_BR. C
// and POSIX mean English, while a language the game does not have gives "", which is distinct from
// English and lets a list of preferences move on to its next entry.
TEST(Languages, ALocaleNameFindsTheLanguageTheGameHasForIt) {
    platform::Harness h;
    for (const auto& [locale, code] : std::vector<std::pair<std::string, std::string>>{
             {"de_DE.UTF-8", "de"},  {"de_AT", "de"},  {"fr-CA", "fr"},    {"es_MX.utf8", "es"},
             {"pt_BR.UTF-8", "pt_BR"}, {"pt_PT", "pt_BR"}, {"pt", "pt_BR"}, {"it_IT@euro", "it"},
             {"ru-RU", "ru"},        {"RU", "ru"},     {"en_GB.UTF-8", "en"}, {"C", "en"},
             {"POSIX", "en"},        {"C.UTF-8", "en"}, {"ja_JP.UTF-8", ""}, {"", ""}}) {
        EXPECT_EQ(platform::languageForLocale(locale), code) << locale;
    }
}

TEST(Languages, TheSystemsOrderOfPreferenceIsFollowedUntilThePlayerPicks) {
    struct Case {
        const char *language, *lcAll, *lang;
        const char* expected;
    };
    // LANGUAGE is a list tried from left to right: in "ja:it:de" the game has no Japanese, so
    // Italian is taken although LANG says German. LC_ALL goes before LANG, and an LC_ALL of C
    // gives English even with LANGUAGE set to de. When nothing matches, or nothing is set, the
    // result is English.
    for (const Case& c : {Case{"ja:it:de", nullptr, "de_DE.UTF-8", "it"}, Case{nullptr, nullptr, "ru_RU.UTF-8", "ru"},
                          Case{nullptr, "fr_FR.UTF-8", "ru_RU.UTF-8", "fr"}, Case{"de", "C", nullptr, "en"},
                          Case{"ja", nullptr, "ja_JP.UTF-8", "en"}, Case{nullptr, nullptr, nullptr, "en"}}) {
        SCOPED_TRACE(std::string(c.language ? c.language : "-") + " " + (c.lcAll ? c.lcAll : "-") + " " + (c.lang ? c.lang : "-"));
        // All four variables are set or removed before a harness is built, since it is the harness
        // that settles the language. LC_MESSAGES is removed in every case: it ranks between LC_ALL
        // and LANG, so a value from the machine running the tests could decide the LANG cases. The
        // old values return at the end of each pass.
        EnvVar language("LANGUAGE", c.language), all("LC_ALL", c.lcAll), messages("LC_MESSAGES", nullptr), lang("LANG", c.lang);
        {
            platform::Harness h;  // nothing stored: the system's language
            EXPECT_EQ(platform::currentLanguage().code, c.expected);
        }
        // The environment stays as the case set it, so the only difference from the harness above
        // is the stored pick. Spanish is the expected language of none of the cases, so it cannot
        // come from the system by chance.
        auto store = platform::PrefStore::inMemory();
        store->setString(platform::kLanguageKey, "es");
        platform::Harness picked(std::move(store));
        EXPECT_EQ(platform::currentLanguage().code, "es") << "the player's pick wins";
    }
}

TEST(Languages, AStoredLanguageTheGameLacksGivesEnglishWithALogLine) {
    auto store = platform::PrefStore::inMemory();
    // The code is written straight into the store, because the set-language command refuses a code
    // the game lacks and would never leave one there.
    store->setString(platform::kLanguageKey, "tlh");
    platform::Harness h(std::move(store));
    EXPECT_EQ(platform::currentLanguage().code, "en");
    EXPECT_EQ(logLinesWith("The game has no language \"tlh\"; it speaks English"), 1);
    EXPECT_EQ(platform::tr("UNDO"), "UNDO");
}

TEST(Languages, ALabelSaysItselfAgainInTheNewLanguageButAWrittenNumberStays) {
    platform::Harness h;
    // Both labels are filled through say, which is what lets them be put into words again later.
    // No language is stored, so the scene is first shown in the system's language.
    h.engine().registerScene("Labels", [](platform::Scene& s) {
        s.create("Caption").add<platform::Text>().say("Need {} more coins", {"15"});
        s.create("Count").add<platform::Text>().say("UNDO");
    });
    h.load("Labels");
    auto* caption = h.find("Caption")->get<platform::Text>();
    auto* count = h.find("Count")->get<platform::Text>();
    // Assigning to the text directly replaces what say put there, so a later change of language
    // must not bring UNDO back over the number.
    count->text = "5";  // written as a number since
    platform::useLanguage("de");
    // The expected words come from the shipped catalogues, so rewording this entry there means
    // changing it here too. The argument 15 was given once, to say, and has to survive every
    // change of language.
    EXPECT_EQ(caption->text, "Noch 15 Münzen nötig");
    EXPECT_EQ(count->text, "5");
    platform::useLanguage("ru");
    // Russian puts the number at the end, which shows that the whole sentence is translated again
    // with its mark, not patched around the number.
    EXPECT_EQ(caption->text, "Не хватает монет: 15");
    platform::useLanguage("en");
    EXPECT_EQ(caption->text, "Need 15 more coins");
}

// ---------------------------------------------------------------------------------------
// Every screen in every language

struct Shown {
    // Kept as `texts` prints it, with the double quotes around it, so anything compared with it
    // needs the quotes as well.
    std::string text;
    bool fits = true;
    int pixels = 0;  // the size its letters are drawn at
    std::string line;
};
using Screen = std::map<std::string, Shown>;  // by object path
// The words of each button a player can press, by path, as the page's copy of the screen reads them.
std::map<std::string, std::map<std::string, std::string>> g_buttonWords;

// One way to reach a screen. A script names neither a window nor a language, since `look` writes
// both lines ahead of it, and the same visit serves every language and window. `name` is also the
// key under which tests find the screen and its button words, so it must be unique and a renamed
// visit must be renamed in the tests too.
struct Visit {
    const char* name;
    const char* script;  // after the language is set; ends in `texts fit`
};

// The board, its dead end and notes, the completion card, the shop with its three tabs and a
// draw, the level menu and the sheet of ball skins.
const Visit kVisits[] = {
    {"board", "set Coins int 0\nset levelCurrent int 7\nset level int 7\nload Level7\nsettle\nclick Canvas/BottomBar/AddBowl\n"
              "position +4 / 4 4 0 2 / 0 3 0 2 / 3 / 1 1 3 2 / 1 / 1 4 3 2 / 0\nframes 120\nclick Canvas/BottomBar/Hint\nframes 5\ntexts fit\n"},
    {"board, a bowl can save it", "set levelCurrent int 7\nset level int 7\nload Level7\nsettle\n"
                                  "position - / 3 / 0 1 2 4 / 3 0 3 / 0 1 1 4 / 2 / 2 4 1 / 2 3 0 4\nframes 60\n"
                                  "tap Bowl3\ntap Bowl1\nsettle\nframes 120\ntexts fit\n"},
    {"hint too dear", "set Coins int 3\nset levelCurrent int 101\nset level int 101\nload Level10\nsettle\nclick Canvas/BottomBar/Hint\n"
                      "frames 30\nclick Canvas/BottomBar/Hint\nframes 5\ntexts fit\n"},
    {"card", "set levelCurrent int 101\nset level int 101\nload Level10\nplay-solution\nsettle\nframes 200\ntexts fit\n"},
    {"shop", "set Coins int 0\nload Level1\nclick Canvas/TopBar/Shop\nframes 60\nclick Canvas/PanelShop/Card/Panel1/ShopBall/Draw\n"
             "frames 5\ntexts fit\n"},
    {"shop, bowls", "load Level1\nclick Canvas/TopBar/Shop\nframes 60\nclick Canvas/PanelShop/Card/Tab2\nframes 30\ntexts fit\n"},
    {"shop, themes", "load Level1\nclick Canvas/TopBar/Shop\nframes 60\nclick Canvas/PanelShop/Card/Tab3\nframes 30\ntexts fit\n"},
    {"shop, a draw", "set Coins int 2000\nload Level1\nclick Canvas/TopBar/Shop\nframes 60\n"
                     "click Canvas/PanelShop/Card/Panel1/ShopBall/Draw\nframes 200\ntexts fit\n"},
    {"level menu", "load Level1\nclick Canvas/TopBar/Levels\nframes 60\ntexts fit\n"},
    {"ball skins", "load Level1\nclick Canvas/TopBar/Balls\nframes 60\ntexts fit\n"},
    {"settings", "load Level1\nclick Canvas/TopBar/Settings\nframes 5\ntexts fit\n"},
    {"about", "load Level1\nclick Canvas/TopBar/Settings\nclick Canvas/PanelSettings/Card/AboutRow\nframes 5\ntexts fit\n"},
    {"sync, no server", "load Level1\nclick Canvas/TopBar/Settings\nclick Canvas/PanelSettings/Card/SyncRow\nframes 5\ntexts fit\n"},
    {"statistics", "set levelsWon int 3\nload Level1\nclick Canvas/TopBar/Levels\nclick Canvas/PanelLevels/Card/Statistics\n"
                   "frames 5\ntexts fit\n"},
    {"daily calendar", "today 2026-12-24\nset dailyDays text 2026-12-23*\nload Level1\nclick Canvas/TopBar/Daily\nframes 5\n"
                       "texts fit\n"},
    {"daily won", "today 2026-12-24\nload Level1\ndaily\nplay-solution\nsettle\nframes 200\ntexts fit\n"},
    {"practice won", "today 2026-12-24\nload Level1\nopen daily=2026-12-13\nplay-solution\nsettle\nframes 200\ntexts fit\n"},
    {"replay finished", "load Level1\nopen \"#replay=- / 0 0 0 1 / 1 1 1 0 / 2 2 2 2 / 3 3 3 3 / 4 4 4 4 / - / -~1-6.2-1.6-2\"\n"
                        "wait 3\nsettle\nframes 200\ntexts fit\n"},
    {"calendar, watch", "today 2027-01-05\nset dailySolve2027-01-02 text 0 1 1-2\nload Level1\nclick Canvas/TopBar/Daily\n"
                        "click Canvas/PanelDaily/Card/Days/Day6\nframes 5\ntexts fit\n"},
};

// No label is drawn under this share of its English size.
constexpr double kReadableShare = 0.75;

// Texts that read the same in every language: a language's own name on the settings row, the
// game's name and version, and FreeType's credit (a legal text, as its licence words it).
bool fixedInEnglish(const std::string& path, const std::string& text) {
    // The language row is excused only while it reads "English", quotes included; any other state
    // on it is compared like the rest. The version and the credit are excused whatever they say.
    return (path.ends_with("/LanguageRow/State") && text == "\"English\"") ||
           path.ends_with("/PanelAbout/Card/Version") || path.ends_with("/PanelAbout/Card/Credit");
}

// A word the language writes as English does ("Gold" in German, "Jade" in French): its
// catalogue translates it to itself. `shown` is as `texts` prints it, in quotes.
bool sameInLanguage(const std::string& code, const std::string& shown) {
    // Built on the first call and kept, since it reads every shipped catalogue. The texts are
    // stored as they stand in the catalogue, with their {} marks unfilled, and the whole shown
    // text has to match. A text with a number filled in is therefore not excused by this set.
    static const std::map<std::string, std::set<std::string>> same = [] {
        std::map<std::string, std::set<std::string>> all;
        for (const platform::ShippedCatalogue& file : platform::shippedCatalogues()) {
            const platform::Catalogue c = platform::readCatalogue(file.text, file.file);
            for (const auto& [english, translated] : c.texts)
                if (english == translated) all[c.code].insert("\"" + english + "\"");
        }
        return all;
    }();
    // A language that translates no text to itself has no entry in the map, and the answer for it
    // is false.
    const auto in = same.find(code);
    return in != same.end() && in->second.count(shown);
}

// A byte of 0x80 or more belongs to a character outside ASCII in UTF-8 and is taken as a letter,
// which covers Cyrillic and accented letters without decoding them. "3 / 4" has no letter, "Ü" has
// one. The byte must be unsigned: isalpha is undefined for negative values.
bool hasLetter(const std::string& s) {
    for (unsigned char c : s)
        if (std::isalpha(c) || c >= 0x80) return true;
    return false;
}

// The windows every screen is read in: a phone's column and a laptop's wide layout, each
// language against English in the same window.
const char* const kPhone = "1080x1920";
const char* const kLaptop = "1366x768";

// What a visit shows in `language` in a window of `window` pixels, played on a game of its own
// from a fresh store; the log lines that say a text is missing or a catalogue damaged go into
// `complaints`. With `switchTo`, the visit is made in `language` and the language changed to
// `switchTo` on the screen it ends on, one frame before its texts are read.
Screen look(const std::string& language, const Visit& visit, std::vector<std::string>& complaints,
            const std::string& switchTo = "", const std::string& window = kPhone) {
    platform::Harness h;
    bowlful::registerGameScenes(h.engine());
    std::string steps = visit.script;
    // The last `texts fit` is the one that reads the screen, so the change goes in right before
    // it. A script ending in "frames 5, texts fit" then runs frames 5, set-language, frames 1,
    // texts fit, and everything before that still plays in the first language.
    if (!switchTo.empty()) steps.insert(steps.rfind("texts fit"), "set-language " + switchTo + "\nframes 1\n");
    // The window and the language come first so that the scene is already opened in them.
    const auto played = bowlful::testing::playScript(h, "window " + window + "\nset-language " + language + "\n" + steps);
    // This does not stop the visit: whatever was printed before a failing line is still read
    // below, and the caller's own checks then report what is missing.
    EXPECT_EQ(played.code, 0) << visit.name << ": " << played.err;
    // The key is the language, a space and the visit's name, as in "de shop, bowls", or "en>de
    // board" for a visit that switches. The window is not part of it, so the same visit in a
    // second window writes over the same paths.
    auto& words = g_buttonWords[language + (switchTo.empty() ? "" : ">" + switchTo) + " " + visit.name];
    // The buttons are read from the scene as the script left it, so this has to happen while the
    // harness still exists.
    for (const platform::GameObject* o : bowlful::ui::pressableButtons(h.scene())) words[o->path()] = bowlful::ui::buttonWords(*o);
    for (const std::string& line : Log::lines())
        if (line.find("has no text for") != std::string::npos || line.find("that entry is left out") != std::string::npos)
            complaints.push_back(line);
    // In a line such as `A/B: "TON" 60x30 in 96x40 at 28px, 1 line`, group 1 is the path, 2 the
    // text with its quotes, 3 and 5 the widths of text and box, 7 the letter size, and 9 is set
    // only when the line ends in ", too wide". The path stops at the first colon that a space and
    // a quote follow, and the text runs to the last quote that lets the rest match, so quotes
    // inside it are kept.
    static const std::regex kLine(R"(^(.*?): (".*") (\d+)x(\d+) in (\d+)x(\d+) at (\d+)px, (\d+) lines?(, too wide)?$)");
    Screen screen;
    std::istringstream in(played.out);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        // The script's other commands may print lines too; whatever does not have the full shape
        // of a measured text is passed over.
        if (!std::regex_match(line, m, kLine)) continue;
        const int width = std::stoi(m[3]), box = std::stoi(m[5]);
        // A text fits when the line has no "too wide" at its end and its width is within the box:
        // 120 in a box of 100 does not fit. A box width of 0 sets no limit. The size is taken from
        // the printed pixels, and the whole line is kept for failure messages.
        screen[m[1]] = {m[2], !m[9].matched && (box == 0 || width <= box), std::stoi(m[7]), line};
    }
    return screen;
}

TEST(EveryLanguage, EveryScreenShowsNoEnglishLeftOverAndEveryTextFitsItsBoxReadably) {
    for (const char* window : {kPhone, kLaptop}) {
        SCOPED_TRACE(window);
        std::vector<std::string> complaints;
        std::map<std::string, Screen> english;
        // The English screens are made first and once for each window, because every other
        // language is held against the same visit in the same window.
        for (const Visit& v : kVisits) english[v.name] = look("en", v, complaints, "", window);
        // Each visit reaches what it is for.
        for (const auto& [name, path] :
             std::vector<std::pair<std::string, std::string>>{{"board", "Canvas/DeadEnd/Text"},
                                                              {"board", "Canvas/ButtonNote/Text"},
                                                              {"board, a bowl can save it", "Canvas/DeadEnd/Text"},
                                                              {"hint too dear", "Canvas/ButtonNote/Text"},
                                                              {"card", "Canvas/PanelLevelCompleted/Card/Par"},
                                                              {"shop", "Canvas/ButtonNote/Text"},
                                                              {"shop, bowls", "Canvas/PanelShop/Card/Panel2/Caption"},
                                                              {"shop, themes", "Canvas/PanelShop/Card/Panel3/Caption"},
                                                              {"shop, a draw", "Canvas/PanelShop/Card/Panel1/ShopBall/DrawPanel/Card/Claim/Caption"},
                                                              {"level menu", "Canvas/PanelLevels/Card/Title"},
                                                              {"ball skins", "Canvas/PanelBalls/Card/Title"},
                                                              {"settings", "Canvas/PanelSettings/Card/StatisticsRow/Label"},
                                                              {"about", "Canvas/PanelAbout/Card/Licences"},
                                                              {"sync, no server", "Canvas/PanelSync/Card/NotSetUp/How"},
                                                              {"statistics", "Canvas/PanelStatistics/Card/Rows/LevelsWon/Label"},
                                                              {"daily calendar", "Canvas/PanelDaily/Card/Weekday1"},
                                                              {"daily won", "Canvas/PanelLevelCompleted/Card/Title"},
                                                              {"practice won", "Canvas/PanelLevelCompleted/Card/Title"},
                                                              {"practice won", "Canvas/Board/LevelLabel"},
                                                              {"replay finished", "Canvas/PanelLevelCompleted/Card/Title"},
                                                              {"calendar, watch", "Canvas/PanelDaily/Card/Watch/Caption"}}) {
            // Without this a script that stops short of its note or panel would still pass: every
            // language would show the same wrong screen, and all the comparisons below would
            // agree.
            EXPECT_EQ(english[name].count(path), 1u) << name << " does not show " << path;
        }
        for (const platform::Language& language : platform::languages()) {
            SCOPED_TRACE(language.code);
            // Emptied for each language so that the check at the end of the pass reports only what
            // this language's own visits logged.
            complaints.clear();
            for (const Visit& v : kVisits) {
                SCOPED_TRACE(v.name);
                // English is not played again. Its pass over the loop still checks that each text
                // fits, while the comparisons with itself hold by definition.
                const Screen here = language.code == "en" ? english[v.name] : look(language.code, v, complaints, "", window);
                // A differing count does not end the test, so the loop below must cope with a path
                // that the English screen lacks; that is why it looks for the path before using
                // the English entry.
                EXPECT_EQ(here.size(), english[v.name].size()) << "the same texts show in every language";
                for (const auto& [path, shown] : here) {
                    EXPECT_TRUE(shown.fits) << shown.line;
                    const auto in = english[v.name].find(path);
                    // A text equal to the English is accepted only for a reason: the language is
                    // English, the English screen has no such object, there is no letter in it, or
                    // it is fixed or spelled alike in this language. The test for the missing
                    // object also guards the use of `in` in the check that follows.
                    const bool mayBeEnglish = language.code == "en" || in == english[v.name].end() || !hasLetter(shown.text) ||
                                         fixedInEnglish(path, shown.text) || sameInLanguage(language.code, shown.text);
                    if (!mayBeEnglish) {
                        EXPECT_NE(shown.text, in->second.text) << "English left over: " << path;
                    }
                    // A translation may be drawn smaller than the English, but stays readable.
                    if (in != english[v.name].end()) {
                        // With English drawn at 40 pixels a translation may go down to 30, and 29
                        // fails. Both sizes come from the same window, so the window's own scaling
                        // does not count against the translation.
                        EXPECT_GE(shown.pixels, in->second.pixels * kReadableShare)
                            << "too small to read beside the English:\n  " << shown.line << "\n  " << in->second.line;
                    }
                }
            }
            EXPECT_TRUE(complaints.empty()) << complaints.front();
        }
    }
}

// A language's own name, the longest state of the settings, stays on one line at a readable
// size in every window a player meets: a phone, a tall phone, a laptop and a wide screen.
TEST(EveryLanguage, TheLanguageRowNamesItsLanguageOnOneLineInEveryWindow) {
    // The result is used without a check, so a visit named "settings" has to stay in the list. The
    // name is compared as a std::string because comparing two char pointers would compare
    // addresses.
    const Visit& settings = *std::find_if(std::begin(kVisits), std::end(kVisits),
                                          [](const Visit& v) { return v.name == std::string("settings"); });
    const std::string state = "Canvas/PanelSettings/Card/LanguageRow/State";
    std::vector<std::string> complaints;
    for (const char* window : {kPhone, "1080x2400", kLaptop, "1920x1080"}) {
        SCOPED_TRACE(window);
        const Screen english = look("en", settings, complaints, "", window);
        // This ends the test when the row is missing, since at() would throw on the English screen
        // further down.
        ASSERT_EQ(english.count(state), 1u);
        for (const platform::Language& language : platform::languages()) {
            SCOPED_TRACE(language.code);
            // The screen is a temporary, so the entry is copied out of it. If the row is not
            // shown, the lookup gives an empty entry, and the check for its line count then fails.
            const Shown name = look(language.code, settings, complaints, "", window)[state];
            // The comma and the space belong to the searched text: they keep a count such as "11
            // lines" from passing as one line.
            EXPECT_NE(name.line.find(", 1 line"), std::string::npos) << name.line;
            EXPECT_TRUE(name.fits) << name.line;
            EXPECT_GE(name.pixels, english.at(state).pixels * kReadableShare) << name.line << "\n  " << english.at(state).line;
        }
    }
}

// Every item of every shop list shows a name of its own under it, in the player's language,
// and its button, where it can be pressed, says that name.
TEST(EveryLanguage, EveryShopItemShowsItsOwnNameAndItsButtonSaysIt) {
    const bowlful::ShopCatalogues& c = bowlful::shopCatalogues();
    // Takes a list of any entry type that has a `name`, so one function serves balls, bowls and
    // backgrounds. The order is kept, because a name's index is the number in its item's object
    // name.
    auto namesOf = [](const auto& entries) {
        std::vector<std::string> names;
        for (const auto& e : entries) names.push_back(e.name);
        return names;
    };
    struct List {
        const char* visit;
        const char* path;  // the list; its items are `item` + index
        const char* item;
        const char* button;  // the item's button that says the name ("" for the item itself)
        std::vector<std::string> names;  // in English, by index
    };
    // The balls appear in three lists, on two screens and under two item names. Each list is tied
    // to the visit that brings it up, so the shop's second and third tabs need visits of their
    // own.
    const List lists[] = {{"ball skins", "Canvas/PanelBalls/Card/List", "BallItem", "/Buy", namesOf(c.balls)},
                          {"shop", "Canvas/PanelShop/Card/Panel1/Shop/List", "BallItem", "/Buy", namesOf(c.balls)},
                          {"shop", "Canvas/PanelShop/Card/Panel1/ShopBall/List", "DrawItem", "", namesOf(c.balls)},
                          {"shop, bowls", "Canvas/PanelShop/Card/Panel2/ShopBowl/List", "DrawItem", "", namesOf(c.bowls)},
                          {"shop, themes", "Canvas/PanelShop/Card/Panel3/ShopBack/List", "DrawItem", "", namesOf(c.backgrounds)}};
    std::map<std::string, platform::Catalogue> catalogues;
    for (const platform::ShippedCatalogue& file : platform::shippedCatalogues()) {
        platform::Catalogue cat = platform::readCatalogue(file.text, file.file);
        // std::move alone moves nothing: the code is still readable as the key, and the catalogue
        // is emptied only by the assignment that follows.
        catalogues[cat.code] = std::move(cat);
    }
    std::vector<std::string> complaints;
    // Words left by earlier tests are dropped, so what is found below was read from the visits of
    // this test.
    g_buttonWords.clear();
    for (const platform::Language& language : platform::languages()) {
        SCOPED_TRACE(language.code);
        std::map<std::string, Screen> seen;
        for (const Visit& v : kVisits) seen[v.name] = look(language.code, v, complaints);
        for (const List& list : lists) {
            SCOPED_TRACE(list.path);
            // Made anew for each list, so a name may come back in another list but not twice
            // within one.
            std::set<std::string> shown;
            for (size_t i = 0; i < list.names.size(); ++i) {
                const std::string item = std::string(list.path) + "/" + list.item + std::to_string(i);
                const auto at = seen[list.visit].find(item + "/Name");
                // This has to end the test on failure, because the iterator is used right after
                // it. The names are asked for from index 0 up to the last entry, so an item
                // missing from the list on screen is noticed.
                ASSERT_NE(at, seen[list.visit].end()) << item << " shows no name";
                const std::string& english = list.names[i];
                // The English name is the key of its own translation. at() throws when a catalogue
                // has no such text, which fails the test too, so a new shop item needs its name in
                // every other language's catalogue.
                const std::string said = language.code == "en" ? english : catalogues.at(language.code).texts.at(english);
                EXPECT_EQ(at->second.text, "\"" + said + "\"") << item;
                // insert reports false when the name was there already. This catches two items
                // whose English names differ but whose translations are the same.
                EXPECT_TRUE(shown.insert(said).second) << item << " has the name of another item: " << said;
                const auto& words = g_buttonWords[language.code + " " + list.visit];
                // Only buttons that can be pressed are recorded, so an item without one is passed
                // over here; its name on screen was checked above all the same. With an empty
                // `button` the item itself is looked up.
                if (const auto w = words.find(item + list.button); w != words.end()) {
                    EXPECT_NE(w->second.find(said), std::string::npos) << w->first << ": " << w->second;
                }
            }
        }
    }
    EXPECT_TRUE(complaints.empty()) << complaints.front();
}

// A list's rows read as one: every label of a kind at one size, in every language (a language's
// own name, on the language row, is drawn as large as it fits).
TEST(EveryLanguage, EachKindOfRowHasOneTextSize) {
    // A group of labels that must share one size: `path` has to match the whole object path, not a
    // part of it.
    struct Kind {
        const char* visit;
        std::regex path;
    };
    // \w does not match a slash, so each pattern takes in the rows directly under the card and
    // nothing deeper. The lookahead leaves the language row out of the states, whose size follows
    // the length of the name, while its label stays in the first group.
    const Kind kinds[] = {{"settings", std::regex(R"(.*/PanelSettings/Card/\w+Row/Label)")},
                          {"settings", std::regex(R"(.*/PanelSettings/Card/(?!LanguageRow)\w+Row/State)")},
                          {"statistics", std::regex(R"(.*/PanelStatistics/Card/Rows/\w+/Label)")},
                          {"statistics", std::regex(R"(.*/PanelStatistics/Card/Rows/\w+/Value)")}};
    std::vector<std::string> complaints;
    for (const platform::Language& language : platform::languages()) {
        SCOPED_TRACE(language.code);
        std::map<std::string, Screen> seen;
        for (const Visit& v : kVisits)
            if (v.name == std::string("settings") || v.name == std::string("statistics")) seen[v.name] = look(language.code, v, complaints);
        for (const Kind& k : kinds) {
            // Labels of one size share a key, so the number of entries is the number of different
            // sizes. For two labels at 28 pixels and one at 26 the map has two entries.
            std::map<int, std::string> sizes;  // one line drawn at each size
            for (const auto& [path, shown] : seen[k.visit])
                if (std::regex_match(path, k.path)) sizes[shown.pixels] = shown.line;
            // Asking for exactly one size also fails when no row matched, so a renamed panel
            // cannot make the test pass on nothing. The map is ordered by size, so the message
            // shows a line of the smallest and one of the largest.
            EXPECT_EQ(sizes.size(), 1u) << k.visit << ": " << (sizes.empty() ? "no rows" : sizes.begin()->second + " | " + sizes.rbegin()->second);
        }
    }
}

TEST(EveryLanguage, AChangeOfLanguageOnAnyScreenChangesEveryTextAtOnce) {
    // A month, a count "0 of 4", a state: each shows as if the screen had been opened in the
    // new language.
    std::vector<std::string> complaints;
    for (const Visit& v : kVisits) {
        SCOPED_TRACE(v.name);
        const Screen opened = look("de", v, complaints);
        // Played in English up to the last moment and then changed to German, so any text that was
        // put into words only when its screen opened would still be English here.
        const Screen switched = look("en", v, complaints, "de");
        for (const auto& [path, shown] : opened) {
            const auto after = switched.find(path);
            if (after == switched.end()) continue;  // a note that timed out meanwhile
            // Only the words are compared, not the size or the box. A path that is missing on
            // either side is left out of the comparison.
            EXPECT_EQ(after->second.text, shown.text) << path;
        }
    }
}

bool hasLowerCase(const std::string& s) {
    // Latin and Cyrillic small letters (UTF-8 lead bytes of а-я: 0xD0 0xB0-0xBF, 0xD1 0x80-0x8F).
    for (size_t i = 0; i < s.size(); ++i) {
        // Taken as unsigned so that the comparisons with 0xC3, 0xD0 and 0xD1 can hold; where char
        // is signed, those bytes would be negative.
        const unsigned char c = s[i];
        if (c >= 'a' && c <= 'z') return true;
        if (i + 1 < s.size()) {
            const unsigned char d = s[i + 1];
            // The second byte decides the case. "ü" is 0xC3 0xBC and counts, "Ü" is 0xC3 0x9C and
            // does not; "а" is 0xD0 0xB0, "А" is 0xD0 0x90. No upper bound is needed after 0xD0 or
            // 0xC3, since a continuation byte ends at 0xBF.
            if ((c == 0xD0 && d >= 0xB0) || (c == 0xD1 && d < 0x90) || (c == 0xC3 && d >= 0xA0)) return true;
        }
    }
    return false;
}

TEST(EveryLanguage, EveryButtonIsNamedAsAPlayerWouldSayItInThePlayersLanguage) {
    std::vector<std::string> complaints;
    // The map is shared by all tests and the last loop goes through the whole of it, so keys such
    // as "en>de board" from the test of switching must not be left in it.
    g_buttonWords.clear();
    // The screens themselves are not used: the visits are made for the button words that `look`
    // records on the way.
    for (const platform::Language& language : platform::languages())
        for (const Visit& v : kVisits) look(language.code, v, complaints);
    // What a few of them say, with their state or price.
    struct Said {
        const char* language;
        const char* visit;
        const char* path;
        const char* words;
    };
    // These are exact sentences, so they also pin prices, the starting state of each setting and
    // the order of name, state and price. A changed price or default shows up here first.
    for (const Said& w : {
             Said{"en", "settings", "Canvas/PanelSettings/Card/SoundRow", "Sound: on"},
             Said{"en", "settings", "Canvas/PanelSettings/Card/SymbolsRow", "Symbols: off"},
             Said{"en", "settings", "Canvas/PanelSettings/Card/LanguageRow", "Language: English"},
             Said{"de", "settings", "Canvas/PanelSettings/Card/LanguageRow", "Sprache: Deutsch"},
             Said{"en", "settings", "Canvas/PanelSettings/Card/SyncRow", "Sync: not set up"},
             Said{"en", "board", "Canvas/TopBar/Vibrate", "Vibration: on"},
             Said{"de", "board", "Canvas/TopBar/Sound", "Ton: an"},
             Said{"en", "board", "Canvas/BottomBar/Hint", "Hint, 25 coins"},
             Said{"ru", "board", "Canvas/BottomBar/Hint", "Подсказка, монет: 25"},
             Said{"en", "ball skins", "Canvas/PanelBalls/Card/List/BallItem1/Buy", "Buy Candy balls, 500 coins"},
             Said{"ru", "ball skins", "Canvas/PanelBalls/Card/List/BallItem3/Buy", "Купить шарики «Символы», монет: 1200"},
             Said{"en", "shop", "Canvas/PanelShop/Card/Tab1", "Balls, selected"},
             Said{"en", "shop", "Canvas/PanelShop/Card/Tab2", "Bowls"},
             Said{"de", "shop, bowls", "Canvas/PanelShop/Card/Tab2", "Schalen, ausgewählt"},
             Said{"en", "shop", "Canvas/PanelShop/Card/Panel1/ShopBall/List/DrawItem0", "Classic balls, in use"},
             Said{"fr", "shop, bowls", "Canvas/PanelShop/Card/Panel2/ShopBowl/List/DrawItem0", "Bols Verre, utilisé"},
             Said{"en", "shop", "Canvas/PanelShop/Card/Panel1/ShopBall/Draw", "Draw, 300 coins"},
             Said{"en", "shop, themes", "Canvas/PanelShop/Card/Panel3/ShopBack/List/DrawItem0", "Night background, in use"},
             Said{"en", "level menu", "Canvas/PanelLevels/Card/Items/LevelItem1", "Level 1, next to play"},
             Said{"en", "level menu", "Canvas/PanelLevels/Card/Next", "Next page"},
             Said{"en", "daily calendar", "Canvas/PanelDaily/Card/Previous", "Previous month"},
             Said{"en", "board", "Canvas/TopBar/Daily", "Daily puzzle"},
             Said{"en", "daily calendar", "Canvas/PanelDaily/Card/Play", "Play today's puzzle"},
         }) {
        SCOPED_TRACE(std::string(w.language) + " " + w.visit);
        // A misspelled visit gives an empty map, and the check after it then says that the button
        // cannot be pressed.
        const auto& said = g_buttonWords[std::string(w.language) + " " + w.visit];
        const auto it = said.find(w.path);
        ASSERT_NE(it, said.end()) << w.path << " cannot be pressed";
        EXPECT_EQ(it->second, w.words) << w.path;
    }
    // Every one: not an object's name, not in capitals, and not English in another language.
    for (const auto& [visit, said] : g_buttonWords) {
        SCOPED_TRACE(visit);
        const std::string language = visit.substr(0, visit.find(' '));
        // The key is cut at its first space: "de shop, bowls" gives the language "de" and the
        // English key "en shop, bowls". Every visit was also made in English, so this lookup finds
        // an entry and does not add one to the map being walked.
        const auto& english = g_buttonWords["en" + visit.substr(visit.find(' '))];
        for (const auto& [path, words] : said) {
            // A small letter followed by a capital, or a letter followed by a digit, gives an
            // object's name away. "Level 1" passes because of its space.
            static const std::regex kObjectName("[a-z][A-Z]|[A-Za-z][0-9]");  // "SoundRow", "Tab1"
            EXPECT_FALSE(std::regex_search(words, kObjectName)) << path << " says an object's name: " << words;
            // A single small letter is enough, so a button may start with a capital or hold an
            // abbreviation, but a caption taken over in full capitals fails.
            EXPECT_TRUE(hasLowerCase(words)) << path << ": " << words;
            // Buttons that English does not have and words without a letter are not compared.
            // Unlike the test of the screens, this one makes no exception for words that both
            // languages spell alike.
            if (language != "en" && english.count(path) && hasLetter(words)) {
                EXPECT_NE(words, english.at(path)) << path << " speaks English";
            }
        }
    }
}

using SetLanguage = bowlful::testing::RunnerFixture;

TEST_F(SetLanguage, EveryRoundButtonOfTheTopBarHasItsWordWithASpaceToTheNext) {
    // The two rows of round buttons, left to right.
    const std::vector<std::vector<std::string>> rows = {{"Sound", "Vibrate", "Symbols"},
                                                        {"Levels", "Rate", "Settings"},
                                                        {"Daily", "Balls", "Shop"}};
    run("load Level1\nsettle\n");
    for (const platform::Language& language : platform::languages()) {
        SCOPED_TRACE(language.code);
        run("set-language " + language.code + "\n");
        const std::string all = run("texts fit\n");
        for (const auto& row : rows) {
            // Far to the left of everything, so the first word of a row has no neighbour to keep
            // clear of.
            float lastRight = -1e9f;
            for (const std::string& name : row) {
                const std::string caption = "Canvas/TopBar/" + name + "/Caption";
                const size_t at = all.find(caption + ": ");
                ASSERT_NE(at, std::string::npos) << name << " has no word under it";
                // The match found below points into this string, so it has to be a named variable
                // that lives as long as the match is read.
                const std::string line = all.substr(at, all.find('\n', at) - at);
                std::smatch m;
                ASSERT_TRUE(std::regex_search(line, m, std::regex(R"(" (\d+)x\d+ in)")));
                // locate runs a script of its own and thereby empties the output stream; `all` is
                // a copy and is not affected. The x it gives is taken as the middle of the word,
                // so half the measured width lies on either side.
                const float x = locate(caption).x, half = std::stof(m[1]) / 2;
                // A word 60 wide at x 100 covers 70 to 130, so the next one in the row may begin
                // at 134 at the earliest.
                EXPECT_GE(x - half, lastRight + 4) << line << " runs into the word before it";
                lastRight = x + half;
            }
        }
    }
    run("set-language en\n");
}

TEST_F(SetLanguage, NextKeepsASpaceBeforeItsArrowInEveryLanguage) {
    // The level is solved once, and the card stays open while the languages change, so each pass
    // measures the same card with new words.
    run("set levelCurrent int 101\nset level int 101\nload Level10\nplay-solution\nsettle\nframes 200\n");
    const std::string caption = "Canvas/PanelLevelCompleted/Card/NextButton/Caption";
    const std::string arrow = "Canvas/PanelLevelCompleted/Card/NextButton/Icon";
    constexpr float kArrowHalf = 30, kSpace = 8;  // canvas points
    for (const platform::Language& language : platform::languages()) {
        SCOPED_TRACE(language.code);
        run("set-language " + language.code + "\n");
        const std::string all = run("texts fit\n");
        const size_t at = all.find(caption + ": ");
        ASSERT_NE(at, std::string::npos);
        std::smatch m;
        const std::string line = all.substr(at, all.find('\n', at) - at);
        ASSERT_TRUE(std::regex_search(line, m, std::regex(R"(" (\d+)x\d+ in)")));
        // The caption's middle plus half its width is where its last letter ends.
        const float rightEdge = locate(caption).x + std::stof(m[1]) / 2;
        // A caption centred at 500 and 120 wide ends at 560, so with 8 points of space and an
        // arrow reaching 30 to each side the arrow's middle must be at 598 or beyond.
        EXPECT_LE(rightEdge + kSpace, locate(arrow).x - kArrowHalf) << line;
    }
    run("set-language en\n");
}

TEST_F(SetLanguage, KeepsThePickShowsItInTheDumpAndRefusesACodeTheGameLacks) {
    run("load Level1\nsettle\nset-language ru\n");
    EXPECT_EQ(textAt("Canvas/BottomBar/Undo/Caption"), "ОТМЕНА") << "the labels on screen change at once";
    // The fallback "?" tells a pick that was never stored from one stored with the wrong code.
    EXPECT_EQ(h.prefs().getString(platform::kLanguageKey, "?"), "ru");
    EXPECT_NE(run("dump\n").find("\"language\":\"ru\""), std::string::npos);
    // Sent to the runner directly, because the fixture's `run` would count the refused line as a
    // failure of the test. The `dump` just before emptied the error stream, so the message checked
    // below comes from this line.
    std::istringstream bad("set-language tlh\n");
    EXPECT_NE(runner.run(bad, "test"), 0);
    // The message lists every language the game speaks, English first, so adding a language
    // changes this text.
    EXPECT_NE(err.str().find("no language \"tlh\"; the game speaks en de es fr it pt_BR ru"), std::string::npos) << err.str();
    EXPECT_EQ(platform::currentLanguage().code, "ru") << "a refused code changes nothing";
    // An empty code takes the player's pick back, so the language is chosen from the system's
    // settings again.
    run("set-language \"\"\n");
    EXPECT_EQ(platform::currentLanguage().code, "en") << "back to the system's (the tests run in English)";
}

}  // namespace
