#pragma once
// The settings panel, opened by the gear in the top bar: sound, vibration, symbols, reduced
// motion and language, each a row with its label and its state ("ON" / "OFF", or the
// language's own name); pressing a row changes it. The SYNC row opens the sync section. Sound, vibration and symbols are the top
// bar's switches too: a row presses its switch, so the two always show the same state, kept
// under the same keys. Reduced motion ("IsReducedMotion") follows the system until the player
// chooses; the language ("language") steps through the languages the game has.
//
// The script sits on the gear and runs every frame whether the panel is open or not: the
// stored choices are in effect from the scene's start and follow any change of the store.

#include "platform/object.h"
#include "platform/widgets.h"

namespace bowlful {

class Settings : public platform::Script {
public:
    // A row of the panel: pressed anywhere, and the text that shows its state.
    struct Row {
        platform::Button* button = nullptr;
        platform::Text* state = nullptr;
    };

    // --- set by the scene; every object here belongs to the gear's scene ---
    platform::GameObject* panel = nullptr;
    Row sound, vibration, symbols, reducedMotion, language;
    // The save as a file: the front end hands out a copy, or merges in a file the player picks.
    Row downloadSave, addSave;
    // Opens the sync section (menus/SyncSettings.h); its state says whether this device syncs.
    Row sync;
    Row about;  // its state shows the game's version; the scene opens the about panel from it
    // The top bar's switches, which the rows press; null where a scene has none (the row
    // then switches the stored key itself).
    platform::Button* soundSwitch = nullptr;
    platform::Button* vibrationSwitch = nullptr;
    platform::Button* symbolsSwitch = nullptr;

    void Awake() override;   // the stored reduced motion and language take effect
    void Start() override;   // binds the gear and the rows
    void Update() override;  // follows the store; the open panel shows every state

    void OpenPanel();
    void ClosePanel();
    void ToggleReducedMotion();  // an explicit choice from now on, the opposite of what is in effect
    void NextLanguage();         // the next language the game has, round to the first

    // The stored reduced motion and language, put in effect.
    static void applyStored();

private:
    void showStates();
};

}  // namespace bowlful
