/*
 * Small builders that the scenes put their screens together from, each resting on a simpler one:
 * node creates a placed object, image and text give it something to draw, and button makes an
 * image pressable. The returned references point to objects created in the scene, so callers can
 * go on adjusting them. pressableButtons goes the other way and reads a finished scene to find
 * what a player could press now.
 */
#include "scenes/Ui.h"

#include <algorithm>

#include <map>

#include "platform/focus.h"
#include "platform/motion.h"
#include "platform/resources.h"
#include "platform/words.h"
#include "scenes/Skins.h"

namespace bowlful::ui {

GameObject& node(Scene& scene, GameObject& parent, std::string name, Vec2 at, Vec2 size) {
    GameObject& o = scene.create(std::move(name), &parent);
    o.setLocalPosition({at.x, at.y, 0});
    o.size = size;
    return o;
}

GameObject& image(Scene& scene, GameObject& parent, std::string name, const std::string& sprite, Vec2 at,
                  Vec2 size, Color tint) {
    GameObject& o = node(scene, parent, std::move(name), at, size);
    auto& img = o.add<platform::Image>();
    // Looked up by name; registerSkins adds the names of the game's own sprites.
    img.sprite = platform::Resources::sprite(sprite);
    img.color = tint;
    return o;
}

GameObject& icon(Scene& scene, GameObject& parent, std::string name, Icon which, Vec2 at, Vec2 size, Color tint) {
    return image(scene, parent, std::move(name), iconName(which), at, size, tint);
}

GameObject& text(Scene& scene, GameObject& parent, std::string name, std::string value, Vec2 at, Vec2 size,
                 float fontSize, Color colour) {
    GameObject& o = node(scene, parent, std::move(name), at, size);
    auto& t = o.add<platform::Text>();
    // Goes through say(), so the value is treated as a phrase; callers with raw characters pass ""
    // and set the text field themselves.
    t.say(value);
    t.fontSize = fontSize;
    t.color = colour;
    return o;
}

GameObject& button(Scene& scene, GameObject& parent, std::string name, const std::string& sprite, Vec2 at,
                   Vec2 size) {
    GameObject& o = image(scene, parent, std::move(name), sprite, at, size);
    o.add<platform::Button>();
    return o;
}

GameObject& iconButton(Scene& scene, GameObject& parent, std::string name, const std::string& sprite, Icon which,
                       Vec2 at, Vec2 size) {
    GameObject& b = button(scene, parent, std::move(name), sprite, at, size);
    // The icon stays square at 60% of the shorter side: 66 points on a 110 by 110 button.
    const float side = std::min(size.x, size.y) * 0.6f;
    icon(scene, b, "Icon", which, {0, 0}, {side, side});
    return b;
}

GameObject& roundCaption(Scene& scene, GameObject& button, std::string_view english) {
    // Round buttons stand 120 points apart: the words keep a space between them.
    GameObject& caption = text(scene, button, "Caption", "", {0, -68}, {112, 30}, 24);
    caption.get<platform::Text>()->say(english);
    return caption;
}

GameObject& closeButton(Scene& scene, GameObject& parent, Vec2 at) {
    return iconButton(scene, parent, "Close", "button.blue", Icon::Close, at, {110, 110});
}

GameObject& backdrop(Scene& scene, GameObject& parent, std::string name, const std::string& sprite, Vec2 at) {
    GameObject& o = image(scene, parent, std::move(name), sprite, at, {kCanvasWidth, kCanvasHeight});
    // Covers the whole canvas when placed at its middle, so clicks cannot reach what lies beneath
    // an open panel.
    o.get<platform::Image>()->blocksClicks = true;
    return o;
}

void onClick(GameObject& object, std::function<void()> handler) {
    // The object must already have a Button, as those from button, iconButton and closeButton do;
    // the pointer is not checked.
    object.get<platform::Button>()->addListener(std::move(handler));
}

std::vector<GameObject*> pressableButtons(Scene& scene) {
    std::vector<GameObject*> found;
    const auto visit = [&](auto& self, GameObject& o) -> void {
        // Ends the walk for this whole branch, so nothing below a hidden or fully transparent
        // object is considered.
        if (!o.activeInHierarchy() || platform::drawnOpacity(o) <= 0) return;
        if (const auto* b = o.get<platform::Button>(); b && b->interactable) {
            const Vec3 at = o.position();
            // Only the centre is tested: a button counts if it is itself the object hit there. One
            // whose centre lies under an open backdrop is left out, even if an edge still shows.
            if (platform::objectAt(scene, {at.x, at.y}) == &o) found.push_back(&o);
        }
        for (int i = 0; i < o.childCount(); ++i)
            if (GameObject* c = o.child(i)) self(self, *c);
    };
    visit(visit, scene.root());
    platform::sortForFocus(scene, found);  // as Tab walks them in the window
    return found;
}

}  // namespace bowlful::ui
