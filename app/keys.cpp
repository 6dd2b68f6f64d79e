#include "app/keys.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <ostream>

#include "app/effects.h"
#include "app/runner.h"
#include "board/Board.h"
#include "platform/focus.h"
#include "platform/runtime.h"
#include "platform/widgets.h"
#include "scenes/Art.h"
#include "scenes/BoardScene.h"

namespace bowlful::app {

using platform::Button;
using platform::GameObject;

namespace {

// Which modifiers a window key wants: any; neither Ctrl nor Alt (Shift may be held, for a
// capital R); Ctrl; Shift without Ctrl or Alt.
enum class Mod { Any, Plain, Ctrl, Shift };
struct WindowKey {
    SDL_Keycode sym;  // 0: none
    Mod mod;
};

// What each key does: presses a button of the panel on top, or, with no panel open, a button
// of the board (a key with neither is ignored there: Esc on the board, Ctrl+Z over a shop);
// the focus keys and the digits have no button of their own (see pressGameKey). The window
// takes the first row one of whose keys matches, so Shift+Tab stands before Tab.
struct Binding {
    KeyPress action;
    const char* names[3];     // the names the runner accepts ("" none)
    WindowKey keys[3];        // the window's keys
    const char* panelButton;  // by name anywhere in the top panel; nullptr: none
    const char* boardButton;  // by path from the scene root; nullptr: none
};
constexpr const char* kUndoButton = "Canvas/BottomBar/Undo";
constexpr Binding bowlKey(int bowl, const char* name, SDL_Keycode top, SDL_Keycode keypad) {
    return {{GameKey::Bowl, bowl}, {name, "", ""}, {{top, Mod::Plain}, {keypad, Mod::Any}, {0, Mod::Any}}, nullptr, nullptr};
}
constexpr Binding kBindings[] = {
    {{GameKey::Back}, {"escape", "esc", ""}, {{SDLK_ESCAPE, Mod::Any}}, "Close", nullptr},
    {{GameKey::Undo}, {"ctrl+z", "backspace", ""}, {{SDLK_z, Mod::Ctrl}, {SDLK_BACKSPACE, Mod::Any}}, nullptr, kUndoButton},
    {{GameKey::Retry}, {"r", "", ""}, {{SDLK_r, Mod::Plain}}, "RestartButton", "Canvas/BottomBar/Restart"},
    {{GameKey::Hint}, {"h", "", ""}, {{SDLK_h, Mod::Plain}}, nullptr, "Canvas/BottomBar/Hint"},
    // The gamepad's B: the panel on top closes, else the last move is taken back.
    {{GameKey::Cancel}, {"", "", ""}, {}, "Close", kUndoButton},
    // The gamepad's Start: the settings, behind the gear of the top bar.
    {{GameKey::Settings}, {"", "", ""}, {}, nullptr, "Canvas/TopBar/Settings"},
    {{GameKey::Up}, {"up", "", ""}, {{SDLK_UP, Mod::Any}}, nullptr, nullptr},
    {{GameKey::Down}, {"down", "", ""}, {{SDLK_DOWN, Mod::Any}}, nullptr, nullptr},
    {{GameKey::Left}, {"left", "", ""}, {{SDLK_LEFT, Mod::Any}}, nullptr, nullptr},
    {{GameKey::Right}, {"right", "", ""}, {{SDLK_RIGHT, Mod::Any}}, nullptr, nullptr},
    {{GameKey::Previous}, {"shift+tab", "", ""}, {{SDLK_TAB, Mod::Shift}}, nullptr, nullptr},
    {{GameKey::Next}, {"tab", "", ""}, {{SDLK_TAB, Mod::Plain}}, nullptr, nullptr},
    {{GameKey::Press}, {"enter", "return", "space"}, {{SDLK_RETURN, Mod::Any}, {SDLK_KP_ENTER, Mod::Any}, {SDLK_SPACE, Mod::Any}}, nullptr, nullptr},
    bowlKey(1, "1", SDLK_1, SDLK_KP_1), bowlKey(2, "2", SDLK_2, SDLK_KP_2), bowlKey(3, "3", SDLK_3, SDLK_KP_3),
    bowlKey(4, "4", SDLK_4, SDLK_KP_4), bowlKey(5, "5", SDLK_5, SDLK_KP_5), bowlKey(6, "6", SDLK_6, SDLK_KP_6),
    bowlKey(7, "7", SDLK_7, SDLK_KP_7), bowlKey(8, "8", SDLK_8, SDLK_KP_8), bowlKey(9, "9", SDLK_9, SDLK_KP_9),
    bowlKey(10, "0", SDLK_0, SDLK_KP_0),
};

struct PadBinding {
    SDL_GameControllerButton button;
    const char* name;  // the runner's
    KeyPress action;
};
constexpr PadBinding kPadBindings[] = {
    {SDL_CONTROLLER_BUTTON_A, "a", {GameKey::Press}},
    {SDL_CONTROLLER_BUTTON_B, "b", {GameKey::Cancel}},
    {SDL_CONTROLLER_BUTTON_X, "x", {GameKey::Hint}},
    {SDL_CONTROLLER_BUTTON_Y, "y", {GameKey::Retry}},
    {SDL_CONTROLLER_BUTTON_START, "start", {GameKey::Settings}},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, "up", {GameKey::Up}},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "down", {GameKey::Down}},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "left", {GameKey::Left}},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "right", {GameKey::Right}},
};

// A draw's card has no close button: its claim is how the player leaves it.
constexpr const char* kClaim = "Claim";

const Binding& bindingOf(KeyPress press) {
    return *std::find_if(std::begin(kBindings), std::end(kBindings),
                         [press](const Binding& b) { return b.action.key == press.key && b.action.bowl == press.bowl; });
}

bool coversCanvas(const GameObject& o) { return o.size.x >= kCanvasWidth && o.size.y >= kCanvasHeight; }

// The first active button of that name under `panel`, not looking into panels inside it.
Button* buttonIn(GameObject& panel, const std::string& name) {
    for (const auto& child : panel.children()) {
        GameObject& c = *child;
        if (!c.activeSelf()) continue;
        const auto* img = c.get<platform::Image>();
        if (img && img->blocksClicks && coversCanvas(c)) continue;
        if (c.name() == name)
            if (auto* b = c.get<Button>()) return b;
        if (Button* b = buttonIn(c, name)) return b;
    }
    return nullptr;
}

// The board whose R asked to restart (by its life token: a restarted board is a new object,
// and asks anew), and when, in game seconds.
struct RestartAsked {
    std::weak_ptr<const char> board;
    double at = 0;
};
RestartAsked& restartAsked() {
    static RestartAsked asked;
    return asked;
}

// True when this R only asks (and shows the question); false when it may restart now.
bool asksBeforeRestart(platform::Scene& scene) {
    Board* board = activeBoard(scene);
    if (!board || board->state().history.empty()) return false;  // no moves to lose
    const std::shared_ptr<const char> token = board->gameObject().lifeToken().lock();
    const double now = platform::Engine::exists() ? platform::Engine::current().time() : 0;
    RestartAsked& asked = restartAsked();
    if (asked.board.lock() == token && now - asked.at < Effects::kNoticeSeconds) return false;
    asked = {token, now};
    platform::Hooks::emit({platform::HookKind::Notice, kRestartQuestion, {}});
    return true;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool matches(const WindowKey& want, const SDL_Keysym& key) {
    if (!want.sym || want.sym != key.sym) return false;
    const bool ctrl = key.mod & KMOD_CTRL, alt = key.mod & KMOD_ALT, shift = key.mod & KMOD_SHIFT;
    switch (want.mod) {
    case Mod::Any: return true;
    case Mod::Plain: return !ctrl && !alt;
    case Mod::Ctrl: return ctrl;
    case Mod::Shift: return shift && !ctrl && !alt;
    }
    return false;
}

const std::string kIgnored = "ignored, ";

std::string moveTheFocus(platform::Scene& scene, GameKey key) {
    using platform::FocusMove;
    const FocusMove move = key == GameKey::Up       ? FocusMove::Up
                           : key == GameKey::Down   ? FocusMove::Down
                           : key == GameKey::Left   ? FocusMove::Left
                           : key == GameKey::Right  ? FocusMove::Right
                           : key == GameKey::Next   ? FocusMove::Next
                                                    : FocusMove::Previous;
    return platform::moveFocus(scene, move) ? "" : kIgnored + "nothing can take the focus";
}

std::string pressTheFocus(platform::Scene& scene) {
    GameObject* had = platform::focused(scene);
    if (platform::pressFocused(scene)) return "";
    if (had) return kIgnored + had->name() + " cannot be pressed now";
    GameObject* now = platform::focused(scene);
    return kIgnored + "nothing had the focus" + (now ? "; now " + now->path() + " has it" : "");
}

// A digit presses its bowl as a tap does, and the focus goes with it.
std::string pressBowl(platform::Scene& scene, int bowl) {
    if (topPanel(scene)) return kIgnored + "a panel is open";
    Board* board = activeBoard(scene);
    const std::string name = "Bowl" + std::to_string(bowl);
    GameObject* slot = board && board->ui.Scrollview ? board->ui.Scrollview->find(name) : nullptr;
    if (!slot || !slot->activeInHierarchy()) return kIgnored + "this board has no bowl " + std::to_string(bowl);
    scene.setSelected(slot);
    const int touches = platform::Input::touchCount();
    platform::Input::setTouchCount(1);
    const bool used = slot->get<Button>()->click();
    platform::Input::setTouchCount(touches);
    return used ? "" : kIgnored + name + " cannot be pressed now";
}

// The names the runner's `key` or `pad` takes, for its refusals.
std::string keyNames() {
    std::string all;
    for (const Binding& b : kBindings)
        for (const char* n : b.names)
            if (*n) all += (all.empty() ? "" : ", ") + std::string(n);
    return all;
}
std::string padNames() {
    std::string all;
    for (const PadBinding& p : kPadBindings) all += (all.empty() ? "" : ", ") + std::string(p.name);
    return all;
}

}  // namespace

std::optional<KeyPress> gameKeyNamed(const std::string& name) {
    const std::string n = lower(name);
    for (const Binding& b : kBindings)
        for (const char* known : b.names)
            if (*known && n == known) return b.action;
    return std::nullopt;
}

std::optional<KeyPress> gameKeyOf(const SDL_Keysym& key) {
    for (const Binding& b : kBindings)
        for (const WindowKey& k : b.keys)
            if (matches(k, key)) return b.action;
    return std::nullopt;
}

std::optional<KeyPress> padButtonNamed(const std::string& name) {
    const std::string n = lower(name);
    for (const PadBinding& p : kPadBindings)
        if (n == p.name) return p.action;
    return std::nullopt;
}

std::optional<KeyPress> padKeyOf(SDL_GameControllerButton button) {
    for (const PadBinding& p : kPadBindings)
        if (p.button == button) return p.action;
    return std::nullopt;
}

GameObject* topPanel(platform::Scene& scene) {
    GameObject* top = nullptr;
    platform::forEachInDrawOrder(scene, [&](GameObject& o) {
        const auto* img = o.get<platform::Image>();
        if (img && img->blocksClicks && coversCanvas(o)) top = &o;
    });
    return top;
}

std::string pressGameKey(platform::Scene& scene, KeyPress press) {
    switch (press.key) {
    case GameKey::Up:
    case GameKey::Down:
    case GameKey::Left:
    case GameKey::Right:
    case GameKey::Next:
    case GameKey::Previous: return moveTheFocus(scene, press.key);
    case GameKey::Press: return pressTheFocus(scene);
    case GameKey::Bowl: return pressBowl(scene, press.bowl);
    default: break;
    }
    const Binding& b = bindingOf(press);
    const GameKey key = press.key;
    Button* button = nullptr;
    if (GameObject* panel = topPanel(scene)) {
        if (!b.panelButton) return kIgnored + "a panel is open";
        button = buttonIn(*panel, b.panelButton);
        if (!button && (key == GameKey::Back || key == GameKey::Cancel)) button = buttonIn(*panel, kClaim);
        if (!button) return kIgnored + "the panel on top has no " + std::string(b.panelButton) + " button";
    } else {
        if (!b.boardButton) return kIgnored + "no panel is open";
        GameObject* o = scene.findPath(b.boardButton);
        button = o && o->activeInHierarchy() ? o->get<Button>() : nullptr;
        if (!button) {
            if (key == GameKey::Settings) platform::Log::write("No Settings button in the top bar: Start does nothing");
            return kIgnored + "this board has no " + std::string(b.boardButton);
        }
        // The completion card's retry (above) loses nothing: the level is won and saved.
        if (key == GameKey::Retry && button->interactable && asksBeforeRestart(scene))
            return std::string("asks first: ") + kRestartQuestion;
    }
    return button->click() ? "" : kIgnored + button->gameObject().name() + " cannot be pressed now";
}

void registerKeyCommands(Runner& runner) {
    // Both take the player to the keys: the focus ring shows, and the guides follow it.
    runner.addCommand({"key", "key <escape|ctrl+z|backspace|r|h|up|down|left|right|enter|space|tab|shift+tab|0-9>", 1, 1, true,
                       [&runner](const std::vector<std::string>& a) {
        const auto key = gameKeyNamed(a[0]);
        if (!key) throw RunnerError("no game key \"" + a[0] + "\" (" + keyNames() + ")");
        platform::setLastInput(platform::InputKind::Keys);
        const std::string why = pressGameKey(runner.harness().scene(), *key);
        if (!why.empty()) runner.out() << "key " << a[0] << ": " << why << "\n";
    }});
    runner.addCommand({"pad", "pad <a|b|x|y|start|up|down|left|right>", 1, 1, true, [&runner](const std::vector<std::string>& a) {
        const auto key = padButtonNamed(a[0]);
        if (!key) throw RunnerError("no gamepad button \"" + a[0] + "\" (" + padNames() + ")");
        platform::setLastInput(platform::InputKind::Keys);
        const std::string why = pressGameKey(runner.harness().scene(), *key);
        if (!why.empty()) runner.out() << "pad " << a[0] << ": " << why << "\n";
    }});
}

}  // namespace bowlful::app
