#include "app/keys.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <ostream>

#include "app/effects.h"
#include "app/runner.h"
#include "board/Board.h"
#include "platform/widgets.h"
#include "scenes/Art.h"
#include "scenes/BoardScene.h"

namespace bowlful::app {

using platform::Button;
using platform::GameObject;

namespace {

// What each key presses: a button of the panel on top, or, with no panel open, a button of
// the board. A key with neither is ignored there (Esc on the board, Ctrl+Z over a shop).
struct Binding {
    GameKey key;
    const char* names[2];     // the names the runner accepts
    const char* panelButton;  // by name anywhere in the top panel; nullptr: none
    const char* boardButton;  // by path from the scene root; nullptr: none
};
constexpr Binding kBindings[] = {
    {GameKey::Back, {"escape", "esc"}, "Close", nullptr},
    {GameKey::Undo, {"ctrl+z", "backspace"}, nullptr, "Canvas/BottomBar/Undo"},
    {GameKey::Retry, {"r", "r"}, "RestartButton", "Canvas/BottomBar/Restart"},
    {GameKey::Hint, {"h", "h"}, nullptr, "Canvas/BottomBar/Hint"},
};
// A draw's card has no close button: its claim is how the player leaves it.
constexpr const char* kClaim = "Claim";

const Binding& bindingOf(GameKey key) {
    return *std::find_if(std::begin(kBindings), std::end(kBindings), [key](const Binding& b) { return b.key == key; });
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

}  // namespace

std::optional<GameKey> gameKeyNamed(const std::string& name) {
    const std::string n = lower(name);
    for (const Binding& b : kBindings)
        if (n == b.names[0] || n == b.names[1]) return b.key;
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

std::string pressGameKey(platform::Scene& scene, GameKey key) {
    const Binding& b = bindingOf(key);
    const std::string ignored = "ignored, ";
    Button* button = nullptr;
    if (GameObject* panel = topPanel(scene)) {
        if (!b.panelButton) return ignored + "a panel is open";
        button = buttonIn(*panel, b.panelButton);
        if (!button && key == GameKey::Back) button = buttonIn(*panel, kClaim);
        if (!button) return ignored + "the panel on top has no " + std::string(b.panelButton) + " button";
    } else {
        if (!b.boardButton) return ignored + "no panel is open";
        GameObject* o = scene.findPath(b.boardButton);
        button = o && o->activeInHierarchy() ? o->get<Button>() : nullptr;
        if (!button) return ignored + "this board has no " + std::string(b.boardButton);
        // The completion card's retry (above) loses nothing: the level is won and saved.
        if (key == GameKey::Retry && button->interactable && asksBeforeRestart(scene))
            return std::string("asks first: ") + kRestartQuestion;
    }
    return button->click() ? "" : ignored + button->gameObject().name() + " cannot be pressed now";
}

void registerKeyCommands(Runner& runner) {
    runner.addCommand({"key", "key <escape|ctrl+z|backspace|r|h>", 1, 1, true, [&runner](const std::vector<std::string>& a) {
        const auto key = gameKeyNamed(a[0]);
        if (!key) throw RunnerError("no game key \"" + a[0] + "\" (escape, ctrl+z, backspace, r, h)");
        const std::string why = pressGameKey(runner.harness().scene(), *key);
        if (!why.empty()) runner.out() << "key " << a[0] << ": " << why << "\n";
    }});
}

}  // namespace bowlful::app
