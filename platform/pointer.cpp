/*
 * Turns one press into a click or a drag. down() records the start point and the object there,
 * move() chooses between the two once the slop is passed, and up() or cancel() finishes and resets
 * all state. Object pointers kept between calls are paired with life tokens, checked before use.
 */
#include "platform/pointer.h"

#include <cmath>

#include "platform/motion.h"
#include "platform/widgets.h"

namespace platform {

GameObject* PointerPress::down(Scene& scene, Vec2 at) {
    // A drag whose release never came (the mouse let go outside the window) ends over nothing.
    cancel();
    start_ = at;
    object_ = objectAt(scene, at);
    if (object_) alive_ = object_->lifeToken();
    return object_;
}

GameObject* PointerPress::pressed() const { return object_ && !alive_.expired() && !dragging_ ? object_ : nullptr; }

void PointerPress::move(Vec2 at) {
    if (dragging_) {
        if (carried_ && !carriedAlive_.expired()) carry(*carried_, at);
        return;
    }
    GameObject* o = pressed();
    // Exactly 24 points is still a tap; a move of (18, 16), about 24.08, goes on to try a drag.
    if (!o || tapOnly_ || std::hypot(at.x - start_.x, at.y - start_.y) <= kDragSlopPoints) return;
    auto* drag = o->get<Draggable>();
    auto* button = o->get<Button>();
    GameObject* what = drag && drag->onBegin && button && button->interactable ? drag->onBegin() : nullptr;
    if (!what) {
        // Latched until the press is reset, so later moves don't call onBegin again.
        tapOnly_ = true;
        return;
    }
    dragging_ = true;
    carried_ = what;
    carriedAlive_ = what->lifeToken();
    carry(*what, at);
}

bool PointerPress::up(Scene& scene, Vec2 at) {
    if (dragging_) return endDrag(objectAt(scene, at));
    Button* b = hitTest(scene, at);
    const bool tapped = b && &b->gameObject() == pressed() && b->click();
    *this = {};
    return tapped;
}

void PointerPress::cancel() {
    if (dragging_) endDrag(nullptr);
    *this = {};
}

bool PointerPress::endDrag(GameObject* over) {
    if (carried_ && !carriedAlive_.expired()) letGo(*carried_);
    // The drag's object went with its scene while the finger was down: nothing to end.
    const bool live = !alive_.expired();
    // Copied before the reset clears it; onEnd then runs with this press already idle.
    GameObject* from = object_;
    *this = {};
    auto* drag = live ? from->get<Draggable>() : nullptr;
    if (drag && drag->onEnd) drag->onEnd(over);
    return live;
}

}  // namespace platform
