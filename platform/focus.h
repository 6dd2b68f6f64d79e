#pragma once
// The keyboard's and the gamepad's focus: which button a press of Enter (or A) presses. It is
// the scene's selected element (Scene::selected), so it goes with its scene and with its object.
//
// What may take the focus is what a pointer could press: an active, interactable button, fully
// shown, that is on top at its own centre (so the panel on top is the only layer the focus moves
// in, and nothing hidden under a backdrop is reachable). Moving by a direction picks the nearest
// such button that way, by position, and Tab walks them in reading order: no panel needs tables
// of its own.

#include <vector>

#include "platform/object.h"
#include "platform/scene.h"

namespace platform {

// How the player last gave input. The focus ring, and the guides that point at bowls (the first
// level's hand, the hint), follow the focus only for a player on the keys.
enum class InputKind { Pointer, Keys };
InputKind lastInput();
void setLastInput(InputKind kind);

enum class FocusMove { Up, Down, Left, Right, Next, Previous };

// A container whose buttons Tab walks together, one after the other (a bar of buttons, the
// grid of bowls): the groups come in reading order of where their buttons lie, so a bar that
// stands as a column beside the bowls is walked down to its foot before the bowls.
struct FocusGroup : Component {};

// Where the focus starts on a layer (a panel's backdrop): its first focus and the first Tab
// reaches `first`, wherever it lies (the completion card's NEXT, not the retry left of it).
void startFocusAt(GameObject& layer, GameObject& first);

// Can `object` take the focus now (see above)?
bool focusable(GameObject& object);
// Every object that can take the focus, in the order Tab walks them: reading order (rows from
// the top, each from the left) of the groups and of the buttons in each, from the start the
// layer on top names.
std::vector<GameObject*> focusables(Scene& scene);
// Puts `objects` in that order (the page lists its buttons for screen readers so).
void sortForFocus(Scene& scene, std::vector<GameObject*>& objects);
// The focused object while it can take the focus; nullptr otherwise.
GameObject* focused(Scene& scene);

// Moves the focus and returns where it went. With nothing focused, any move first takes the
// focus to the object nearest the middle of the panel on top, or of what can take the focus
// when no panel is open (Tab: the first in reading order, Shift+Tab the last).
// nullptr when nothing can take the focus; the focus stays put when nothing lies that way.
GameObject* moveFocus(Scene& scene, FocusMove move);

// Presses the focused object's button, with one finger on the screen as a tap has. With nothing
// focused it only takes the focus (as moveFocus), so a stray Enter presses nothing unseen.
// False when nothing was pressed.
bool pressFocused(Scene& scene);

// Puts the focus on `object` when the player is on the keys: a guide showing a bowl to press
// takes the focus there, so Enter does what it shows.
void focusForKeys(GameObject& object);

}  // namespace platform
