#pragma once
// How the board screen stands in its window. Built as a phone column (the portrait canvas);
// in a window wider than 4:3 the top bar becomes a column on the left, the bottom bar one on
// the right, and the bowls take the middle at the full height, so they are drawn larger. In a
// window taller than the phone column (a 20:9 phone) the column grows: the top bar at the top,
// the bowls centred in what is left. A panel over the whole canvas (the completion card, a
// shop, the level menu) is made for the phone column; it is fitted to whatever the screen
// stands in, so opening one never re-lays the board. The choice follows the front end's output
// size every frame: a resized window re-lays at once.

#include <vector>

#include "platform/object.h"
#include "platform/scene.h"
#include "scenes/BoardScene.h"

namespace bowlful {

// Wider than this (width over height), the screen is laid out wide.
inline constexpr float kWideAspect = 4.0f / 3.0f;

// The wide canvas for a window of `aspect` (width over height) holding `bowls` bowls: the
// smallest rectangle of that shape that holds both bar columns and the bowls in the rows that
// draw them largest. Its height is the canvas points across the output's height.
struct WideGrid {
    platform::Vec2 canvas;
    int rows = 1;
};
WideGrid planWideGrid(float aspect, int bowls, int topBarButtons, int bottomBarButtons);

class BoardSceneLayout : public platform::Script {
public:
    // The objects it places, set by the board scene's builder (objects of the same scene).
    platform::GameObject* canvas = nullptr;
    platform::GameObject* background = nullptr;
    platform::GameObject* levelLabel = nullptr;
    platform::GameObject* topBar = nullptr;
    platform::GameObject* bottomBar = nullptr;
    platform::GameObject* grid = nullptr;
    platform::GameObject* deadEnd = nullptr;
    std::vector<platform::GameObject*> hintMarks;
    Board* board = nullptr;
    const BoardSceneData* data = nullptr;

    // Right after the scene is built: the first picture is laid out for the window already.
    void Awake() override;
    void Update() override;
    // The window changed shape, and the screen is not re-laid yet.
    bool busy() const override;

    bool wide() const { return wide_; }

private:
    struct Placed {
        platform::GameObject* object;
        platform::Vec3 local;  // as built: the portrait place
        platform::Vec2 size;
    };
    // The canvas the scene should be laid out in now.
    platform::Vec2 wanted() const;
    void layOut(platform::Vec2 canvas);
    void layOutPortrait();
    void layOutWide(platform::Vec2 canvas);
    void layOutTall(platform::Vec2 canvas);
    void fitPanels();
    void relayGrid();

    std::vector<Placed> portrait_;
    platform::Vec2 laidOut_;
    bool wide_ = false;
};

}  // namespace bowlful
