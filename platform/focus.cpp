#include "platform/focus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/motion.h"
#include "platform/runtime.h"
#include "platform/widgets.h"

namespace platform {

namespace {

InputKind g_lastInput = InputKind::Pointer;

// A step sideways counts this many times a step in the direction asked: Down from a bowl goes
// to the bowl under it rather than to a nearer one down and far to the side.
constexpr float kSideWeight = 2;
// Within a direction, the objects at most this far off its axis (as a share of the distance
// along it: 1 is 45 degrees) come first; only with none there does the whole half count.
constexpr float kConeSlope = 1;
// Centres closer than this (canvas pixels) along the direction are not "that way".
constexpr float kAlongEpsilon = 1;

Vec2 centreOf(const GameObject& o) {
    const Vec3 p = o.position();
    return {p.x, p.y};
}

GameObject* nearestTo(const std::vector<GameObject*>& among, Vec2 point) {
    GameObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (GameObject* o : among) {
        const Vec2 c = centreOf(*o);
        const float d = std::hypot(c.x - point.x, c.y - point.y);
        if (d < bestDistance) {
            bestDistance = d;
            best = o;
        }
    }
    return best;
}

// Where the focus goes first: the object nearest the middle of the layer on top (the topmost
// click-blocking picture: a panel's backdrop), or with none of everything that can take the
// focus (the bowls on a board).
GameObject* startOf(Scene& scene, const std::vector<GameObject*>& among) {
    if (among.empty()) return nullptr;
    const GameObject* layer = nullptr;
    forEachInDrawOrder(scene, [&](GameObject& o) {
        if (const auto* image = o.get<Image>(); image && image->blocksClicks) layer = &o;
    });
    if (layer) return nearestTo(among, centreOf(*layer));
    Vec2 low = centreOf(*among.front()), high = low;
    for (GameObject* o : among) {
        const Vec2 c = centreOf(*o);
        low = {std::min(low.x, c.x), std::min(low.y, c.y)};
        high = {std::max(high.x, c.x), std::max(high.y, c.y)};
    }
    return nearestTo(among, {(low.x + high.x) / 2, (low.y + high.y) / 2});
}

// The nearest object that way from `from`, or nullptr.
GameObject* nearestThatWay(const std::vector<GameObject*>& among, const GameObject& from, FocusMove move) {
    const Vec2 at = centreOf(from);
    GameObject* best[2] = {nullptr, nullptr};  // in the cone, in the half
    float bestScore[2] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    for (GameObject* o : among) {
        if (o == &from) continue;
        const Vec2 c = centreOf(*o);
        const float dx = c.x - at.x, dy = c.y - at.y;  // y up
        float along = 0, side = 0;
        switch (move) {
        case FocusMove::Right: along = dx, side = dy; break;
        case FocusMove::Left: along = -dx, side = dy; break;
        case FocusMove::Up: along = dy, side = dx; break;
        case FocusMove::Down: along = -dy, side = dx; break;
        default: return nullptr;
        }
        if (along < kAlongEpsilon) continue;
        const float score = along + kSideWeight * std::abs(side);
        const int which = std::abs(side) <= kConeSlope * along ? 0 : 1;
        if (score < bestScore[which]) {
            bestScore[which] = score;
            best[which] = o;
        }
    }
    return best[0] ? best[0] : best[1];
}

}  // namespace

InputKind lastInput() { return g_lastInput; }
void setLastInput(InputKind kind) { g_lastInput = kind; }

bool focusable(GameObject& object) {
    const auto* button = object.get<Button>();
    if (!button || !button->interactable || !object.activeInHierarchy() || drawnOpacity(object) < 1) return false;
    return objectAt(object.scene(), centreOf(object)) == &object;
}

namespace {
float drawnHeight(const GameObject& o) { return o.size.y * o.drawnScale(); }
}  // namespace

std::vector<GameObject*> focusables(Scene& scene) {
    std::vector<GameObject*> found;
    forEachInDrawOrder(scene, [&](GameObject& o) {
        if (o.get<Button>() && focusable(o)) found.push_back(&o);
    });
    // Reading order: from the top (y up), an object joining the row of the one before it when
    // their centres lie within half the smaller height of each other; each row from the left.
    std::stable_sort(found.begin(), found.end(), [](GameObject* a, GameObject* b) { return centreOf(*a).y > centreOf(*b).y; });
    std::vector<GameObject*> ordered;
    for (size_t first = 0; first < found.size();) {
        size_t end = first + 1;
        const float rowY = centreOf(*found[first]).y;
        while (end < found.size() &&
               rowY - centreOf(*found[end]).y <= std::min(drawnHeight(*found[first]), drawnHeight(*found[end])) / 2)
            ++end;
        std::stable_sort(found.begin() + static_cast<long>(first), found.begin() + static_cast<long>(end),
                         [](GameObject* a, GameObject* b) { return centreOf(*a).x < centreOf(*b).x; });
        ordered.insert(ordered.end(), found.begin() + static_cast<long>(first), found.begin() + static_cast<long>(end));
        first = end;
    }
    return ordered;
}

GameObject* focused(Scene& scene) {
    GameObject* o = scene.selected();
    return o && focusable(*o) ? o : nullptr;
}

GameObject* moveFocus(Scene& scene, FocusMove move) {
    const std::vector<GameObject*> among = focusables(scene);
    if (among.empty()) return nullptr;
    GameObject* from = focused(scene);
    GameObject* to = nullptr;
    if (!from) {
        to = move == FocusMove::Next ? among.front() : move == FocusMove::Previous ? among.back() : startOf(scene, among);
    } else if (move == FocusMove::Next || move == FocusMove::Previous) {
        const auto at = std::find(among.begin(), among.end(), from) - among.begin();
        const auto n = static_cast<long>(among.size());
        to = among[static_cast<size_t>((at + (move == FocusMove::Next ? 1 : n - 1)) % n)];
    } else {
        to = nearestThatWay(among, *from, move);
        if (!to) to = from;
    }
    scene.setSelected(to);
    return to;
}

bool pressFocused(Scene& scene) {
    GameObject* o = focused(scene);
    if (!o) {
        moveFocus(scene, FocusMove::Up);
        return false;
    }
    const int touches = Input::touchCount();
    Input::setTouchCount(1);
    const bool used = o->get<Button>()->click();
    Input::setTouchCount(touches);
    return used;
}

void focusForKeys(GameObject& object) {
    if (g_lastInput == InputKind::Keys) object.scene().setSelected(&object);
}

}  // namespace platform
