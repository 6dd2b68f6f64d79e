/*
 * Turns a button object into the words that say what it does, in the player's language.
 * buttonWords tries its rules in order and the first match answers: settings rows, buttons told
 * apart by their panel, a fixed table of names, then numbered items such as levels, draws, days
 * and bowls, and last the caption or the bare name. The words rest on the object's name, its
 * ancestors' names and what its children show, so renaming an object or a child label in a scene
 * changes what is said here. Nothing is cached but the English tables, so a new state or price is
 * picked up on the next call.
 */
#include "scenes/ButtonWords.h"

#include <map>
#include <string_view>

#include <algorithm>

#include "board/BallSymbols.h"
#include "menus/SyncSettings.h"
#include "platform/languages.h"
#include "platform/motion.h"
#include "platform/widgets.h"
#include "platform/words.h"
#include "menus/PanelShop.h"
#include "profile/Keys.h"
#include "profile/StoredValues.h"
#include "shops/PricedBallShop.h"
#include "shops/RandomUnlockShop.h"

namespace bowlful::ui {

using platform::english;
using platform::GameObject;
using platform::tr;

namespace {

// A missing child counts as not shown, so an item built without a given mark simply falls through
// to the plainer wording.
bool shown(const GameObject& o, const char* child) {
    const GameObject* c = o.find(child);
    return c && c->activeSelf();
}

// Gives "" both when the child is missing and when it has no Text; callers treat the two alike.
std::string textOf(const GameObject& o, const char* child) {
    const GameObject* c = o.find(child);
    const auto* t = c ? c->get<platform::Text>() : nullptr;
    return t ? t->text : "";
}

// The number a cloned item carries at the end of its name ("LevelItem8": "8"), or "".
std::string numberOf(const GameObject& item, std::string_view prefix) {
    // The name must be longer than the prefix, so the digits are never empty on success:
    // "LevelItem" alone gives "", and so does "Bowl1Glow" for the prefix "Bowl", since a letter
    // follows the digit.
    const std::string& name = item.name();
    if (name.size() > prefix.size() && name.rfind(prefix, 0) == 0) {
        const std::string digits = name.substr(prefix.size());
        if (digits.find_first_not_of("0123456789") == std::string::npos) return digits;
    }
    return "";
}

// Takes the two English phrases and translates only the one that applies.
std::string switchWords(const char* on, const char* off, bool isOn) { return tr(isOn ? on : off); }

// A setting's switch, on the top bar or as a row of the settings panel.
std::string settingWords(std::string_view name) {
    if (name == "Sound" || name == "SoundRow")
        return switchWords(english("Sound: on"), english("Sound: off"), storedSwitchOn(keys::kIsSound));
    if (name == "Vibrate" || name == "VibrationRow")
        return switchWords(english("Vibration: on"), english("Vibration: off"), storedSwitchOn(keys::kIsVibrate));
    if (name == "Symbols" || name == "SymbolsRow")
        return switchWords(english("Symbols: on"), english("Symbols: off"), BallSymbols::on());
    if (name == "ReducedMotionRow")
        return switchWords(english("Reduced motion: on"), english("Reduced motion: off"), platform::ReducedMotion::on());
    if (name == "LanguageRow") return tr("Language: {}", {platform::currentLanguage().name});
    if (name == "SyncRow" || name == "SyncSwitchRow") return SyncSettings::stateInWords();
    if (name == "DevicesRow") {
        const sync::Client* c = sync::hostClient();
        // This device counts as one, so with no client, or with an empty device list, the row
        // still says 1.
        return tr("Linked devices: {}", {std::to_string(c ? std::max<size_t>(1, c->devices().size()) : 1)});
    }
    // Empty means the name is not a setting; buttonWords relies on that to go on to its other
    // rules.
    return "";
}

// Where a button stands: the panel it is on tells an icon's meaning apart ("Next" page or month).
bool under(const GameObject& o, std::string_view panel) {
    // The search starts at the parent, so an object's own name never counts as its panel, and it
    // climbs to the root, so the panel may be any number of levels up.
    for (const GameObject* p = o.parent(); p; p = p->parent())
        if (p->name() == panel) return true;
    return false;
}

// The shop's draw lists: what their items are, around the name each shows ("Candy balls").
const char* drawnKind(const GameObject& item) {
    // The nearest matching ancestor decides; an item under neither list is taken for a ball.
    for (const GameObject* p = item.parent(); p; p = p->parent()) {
        if (p->name() == "ShopBowl") return english("{} bowls");
        if (p->name() == "ShopBack") return english("{} background");
    }
    return english("{} balls");
}

}  // namespace

std::string buttonWords(const GameObject& button) {
    const std::string& name = button.name();
    // Asked first because these words carry the current state, read anew on each call.
    if (std::string s = settingWords(name); !s.empty()) return s;
    // By the names the scenes give their buttons; the words as their captions and icons say them.
    static const std::map<std::string, const char*> words = {
        {"Undo", english("Undo")},
        {"AddBowl", english("Add a bowl")},
        {"AddCoins", english("Bonus coins")},
        {"Restart", english("Retry")},
        {"NextButton", english("Next")},
        {"RestartButton", english("Retry")},
        {"buttonGift", english("Gift")},
        {"ShareButton", english("Share the result")},
        {"Shop", english("Shop")},
        {"Menu", english("Menu")},
        {"Claim", english("Claim")},
        {"Close", english("Close")},
        {"Back", english("Back")},
        {"Levels", english("Levels")},
        {"Rate", english("Rate the game")},
        {"Balls", english("Ball skins")},
        {"Settings", english("Settings")},
        {"Statistics", english("Statistics")},
        {"StatisticsRow", english("Statistics")},
        {"AboutRow", english("About Bowlful")},
        {"DownloadSaveRow", english("Download my save")},
        {"AddSaveRow", english("Add a save")},
        {"LinkRow", english("Link a device: show a code")},
        {"EnterCodeRow", english("Enter a code from another device")},
        {"RecoveryCodeRow", english("Show a recovery code")},
        {"RecoverRow", english("Use a recovery code")},
        {"Erase", english("Delete the last character")},
        {"Daily", english("Daily puzzle")},
        {"Play", english("Play today's puzzle")},
        {"Yesterday", english("Play yesterday's puzzle")},
        {"Watch", english("Watch your solve of this day")},
        {"Tap", english("Show it now")},
        {"Home", english("The level in play")},
        {"Last", english("Previous page")},
        {"Previous", english("Previous month")},
    };
    // "Next" is left out of the table above because its meaning depends on the panel; under
    // neither the calendar nor the levels panel it falls through to its caption or name.
    if (name == "Next" && under(button, "PanelDaily")) return tr("Next month");
    if (name == "Join" && under(button, "PanelCode")) {
        const CodeEntry* entry = nullptr;
        // Stops at the nearest ancestor that carries a CodeEntry; if there is none, the words are
        // those for joining.
        for (const GameObject* p = button.parent(); p && !entry; p = p->parent()) entry = p->get<CodeEntry>();
        return tr(entry && entry->kind() == CodeEntry::Kind::Recovery ? "Use this recovery code" : "Join with this code");
    }
    // A device's UNLINK: "Device3/Unlink".
    if (name == "Unlink" && button.parent() && under(button, "PanelDevices")) {
        const std::string n = numberOf(*button.parent(), "Device");
        return tr("Unlink device {}", {n});
    }
    // A key of the code entry's alphabet: "KeyK".
    if (name.size() == 4 && name.starts_with("Key") && under(button, "PanelCode")) return tr("Type {}", {name.substr(3)});
    if (name == "Next" && under(button, "PanelLevels")) return tr("Next page");
    if (const auto w = words.find(name); w != words.end()) return tr(w->second);
    // The shop's tabs, the open one said so.
    static const std::map<std::string, const char*> tabs = {
        {"Tab1", english("Balls")}, {"Tab2", english("Bowls")}, {"Tab3", english("Themes")}};
    // The tab's own name is translated first and then set into the translated "selected" phrase,
    // so each language keeps its own word order.
    if (const auto t = tabs.find(name); t != tabs.end())
        return shown(button, PanelShop::kOpenMark) ? tr("{}, selected", {tr(t->second)}) : tr(t->second);
    if (name == "Hint") {
        const std::string price = textOf(button, "Price");
        // An empty string also has no character outside the digits, hence the second test: "25"
        // gives "Hint, 25 coins", while an empty or worded price gives "Hint, free".
        return price.find_first_not_of("0123456789") == std::string::npos && !price.empty()
                   ? tr("Hint, {} coins", {price})
                   : tr("Hint, free");
    }
    if (name == "Draw") {
        const std::string price = textOf(button, "Price");
        return tr("Draw, {} coins", {price});
    }
    // A priced ball skin, by the name its item shows.
    if (name == "Buy" || name == "Select") {
        // The skin's name is a label on the item, the button's parent, while the price and caption
        // are on the button itself.
        const GameObject* item = button.parent();
        const std::string skin = item ? textOf(*item, PricedBallShop::kNameLabel) : "";
        const std::string price = textOf(button, "Price");
        if (name == "Buy") return tr("Buy {} balls, {} coins", {skin, price});
        // The label is compared with the translated caption, so the match holds only if the label
        // was written from the same key in the current language.
        return textOf(button, "Caption") == tr(PricedBallShop::kInUseCaption) ? tr("{} balls, in use", {skin})
                                                                              : tr("Wear {} balls", {skin});
    }
    if (const std::string n = numberOf(button, "LevelItem"); !n.empty()) {
        // The order matters when several marks are shown: a level with both InPar and Tick is read
        // as "won in par", the fuller statement.
        if (shown(button, "Marker")) return tr("Level {}, next to play", {n});
        if (shown(button, "InPar")) return tr("Level {}, won in par", {n});
        if (shown(button, "Tick")) return tr("Level {}, won", {n});
        return tr("Level {}", {n});
    }
    if (const std::string n = numberOf(button, "DrawItem"); !n.empty()) {
        // Built in two steps: "Candy" under ShopBowl becomes "Candy bowls", which then goes whole
        // into "Candy bowls, in use" or "Candy bowls, locked".
        const std::string what = tr(drawnKind(button), {textOf(button, kDrawItemName)});
        if (shown(button, "Check")) return tr("{}, in use", {what});
        if (shown(button, "Lock")) return tr("{}, locked", {what});
        return what;
    }
    // The calendar's days: "Day1" ... are its cells; the day of the month is the one they show.
    if (!numberOf(button, "Day").empty() && under(button, "PanelDaily")) {
        const std::string day = textOf(button, "Number");
        // Par is tested before Won, so a day showing both marks gets the fuller wording.
        if (shown(button, "Par")) return tr("Day {}, won in par", {day});
        if (shown(button, "Won")) return tr("Day {}, won", {day});
        return tr("Day {}", {day});
    }
    // The bowls: "Bowl1" ... and the extra bowl "Bowl0".
    if (const std::string n = numberOf(button, "Bowl"); !n.empty())
        return n == "0" ? tr("Extra bowl") : tr("Bowl {}", {n});
    // Anything else says its caption, or failing that its name.
    if (std::string caption = textOf(button, "Caption"); !caption.empty()) return caption;
    // The bare name is returned untranslated, so a button with no rule and no caption still says
    // something.
    return name;
}

}  // namespace bowlful::ui
