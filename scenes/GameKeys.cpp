#include "scenes/GameKeys.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "board/Board.h"
#include "core/Tuning.h"
#include "menus/SyncSettings.h"
#include "platform/focus.h"
#include "platform/runtime.h"
#include "platform/widgets.h"
#include "scenes/Art.h"
#include "scenes/BoardScene.h"

namespace bowlful {

using platform::Button;
using platform::GameObject;

namespace {

// What each key does: presses a button of the panel on top, or, with no panel open, a button
// of the board (a key with neither is ignored there: Esc on the board, Ctrl+Z over a shop);
// the focus keys and the digits have no button of their own (see pressGameKey).
struct Binding {
    KeyPress action;
    const char* names[3];     // the names the runner accepts ("" none)
    const char* panelButton;  // by name anywhere in the top panel; nullptr: none
    const char* boardButton;  // by path from the scene root; nullptr: none
};
constexpr const char* kUndoButton = "Canvas/BottomBar/Undo";
constexpr Binding bowlKey(int bowl, const char* name) { return {{GameKey::Bowl, bowl}, {name, "", ""}, nullptr, nullptr}; }
constexpr Binding kBindings[] = {
    {{GameKey::Back}, {"escape", "esc", ""}, "Close", nullptr},
    {{GameKey::Undo}, {"ctrl+z", "backspace", ""}, nullptr, kUndoButton},
    {{GameKey::Retry}, {"r", "", ""}, "RestartButton", "Canvas/BottomBar/Restart"},
    {{GameKey::Hint}, {"h", "", ""}, nullptr, "Canvas/BottomBar/Hint"},
    // The gamepad's B: the panel on top closes, else the last move is taken back.
    {{GameKey::Cancel}, {"", "", ""}, "Close", kUndoButton},
    // The gamepad's Start: the settings, behind the gear of the top bar.
    {{GameKey::Settings}, {"", "", ""}, nullptr, "Canvas/TopBar/Settings"},
    {{GameKey::Up}, {"up", "", ""}, nullptr, nullptr},
    {{GameKey::Down}, {"down", "", ""}, nullptr, nullptr},
    {{GameKey::Left}, {"left", "", ""}, nullptr, nullptr},
    {{GameKey::Right}, {"right", "", ""}, nullptr, nullptr},
    {{GameKey::Previous}, {"shift+tab", "", ""}, nullptr, nullptr},
    {{GameKey::Next}, {"tab", "", ""}, nullptr, nullptr},
    {{GameKey::Press}, {"enter", "return", "space"}, nullptr, nullptr},
    bowlKey(1, "1"), bowlKey(2, "2"), bowlKey(3, "3"), bowlKey(4, "4"), bowlKey(5, "5"),
    bowlKey(6, "6"), bowlKey(7, "7"), bowlKey(8, "8"), bowlKey(9, "9"), bowlKey(10, "0"),
};

struct PadBinding {
    PadButton button;
    const char* name;  // the runner's
    KeyPress action;
};
constexpr PadBinding kPadBindings[] = {
    {PadButton::A, "a", {GameKey::Press}},
    {PadButton::B, "b", {GameKey::Cancel}},
    {PadButton::X, "x", {GameKey::Hint}},
    {PadButton::Y, "y", {GameKey::Retry}},
    {PadButton::Start, "start", {GameKey::Settings}},
    {PadButton::Up, "up", {GameKey::Up}},
    {PadButton::Down, "down", {GameKey::Down}},
    {PadButton::Left, "left", {GameKey::Left}},
    {PadButton::Right, "right", {GameKey::Right}},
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

// A question asked before a press, on the object it was asked for: when, in game seconds. It
// lives and dies with that object, so a board dealt again (a new object) or a fresh game asks
// anew.
struct AskedAt : platform::Component {
    double at = 0;
};
struct RestartQuestion : AskedAt {};
struct VideoQuestion : AskedAt {};

// True when this press only asks `question` (and shows it); false when a press of the same
// while the question still shows goes ahead.
template <typename Question>
bool asksFirst(GameObject& object, const char* question) {
    const double now = platform::Engine::exists() ? platform::Engine::current().time() : 0;
    auto* asked = object.get<Question>();
    if (asked && now - asked->at < tuning::kNoticeSeconds) {
        asked->at = -tuning::kNoticeSeconds;  // answered: the next press asks again
        return false;
    }
    if (!asked) asked = &object.add<Question>();
    asked->at = now;
    platform::Hooks::emit({platform::HookKind::Notice, question, {}});
    return true;
}

// The buttons whose press starts a rewarded video (when it does), with their questions.
static_assert(tuning::kCoinBonus == 200 && tuning::kGiftMultiplier == 10, "the video questions name the bonus and the gift");
struct VideoButton {
    const char* name;
    const char* question;
    bool (*startsVideo)(const Board::Snapshot&);
};
constexpr VideoButton kVideoButtons[] = {
    {"AddBowl", kBowlVideoQuestion, [](const Board::Snapshot& b) { return !b.extraBowlOpen; }},
    {"AddCoins", kCoinsVideoQuestion, [](const Board::Snapshot&) { return true; }},
    {"Undo", kUndoVideoQuestion, [](const Board::Snapshot& b) { return !b.completed && b.undoBudget <= 0; }},
    {"buttonGift", kGiftVideoQuestion, [](const Board::Snapshot&) { return true; }},
};

// The question a press of `button` from the keys asks first, or nullptr when it may go ahead.
const char* videoQuestion(platform::Scene& scene, const Button& button) {
    const Board* board = activeBoard(scene);
    if (!board || !button.interactable) return nullptr;
    for (const VideoButton& v : kVideoButtons) {
        if (button.gameObject().name() != v.name || !v.startsVideo(board->snapshot())) continue;
        return asksFirst<VideoQuestion>(button.gameObject(), v.question) ? v.question : nullptr;
    }
    return nullptr;
}

// True when this R only asks (and shows the question); false when it may restart now.
bool asksBeforeRestart(platform::Scene& scene) {
    Board* board = activeBoard(scene);
    if (!board || board->state().history.empty()) return false;  // no moves to lose
    return asksFirst<RestartQuestion>(board->gameObject(), kRestartQuestion);
}

// The button whose press opened a panel, kept on the panel: closing it with the keys gives the
// ring back to that button, so a player on the keys goes on from where they were.
struct OpenedBy : platform::Component {
    GameObject* opener = nullptr;
};

// Presses `button`; when that opened a panel, the panel remembers it.
bool pressMindingPanels(platform::Scene& scene, Button& button) {
    GameObject* before = topPanel(scene);
    if (!button.click()) return false;
    GameObject* after = topPanel(scene);
    if (after && after != before) {
        auto* opened = after->get<OpenedBy>();
        if (!opened) opened = &after->add<OpenedBy>();
        opened->opener = &button.gameObject();
    }
    return true;
}

// Closes the panel on top with `close`; the ring goes back to the button that opened it.
bool closeGivingTheRingBack(platform::Scene& scene, GameObject& panel, Button& close) {
    const auto* opened = panel.get<OpenedBy>();
    GameObject* opener = opened ? opened->opener : nullptr;
    if (!close.click()) return false;
    // Taken once what covered it is gone (a panel may fade out).
    if (opener && topPanel(scene) != &panel) scene.setSelected(opener);
    return true;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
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
    if (had) {
        if (const char* question = videoQuestion(scene, *had->get<Button>())) return std::string("asks first: ") + question;
        const int touches = platform::Input::touchCount();
        platform::Input::setTouchCount(1);
        const bool used = pressMindingPanels(scene, *had->get<Button>());
        platform::Input::setTouchCount(touches);
        if (used) return "";
    } else if (platform::pressFocused(scene)) {
        return "";
    }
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

// Keys typing into a code entry on top: letters and digits type, Backspace (and Ctrl+Z) takes
// back. Nothing when the key is not for the entry.
std::optional<std::string> typeInto(CodeEntry& entry, KeyPress press) {
    char c = 0;
    switch (press.key) {
    case GameKey::Type: c = press.letter; break;
    case GameKey::Retry: c = 'R'; break;
    case GameKey::Hint: c = 'H'; break;
    case GameKey::Bowl: c = static_cast<char>('0' + press.bowl % 10); break;
    case GameKey::Undo: return entry.erase() ? "" : kIgnored + "nothing typed to take back";
    default: return std::nullopt;
    }
    if (entry.type(c)) return "";
    return kIgnored + (entry.whole() ? "the code is whole" : std::string("no code has ") + c);
}

}  // namespace

std::optional<KeyPress> gameKeyNamed(const std::string& name) {
    const std::string n = lower(name);
    for (const Binding& b : kBindings)
        for (const char* known : b.names)
            if (*known && n == known) return b.action;
    return std::nullopt;
}

std::optional<KeyPress> padButtonNamed(const std::string& name) {
    const std::string n = lower(name);
    for (const PadBinding& p : kPadBindings)
        if (n == p.name) return p.action;
    return std::nullopt;
}

KeyPress padPress(PadButton button) {
    return std::find_if(std::begin(kPadBindings), std::end(kPadBindings), [button](const PadBinding& p) { return p.button == button; })
        ->action;
}

std::string gameKeyNames() {
    std::string all;
    for (const Binding& b : kBindings)
        for (const char* n : b.names)
            if (*n) all += (all.empty() ? "" : ", ") + std::string(n);
    return all;
}

std::string padButtonNames() {
    std::string all;
    for (const PadBinding& p : kPadBindings) all += (all.empty() ? "" : ", ") + std::string(p.name);
    return all;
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
    if (GameObject* panel = topPanel(scene))
        if (auto* entry = panel->get<CodeEntry>())
            if (auto typed = typeInto(*entry, press)) return *typed;
    switch (press.key) {
    case GameKey::Up:
    case GameKey::Down:
    case GameKey::Left:
    case GameKey::Right:
    case GameKey::Next:
    case GameKey::Previous: return moveTheFocus(scene, press.key);
    case GameKey::Press: return pressTheFocus(scene);
    case GameKey::Bowl: return pressBowl(scene, press.bowl);
    case GameKey::Type: return kIgnored + "nothing to type into";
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
        if (key == GameKey::Back || key == GameKey::Cancel)
            return closeGivingTheRingBack(scene, *panel, *button) ? "" : kIgnored + button->gameObject().name() + " cannot be pressed now";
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
        if (const char* question = videoQuestion(scene, *button)) return std::string("asks first: ") + question;
    }
    return pressMindingPanels(scene, *button) ? "" : kIgnored + button->gameObject().name() + " cannot be pressed now";
}

}  // namespace bowlful
