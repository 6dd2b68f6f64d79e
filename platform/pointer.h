#pragma once
// A press of a finger or the mouse, from going down to coming up: a tap, or a drag once it has
// moved further than kDragSlopPoints from where it went down. The window, the page and the
// runner all feed their presses through this, so they tap and drag alike.

#include <functional>
#include <memory>

#include "platform/object.h"
#include "platform/types.h"

namespace platform {

// How far a press may wander (canvas points; the canvas is 1080 wide) and still be a tap: a
// finger never comes up quite where it went down.
inline constexpr float kDragSlopPoints = 24.0f;

// What a drag from an object does; on an object with a button. Objects without one are
// pressed and tapped as ever.
class Draggable : public Component {
public:
    // The press on the object became a drag: the object drawn under the pointer until the
    // release, or nullptr when there is nothing to drag (the press then stays a tap).
    std::function<GameObject*()> onBegin;
    // The drag came up over `over`: the topmost object there with a button or a click-blocking
    // image (objectAt), or nullptr where there is none.
    std::function<void(GameObject* over)> onEnd;
};

// One finger's or the mouse's press, fed by a front end as it comes.
class PointerPress {
public:
    // Goes down at `at` on the topmost object there with a button or a click-blocking image
    // (objectAt); returns it, or nullptr over nothing. A drag still held ends first, over nothing.
    GameObject* down(Scene& scene, Vec2 at);
    // Moves to `at`. Beyond the slop, a press on a draggable object begins its drag; a drag
    // draws what it carries there.
    void move(Vec2 at);
    // Comes up at `at`. A tap clicks the button there when it is the one pressed; a drag ends
    // over what is there. True when either happened.
    bool up(Scene& scene, Vec2 at);
    // Ends the press where nothing takes it (something else took the release): a drag ends
    // over nothing, a tap taps nothing.
    void cancel();

    // The object pressed, while it lives and the press is a tap; nullptr once it drags.
    GameObject* pressed() const;
    bool dragging() const { return dragging_; }

private:
    bool endDrag(GameObject* over);

    GameObject* object_ = nullptr;
    std::weak_ptr<const char> alive_;
    GameObject* carried_ = nullptr;
    std::weak_ptr<const char> carriedAlive_;
    Vec2 start_;
    bool dragging_ = false;
    bool tapOnly_ = false;  // past the slop with nothing to drag: a tap, as on any button
};

}  // namespace platform
