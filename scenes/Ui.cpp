#include "scenes/Ui.h"

#include "platform/resources.h"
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

}  // namespace bowlful::ui
