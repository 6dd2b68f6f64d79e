#pragma once
// Small builders for scene content: the pieces every panel is made of.

#include <functional>
#include <string>
#include <vector>

#include "platform/scene.h"
#include "platform/widgets.h"
#include "scenes/Art.h"

namespace bowlful::ui {

using platform::Color;
using platform::GameObject;
using platform::Scene;
using platform::Vec2;
using platform::Vec3;

// An object at a local position with a rectangle.
GameObject& node(Scene& scene, GameObject& parent, std::string name, Vec2 at, Vec2 size = {});
// An object showing a sprite resource (nullptr sprite shows nothing).
GameObject& image(Scene& scene, GameObject& parent, std::string name, const std::string& sprite, Vec2 at,
                  Vec2 size, Color tint = {255, 255, 255, 255});
GameObject& icon(Scene& scene, GameObject& parent, std::string name, Icon which, Vec2 at, Vec2 size,
                 Color tint = {255, 255, 255, 255});
// A label; `value` is English and shows in the player's language (platform/words.h).
GameObject& text(Scene& scene, GameObject& parent, std::string name, std::string value, Vec2 at, Vec2 size,
                 float fontSize, Color colour = {255, 255, 255, 255});
// A button with a background sprite; its children are added by the caller.
GameObject& button(Scene& scene, GameObject& parent, std::string name, const std::string& sprite, Vec2 at,
                   Vec2 size);
// The word under a round button of the top bar: every one has one, in the bottom bar's style.
GameObject& roundCaption(Scene& scene, GameObject& button, std::string_view english);
// A button showing a pictogram over its sprite, sized to the button.
GameObject& iconButton(Scene& scene, GameObject& parent, std::string name, const std::string& sprite, Icon which,
                       Vec2 at, Vec2 size);
// A panel's round close button ("Close").
GameObject& closeButton(Scene& scene, GameObject& parent, Vec2 at);
// A full-canvas backdrop that keeps presses from what lies beneath (a panel's root).
GameObject& backdrop(Scene& scene, GameObject& parent, std::string name, const std::string& sprite, Vec2 at);
// What a press of the object's button does (the object must hold a button).
void onClick(GameObject& object, std::function<void()> handler);

// The buttons a player can press now, in the order Tab walks them: active, interactable, shown, and the
// topmost thing where they stand (not under a panel). A front end that mirrors them for a
// screen reader offers these.
std::vector<GameObject*> pressableButtons(Scene& scene);

inline constexpr Color kWhite{255, 255, 255, 255};
inline constexpr Color kInk{62, 39, 35, 255};
inline constexpr Color kGreen{76, 217, 100, 255};
inline constexpr Color kGold{255, 193, 7, 255};

}  // namespace bowlful::ui
