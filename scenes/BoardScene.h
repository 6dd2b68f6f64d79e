#pragma once
// The content of the twelve board scenes: one builder, driven by each scene's data.

#include <memory>
#include <string>
#include <vector>

#include "board/Board.h"
#include "core/Deal.h"
#include "platform/scene.h"

namespace bowlful {

// What a board scene supplies on top of its profile: colours and the grid's own layout.
struct BoardSceneData {
    std::string scene;
    int Rmax = 0;  // colours; on the boards that set Rmax themselves, the balls placed for it
    int columns = 3;
    platform::Vec2 spacing;  // horizontal, vertical
    float paddingTop = 0;
    bool teachesFirstMove = false;  // a hand shows a new player's first move
};

// A board scene whole: its profile, its own values and its controller (scenes/BoardScenes.cpp).
struct BoardSceneRow {
    BoardProfile profile;
    BoardSceneData data;
    std::unique_ptr<Board> (*make)();
};

const std::vector<BoardSceneRow>& boardScenes();
const BoardSceneRow* findBoardScene(const std::string& scene);  // nullptr for another name
const std::vector<BoardSceneData>& boardSceneData();             // every row's data, in order

// Ball and bowl geometry, shared by every scene (pixels).
inline constexpr float kBallRadius = 29;
inline constexpr float kBowlInnerHeight = 4 * 2 * kBallRadius + 22;  // the glass inside a bowl
inline constexpr platform::Vec2 kCell{86, 340};
inline constexpr float kBowlFloorY = -150;  // top of the floor, relative to the slot centre
inline constexpr float kAnchorY = 140;      // the lifted ball hovers here
// Where things stand on the canvas: the bowls centred in the play area, the boost buttons
// below it, and the banner's 150 px strip at the very bottom.
inline constexpr float kPlayAreaCentreY = 1040;
inline constexpr float kBottomBarY = 390;

// Throws std::invalid_argument naming the scene, the parent and the slot when the child at the
// slot's place under `parent` is missing or built under another name (board/ChildSlots.h).
void checkChildSlot(const std::string& scene, const platform::GameObject& parent, platform::ChildSlot slot);

// Throws std::invalid_argument naming the scene and the value when the data cannot work.
void checkSceneData(const BoardProfile& profile, const BoardSceneData& data);

// Builds a board scene; the board controller is the scene's own vessel class.
void buildBoardScene(platform::Scene& scene, const BoardSceneRow& row);

// Every game scene and every skin, registered on the engine.
void registerGameScenes(platform::Engine& engine);

// The scene the game opens at launch.
inline constexpr const char* kEntryScene = "Level1";

// How level n is dealt: its board's colours, bowls and deal order (as the board deals it).
DealShape dealShapeForLevel(int level);
// How a board scene deals ("Level10"): the same for a level and for the daily puzzle on it.
DealShape dealShapeForScene(const std::string& scene);

// The board controller of the active scene (nullptr when there is none).
Board* activeBoard(platform::Scene& scene);

}  // namespace bowlful
