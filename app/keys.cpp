#include "app/keys.h"

namespace bowlful::app {

namespace {

// Which modifiers a key wants: any; neither Ctrl nor Alt (Shift may be held, for a capital R);
// Ctrl; Shift without Ctrl or Alt.
enum class Mod { Any, Plain, Ctrl, Shift };
struct WindowKey {
    SDL_Keycode sym;
    Mod mod;
    KeyPress press;
};
// The first row that matches wins, so Shift+Tab stands before Tab.
constexpr WindowKey kWindowKeys[] = {
    {SDLK_ESCAPE, Mod::Any, {GameKey::Back}},
    {SDLK_z, Mod::Ctrl, {GameKey::Undo}},
    {SDLK_BACKSPACE, Mod::Any, {GameKey::Undo}},
    {SDLK_r, Mod::Plain, {GameKey::Retry}},
    {SDLK_h, Mod::Plain, {GameKey::Hint}},
    {SDLK_UP, Mod::Any, {GameKey::Up}},
    {SDLK_DOWN, Mod::Any, {GameKey::Down}},
    {SDLK_LEFT, Mod::Any, {GameKey::Left}},
    {SDLK_RIGHT, Mod::Any, {GameKey::Right}},
    {SDLK_TAB, Mod::Shift, {GameKey::Previous}},
    {SDLK_TAB, Mod::Plain, {GameKey::Next}},
    {SDLK_RETURN, Mod::Any, {GameKey::Press}},
    {SDLK_KP_ENTER, Mod::Any, {GameKey::Press}},
    {SDLK_SPACE, Mod::Any, {GameKey::Press}},
};

struct PadKey {
    SDL_GameControllerButton sdl;
    PadButton button;
};
constexpr PadKey kPadKeys[] = {
    {SDL_CONTROLLER_BUTTON_A, PadButton::A},
    {SDL_CONTROLLER_BUTTON_B, PadButton::B},
    {SDL_CONTROLLER_BUTTON_X, PadButton::X},
    {SDL_CONTROLLER_BUTTON_Y, PadButton::Y},
    {SDL_CONTROLLER_BUTTON_START, PadButton::Start},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::Up},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::Down},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::Left},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::Right},
};

bool modsFit(Mod want, Uint16 mod) {
    const bool ctrl = mod & KMOD_CTRL, alt = mod & KMOD_ALT, shift = mod & KMOD_SHIFT;
    switch (want) {
    case Mod::Any: return true;
    case Mod::Plain: return !ctrl && !alt;
    case Mod::Ctrl: return ctrl;
    case Mod::Shift: return shift && !ctrl && !alt;
    }
    return false;
}

// The bowl of a digit key by its place: SDL numbers both rows 1 ... 9 then 0, so 0 is bowl 10.
// The top row without Ctrl or Alt (Shift is how AZERTY types its digits), the keypad as it is.
// A key SDL cannot place goes by the digit it types.
int bowlOf(const SDL_Keysym& key) {
    if (key.scancode >= SDL_SCANCODE_1 && key.scancode <= SDL_SCANCODE_0)
        return modsFit(Mod::Plain, key.mod) ? key.scancode - SDL_SCANCODE_1 + 1 : 0;
    if (key.scancode >= SDL_SCANCODE_KP_1 && key.scancode <= SDL_SCANCODE_KP_0) return key.scancode - SDL_SCANCODE_KP_1 + 1;
    if (key.scancode != SDL_SCANCODE_UNKNOWN) return 0;
    if (key.sym >= SDLK_1 && key.sym <= SDLK_9) return modsFit(Mod::Plain, key.mod) ? key.sym - SDLK_1 + 1 : 0;
    if (key.sym == SDLK_0) return modsFit(Mod::Plain, key.mod) ? 10 : 0;
    if (key.sym >= SDLK_KP_1 && key.sym <= SDLK_KP_0) return key.sym - SDLK_KP_1 + 1;
    return 0;
}

}  // namespace

std::optional<KeyPress> gameKeyOf(const SDL_Keysym& key) {
    if (const int bowl = bowlOf(key)) return KeyPress{GameKey::Bowl, bowl};
    for (const WindowKey& k : kWindowKeys)
        if (k.sym == key.sym && modsFit(k.mod, key.mod)) return k.press;
    // Any other letter types (a code into the sync section; ignored elsewhere).
    if (key.sym >= SDLK_a && key.sym <= SDLK_z && modsFit(Mod::Plain, key.mod))
        return KeyPress{GameKey::Type, 0, static_cast<char>('A' + (key.sym - SDLK_a))};
    return std::nullopt;
}

std::optional<KeyPress> padKeyOf(SDL_GameControllerButton button) {
    for (const PadKey& p : kPadKeys)
        if (p.sdl == button) return padPress(p.button);
    return std::nullopt;
}

}  // namespace bowlful::app
