// A player's hands: taps on bowls, drags, a finger at canvas points, clicks on buttons.
#include <algorithm>
#include <optional>
#include <ostream>

#include "platform/motion.h"
#include "platform/widgets.h"
#include "runner/commands.h"

namespace bowlful::runner {

namespace {

using platform::GameObject;

bool allDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Why a press did nothing, for the output line.
std::string ignoredBecause(const GameObject& o) {
    const auto* b = o.get<platform::Button>();
    if (!b) return "it has no button";
    if (!o.activeInHierarchy()) return "it is inactive";
    if (!b->interactable) return "it is not interactable";
    if (platform::drawnOpacity(o) < 1) return "it is not shown yet";
    if (!platform::takesPresses(o)) return "it was only just shown";
    return "it did not take the press";
}

// A bowl's slot as a script names it: "BowlK", or its place in the board's grid.
GameObject& bowlSlot(Board& b, const std::string& word) {
    if (!b.ui.Scrollview) throw RunnerError("the board has no grid of bowls");
    GameObject& grid = *b.ui.Scrollview;
    GameObject* slot = nullptr;
    if (allDigits(word)) {
        slot = grid.child(Runner::toInt(word, "the grid index", 0, grid.childCount() - 1));
    } else {
        slot = grid.find(word);
        if (!slot)
            throw RunnerError("no bowl slot " + quoted(word) + " in the board grid (Bowl0 to Bowl" + std::to_string(b.nBow - 1) +
                              ", or a grid index)");
    }
    return *slot;
}

void tap(Runner& r, const Args& a) {
    GameObject* slot = &bowlSlot(boardOf(r.scene()), a[0]);
    const int touches = a.size() > 1 ? Runner::toInt(a[1], "the number of touches", 0, 10) : 1;
    if (!r.harness().press(*slot, touches)) r.out() << "tap " << slot->name() << ": ignored, " << ignoredBecause(*slot) << "\n";
}

// Why the finger cannot reach a slot (hidden, or under something), or nothing when it can.
std::optional<std::string> unreachable(platform::Scene& scene, const GameObject& slot) {
    const platform::Vec3 at = slot.position();
    if (platform::objectAt(scene, {at.x, at.y}) == &slot) return std::nullopt;
    return slot.activeInHierarchy() && platform::drawnOpacity(slot) >= 1 ? "it lies under another object" : ignoredBecause(slot);
}

// A finger down on one bowl, across to another in a few moves and up there, between two
// frames: the window's drag, which plays as the two taps (see Board.cpp).
void drag(Runner& r, const Args& a) {
    constexpr int kDragMoves = 4;
    Board& b = boardOf(r.scene());
    const GameObject& from = bowlSlot(b, a[0]);
    const GameObject& to = bowlSlot(b, a[1]);
    if (&from == &to) throw RunnerError("a drag ends on another bowl; a press and release on one bowl is a tap");
    const platform::Vec3 p = from.position(), q = to.position();
    for (const GameObject* slot : {&from, &to})
        if (const auto why = unreachable(r.scene(), *slot)) {
            r.out() << "drag " << from.name() << " " << to.name() << ": ignored, " << slot->name() << ": " << *why << "\n";
            return;
        }
    platform::Harness& h = r.harness();
    const std::optional<int> liftedBefore = b.state().lifted;
    h.pointerDown({p.x, p.y});
    for (int k = 1; k <= kDragMoves; ++k) {
        const float u = static_cast<float>(k) / kDragMoves;
        h.pointerMove({p.x + (q.x - p.x) * u, p.y + (q.y - p.y) * u});
    }
    const bool dragging = h.pointer().dragging();
    h.pointerUp({q.x, q.y});
    if (dragging) return;
    std::string why = "no ball of " + from.name() + " could be lifted";
    if (!platform::hitTest(r.scene(), {p.x, p.y})) why = ignoredBecause(from);
    if (liftedBefore && slotOf(b, *liftedBefore).name() != from.name())
        why = "the ball lifted from Bowl" + std::to_string(*liftedBefore) + " stays lifted";
    r.out() << "drag " << from.name() << " " << to.name() << ": nothing carried, " << why << "\n";
}

// One finger at points of the canvas, as the window feeds it: down, moves (a drag once far
// enough) and up. What it carries is drawn under it meanwhile (locate, screenshot).
void pointer(Runner& r, const Args& a) {
    const platform::Vec2 at{Runner::toFloat(a[1], "x", -1e6f, 1e6f), Runner::toFloat(a[2], "y", -1e6f, 1e6f)};
    r.scene();
    platform::Harness& h = r.harness();
    if (a[0] == "down") {
        h.pointerDown(at);
    } else if (a[0] == "move") {
        h.pointerMove(at);
    } else if (a[0] == "up") {
        if (!h.pointerUp(at)) r.out() << "pointer up " << a[1] << " " << a[2] << ": nothing tapped or dropped\n";
    } else {
        throw UsageError("the pointer goes down, moves or comes up, not " + quoted(a[0]));
    }
}

// The object at a path from the scene root, part by part, so a wrong part is named.
GameObject& objectAtPath(platform::Scene& s, const std::string& path) {
    GameObject* o = &s.root();
    std::string walked;
    size_t from = 0;
    for (;;) {
        const size_t slash = path.find('/', from);
        const std::string part = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        if (part.empty()) throw RunnerError("object path " + quoted(path) + " has an empty part");
        GameObject* next = o->find(part);
        if (!next)
            throw RunnerError("no object " + quoted(part) + " under " +
                              (walked.empty() ? std::string("the scene root") : quoted(walked)) + " in scene " + quoted(s.name()));
        o = next;
        walked += (walked.empty() ? "" : "/") + part;
        if (slash == std::string::npos) return *o;
        from = slash + 1;
    }
}

void click(Runner& r, const Args& a) {
    const std::string& path = a[0];
    GameObject& o = objectAtPath(r.scene(), path);
    if (!o.get<platform::Button>()) throw RunnerError("object " + quoted(path) + " has no button");
    if (!r.harness().press(o)) r.out() << "click " << path << ": ignored, " << ignoredBecause(o) << "\n";
}

void pressAt(Runner& r, const Args& a) {
    const float x = Runner::toFloat(a[0], "x", -1e6f, 1e6f), y = Runner::toFloat(a[1], "y", -1e6f, 1e6f);
    const int touches = a.size() > 2 ? Runner::toInt(a[2], "the number of touches", 0, 10) : 1;
    r.scene();
    if (!r.harness().pressAt({x, y}, touches)) r.out() << "press-at " << a[0] << " " << a[1] << ": no button there\n";
}

constexpr Runner::Row kCommands[] = {
    {"tap", "tap <BowlK|grid index> [touches]", 1, 2, true, tap},
    {"drag", "drag <BowlK|grid index> <BowlK|grid index>", 2, 2, true, drag},
    {"pointer", "pointer down|move|up <x> <y>", 3, 3, true, pointer},
    {"click", "click <object path>", 1, 1, true, click},
    {"press-at", "press-at <x> <y> [touches]", 2, 3, true, pressAt},
};

}  // namespace

void addInputCommands(Runner& runner) { runner.addCommands(kCommands); }

}  // namespace bowlful::runner
