// Scene data that cannot work is refused when the scene is built, naming scene and value.

#include <gtest/gtest.h>

#include "board/ChildSlots.h"
#include "platform/scene.h"
#include "scenes/BoardScene.h"
#include "scenes/Skins.h"

namespace bowlful {
namespace {

TEST(SceneData, ValuesOutsideWhatABoardCanHoldAreRefusedByName) {
    registerSkins();
    struct Case {
        BoardSceneData data;
        const char* message;
    };
    const Case cases[] = {
        {{"Level12", 11, 6, {57, 60}, 0}, "scene \"Level12\": Rmax 11 is outside 1..10"},
        {{"Level14", 15, 7, {55, 60}, 0}, "scene \"Level14\": Rmax 15 is outside 1..14"},
        {{"Level10", 0, 5, {65, 60}, 0}, "scene \"Level10\": Rmax 0 is outside 1..10"},
        {{"Level6", 3, 3, {110, 60}, 0}, "scene \"Level6\": Rmax 3 must be 4"},
        {{"Level1", 3, 3, {140, 60}, 0}, "scene \"Level1\": Rmax 3 differs from the board's own 2"},
        {{"Level9", 7, 0, {65, 60}, 0}, "scene \"Level9\": column count 0 is below 1"},
    };
    for (const Case& c : cases) {
        try {
            checkSceneData(*findProfile(c.data.scene), c.data);
            ADD_FAILURE() << c.message << " was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    for (const BoardSceneData& d : boardSceneData()) EXPECT_NO_THROW(checkSceneData(*findProfile(d.scene), d));
}

// The children the board reaches by place: one built out of order, or not at all, stops the
// build with the scene, the parent and the slot named.
TEST(SceneData, AChildSlotHoldingAnotherChildIsRefusedByName) {
    platform::Scene scene("Level3");
    platform::GameObject& bar = scene.create("BottomBar", &scene.create("Canvas"));
    platform::GameObject& undo = scene.create("Undo", &bar);
    for (const char* child : {"Icon", "Caption", "Count"}) scene.create(child, &undo);
    const struct {
        platform::ChildSlot slot;
        const char* message;
    } cases[] = {
        {slots::kUndoCount, "scene \"Level3\": child 1 of \"Canvas/BottomBar/Undo\" is \"Caption\", not its \"Count\""},
        {slots::kUndoAdMark, "scene \"Level3\": child 3 of \"Canvas/BottomBar/Undo\" is missing, not its \"Ad\""},
    };
    for (const auto& c : cases) {
        try {
            checkChildSlot("Level3", undo, c.slot);
            ADD_FAILURE() << c.message << " was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    EXPECT_NO_THROW(checkChildSlot("Level3", undo, {2, "Count"}));
}

}  // namespace
}  // namespace bowlful
