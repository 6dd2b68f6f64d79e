/*
 * Puts the stored choices into effect and shows them on the settings rows. The store is the source
 * of truth: a press writes a key or clicks the top bar's switch, Update applies the stored reduced
 * motion and language again each frame, and showStates() fills the labels by reading everything
 * afresh. A handler that changed only the live setting would be undone by the next Update.
 */
#include "menus/Settings.h"

#include <functional>
#include <string>

#include "board/BallSymbols.h"
#include "platform/languages.h"
#include "platform/motion.h"
#include "platform/prefs.h"
#include "menus/SyncSettings.h"
#include "platform/runtime.h"
#include "profile/Keys.h"
#include "profile/StoredValues.h"

namespace bowlful {

using platform::PlayerPrefs;

namespace {

void showOnOff(const Settings::Row& row, bool on) {
    if (row.state) row.state->say(on ? "ON" : "OFF");
}

// Presses the top bar's switch; without one, flips the stored key the switch keeps.
void flip(platform::Button* topBarSwitch, const char* key, bool on) {
    if (topBarSwitch) {
        topBarSwitch->click();
        return;
    }
    PlayerPrefs::SetInt(key, on ? 0 : 1);
}

// A row without a button is skipped and its handler dropped.
void bind(const Settings::Row& row, std::function<void()> handler) {
    if (row.button) row.button->addListener(std::move(handler));
}

}  // namespace

void Settings::applyStored() {
    platform::ReducedMotion::setChoice(storedReducedMotion());
    // Saying every label again is for a change of language, not for every frame.
    if (const std::string code = storedLanguage(); code != platform::chosenLanguage()) platform::useLanguage(code);
}

void Settings::Awake() { applyStored(); }

void Settings::Start() {
    if (auto* gear = gameObject().get<platform::Button>()) gear->addListener([this] { OpenPanel(); });
    // The handlers read the state when pressed, not when bound, so they flip whatever holds by
    // then.
    bind(sound, [this] { flip(soundSwitch, keys::kIsSound, storedSwitchOn(keys::kIsSound)); });
    bind(vibration, [this] { flip(vibrationSwitch, keys::kIsVibrate, storedSwitchOn(keys::kIsVibrate)); });
    bind(symbols, [this] { flip(symbolsSwitch, keys::kIsSymbols, BallSymbols::on()); });
    bind(reducedMotion, [this] { ToggleReducedMotion(); });
    bind(language, [this] { NextLanguage(); });
    bind(downloadSave, [] { platform::Application::DownloadSave(); });
    bind(addSave, [] { platform::Application::AddSave(); });
    showStates();
}

void Settings::Update() {
    applyStored();
    // While the panel is closed its labels may go stale, which is why OpenPanel() refreshes them
    // itself.
    if (panel && panel->activeSelf()) showStates();
}

void Settings::OpenPanel() {
    if (!panel) return;
    panel->SetActive(true);
    showStates();
}

void Settings::ClosePanel() {
    if (panel) panel->SetActive(false);
}

void Settings::ToggleReducedMotion() {
    // Starts from what is in effect, not from the stored key, so the press is a real change even
    // before a choice is stored.
    const bool on = !platform::ReducedMotion::on();
    PlayerPrefs::SetInt(keys::kIsReducedMotion, on ? 1 : 0);
    platform::ReducedMotion::setChoice(on);
    showStates();
}

void Settings::NextLanguage() {
    const auto& all = platform::languages();
    const platform::Language& now = platform::currentLanguage();
    // Stays 0 when the current language is not in the list, so the step then goes to the first
    // one. With three languages, index 1 gives 2 and index 2 gives (2 + 1) % 3 = 0.
    size_t next = 0;
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].code == now.code) next = (i + 1) % all.size();
    PlayerPrefs::SetString(keys::kLanguage, all[next].code);
    platform::useLanguage(all[next].code);
    showStates();
}

void Settings::showStates() {
    showOnOff(sound, storedSwitchOn(keys::kIsSound));
    showOnOff(vibration, storedSwitchOn(keys::kIsVibrate));
    showOnOff(symbols, BallSymbols::on());
    showOnOff(reducedMotion, platform::ReducedMotion::on());
    // A language's name is written in that language: it is never translated.
    if (language.state) language.state->text = platform::currentLanguage().name;
    if (about.state) about.state->text = BOWLFUL_VERSION;
    if (sync.state) sync.state->say(SyncSettings::stateWord());
}

}  // namespace bowlful
