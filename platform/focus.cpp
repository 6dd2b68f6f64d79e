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

// The layer on top: the topmost click-blocking picture (a panel's backdrop), or nullptr.
const GameObject* topLayer(Scene& scene) {
    const GameObject* layer = nullptr;
    forEachInDrawOrder(scene, [&](GameObject& o) {
        if (const auto* image = o.get<Image>(); image && image->blocksClicks) layer = &o;
    });
    return layer;
}

struct FocusStart : Component {
    const GameObject* first = nullptr;
};

// The buttons of one group (or one button alone), where they lie together.
struct Walk {
    const GameObject* group;
    std::vector<GameObject*> members;
    Vec2 centre;
    float height;
};

const GameObject* groupOf(const GameObject& o) {
    for (const GameObject* p = o.parent(); p; p = p->parent())
        if (p->get<FocusGroup>()) return p;
    return nullptr;
}

// Reading order: from the top (y up), an item joining the row of the one before it when their
// centres lie within half the smaller height of each other; each row from the left.
template <typename T, typename Centre, typename Height>
void inReadingOrder(std::vector<T>& items, Centre centre, Height height) {
    std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) { return centre(a).y > centre(b).y; });
    for (size_t first = 0; first < items.size();) {
        size_t end = first + 1;
        const float rowY = centre(items[first]).y;
        while (end < items.size() && rowY - centre(items[end]).y <= std::min(height(items[first]), height(items[end])) / 2) ++end;
        std::stable_sort(items.begin() + static_cast<long>(first), items.begin() + static_cast<long>(end),
                         [&](const T& a, const T& b) { return centre(a).x < centre(b).x; });
        first = end;
    }
}

// Where the focus goes first: the object nearest the middle of the layer on top (the topmost
// click-blocking picture: a panel's backdrop), or with none of everything that can take the
// focus (the bowls on a board).
GameObject* startOf(Scene& scene, const std::vector<GameObject*>& among) {
    if (among.empty()) return nullptr;
    const GameObject* layer = topLayer(scene);
    if (layer) {
        if (const auto* start = layer->get<FocusStart>())
            if (std::find(among.begin(), among.end(), start->first) != among.end()) return const_cast<GameObject*>(start->first);
        return nearestTo(among, centreOf(*layer));
    }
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
// As drawn: a fitted panel's buttons stand closer than their points say.
float drawnHeight(const GameObject& o) { return o.size.y * o.drawnScale(); }
}  // namespace

std::vector<GameObject*> focusables(Scene& scene) {
    std::vector<GameObject*> found;
    forEachInDrawOrder(scene, [&](GameObject& o) {
        if (o.get<Button>() && focusable(o)) found.push_back(&o);
    });
    sortForFocus(scene, found);
    return found;
}

void sortForFocus(Scene& scene, std::vector<GameObject*>& objects) {
    // Each object with the others of its group, or alone.
    std::vector<Walk> walks;
    for (GameObject* o : objects) {
        const GameObject* group = groupOf(*o);
        auto w = std::find_if(walks.begin(), walks.end(), [&](const Walk& k) { return group && k.group == group; });
        if (w == walks.end()) w = walks.insert(walks.end(), Walk{group, {}, {}, {}});
        w->members.push_back(o);
    }
    for (Walk& w : walks) {
        Vec2 low = centreOf(*w.members.front()), high = low;
        float tallest = 0;
        for (GameObject* o : w.members) {
            const Vec2 c = centreOf(*o);
            low = {std::min(low.x, c.x), std::min(low.y, c.y)};
            high = {std::max(high.x, c.x), std::max(high.y, c.y)};
            tallest = std::max(tallest, drawnHeight(*o));
        }
        w.centre = {(low.x + high.x) / 2, (low.y + high.y) / 2};
        w.height = high.y - low.y + tallest;
        inReadingOrder(w.members, [](GameObject* o) { return centreOf(*o); }, [](GameObject* o) { return drawnHeight(*o); });
    }
    inReadingOrder(walks, [](const Walk& w) { return w.centre; }, [](const Walk& w) { return w.height; });
    objects.clear();
    for (const Walk& w : walks) objects.insert(objects.end(), w.members.begin(), w.members.end());
    // From the start the layer on top names, round to the ones before it.
    if (const GameObject* layer = topLayer(scene))
        if (const auto* start = layer->get<FocusStart>()) {
            const auto at = std::find(objects.begin(), objects.end(), start->first);
            if (at != objects.end()) std::rotate(objects.begin(), at, objects.end());
        }
}

void startFocusAt(GameObject& layer, GameObject& first) {
    auto* start = layer.get<FocusStart>();
    if (!start) start = &layer.add<FocusStart>();
    start->first = &first;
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
        // A layer's named start takes the first focus whatever the key; else Tab starts at the
        // first, Shift+Tab at the last.
        const GameObject* layer = topLayer(scene);
        const bool named = layer && layer->get<FocusStart>() && among.front() == layer->get<FocusStart>()->first;
        to = named || move == FocusMove::Next ? among.front() : move == FocusMove::Previous ? among.back() : startOf(scene, among);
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
