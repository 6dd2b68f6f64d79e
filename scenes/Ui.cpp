/*
 * Builds scene objects in layers: node makes the bare object, image and text add a widget to it,
 * and button, iconButton and backdrop build on image. Each returns the new object, so callers can
 * hang children on it or attach a handler with onClick. pressableButtons and buttonWords work the
 * other way, reading a finished scene to find which buttons can be pressed and what to call them.
 */
#include "scenes/Ui.h"

#include <algorithm>

#include <map>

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
    // The icon is a square of 60% of the shorter side, so it fits wide and tall buttons alike: the
    // 110 by 110 close button gets a 66 by 66 icon.
    const float side = std::min(size.x, size.y) * 0.6f;
    icon(scene, b, "Icon", which, {0, 0}, {side, side});
    return b;
}

GameObject& closeButton(Scene& scene, GameObject& parent, Vec2 at) {
    return iconButton(scene, parent, "Close", "button.blue", Icon::Close, at, {110, 110});
}

GameObject& backdrop(Scene& scene, GameObject& parent, std::string name, const std::string& sprite, Vec2 at) {
    GameObject& o = image(scene, parent, std::move(name), sprite, at, {kCanvasWidth, kCanvasHeight});
    o.get<platform::Image>()->blocksClicks = true;
    return o;
}

// The handler stays with the button, so whatever it captures by reference must live as long as the
// button can be pressed.
void onClick(GameObject& object, std::function<void()> handler) {
    object.get<platform::Button>()->addListener(std::move(handler));
}

std::vector<GameObject*> pressableButtons(Scene& scene) {
    std::vector<GameObject*> found;
    // A lambda cannot call itself by name, so it receives itself as the first argument. Parents
    // come before their children, and children in index order, which gives the drawing order.
    const auto visit = [&](auto& self, GameObject& o) -> void {
        // Returning here drops the whole subtree, so the children of a hidden or fully transparent
        // object are not visited.
        if (!o.activeInHierarchy() || platform::drawnOpacity(o) <= 0) return;
        if (const auto* b = o.get<platform::Button>(); b && b->interactable) {
            const Vec3 at = o.position();
            // Only the point at the button's own position is tested: a button covered there is
            // left out even if its edges show, and one covered only at an edge is kept.
            if (platform::objectAt(scene, {at.x, at.y}) == &o) found.push_back(&o);
        }
        // Children are visited whether or not this object is a button, since buttons sit at
        // different depths inside panels.
        for (int i = 0; i < o.childCount(); ++i)
            if (GameObject* c = o.child(i)) self(self, *c);
    };
    visit(visit, scene.root());
    return found;
}

// The table comes first, so a listed name wins over the button's caption. Then come bowl names,
// where digits alone must follow "Bowl": "Bowl12" fills the pattern with 12, while "BowlShop"
// falls through to its caption. The length check keeps out a plain "Bowl", which has no digits but
// would pass the search for other characters.
std::string buttonWords(const GameObject& button) {
    // By the names the scenes give their buttons; the words as their captions and icons say them.
    static const std::map<std::string, std::string> words = {
        {"Sound", platform::english("Sound")}, {"Vibrate", platform::english("Vibration")},
        {"Symbols", platform::english("Symbols")}, {"Undo", platform::english("Undo")},
        {"AddBowl", platform::english("Add a bowl")}, {"AddCoins", platform::english("Bonus coins")},
        {"Hint", platform::english("Hint")}, {"Restart", platform::english("Retry")},
        {"NextButton", platform::english("Next")}, {"RestartButton", platform::english("Retry")},
        {"buttonGift", platform::english("Gift")}, {"Shop", platform::english("Shop")},
        {"Menu", platform::english("Menu")}, {"Claim", platform::english("Claim")},
        {"Draw", platform::english("Draw")}, {"Buy", platform::english("Buy")},
        {"Select", platform::english("Select")}, {"Close", platform::english("Close")},
        {"Back", platform::english("Back")}, {"Home", platform::english("Home")},
    };
    const std::string& name = button.name();
    if (const auto w = words.find(name); w != words.end()) return platform::tr(w->second);
    // The bowls: "Bowl1" ... and the extra bowl "Bowl0".
    if (name.size() > 4 && name.rfind("Bowl", 0) == 0 && name.find_first_not_of("0123456789", 4) == std::string::npos)
        return name == "Bowl0" ? platform::tr("Extra bowl") : platform::tr("Bowl {}", {name.substr(4)});
    // Anything else says its caption, or failing that its name.
    if (const GameObject* caption = button.find("Caption"))
        if (const auto* t = caption->get<platform::Text>(); t && !t->text.empty()) return t->text;
    // Reached when there is no caption object, no text on it or an empty text; the name is
    // returned as it stands, untranslated.
    return name;
}

}  // namespace bowlful::ui
