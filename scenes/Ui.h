#pragma once
// Small builders for scene content: the pieces every panel is made of.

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

// The buttons a player can press now, in drawing order: active, interactable, shown, and the
// topmost thing where they stand (not under a panel). A front end that mirrors them for a
// screen reader offers these.
std::vector<GameObject*> pressableButtons(Scene& scene);
// A button in words, for a player who cannot see it: "Undo", "Bowl 3", "Next".
std::string buttonWords(const GameObject& button);

inline constexpr Color kWhite{255, 255, 255, 255};
inline constexpr Color kInk{62, 39, 35, 255};

}  // namespace bowlful::ui
