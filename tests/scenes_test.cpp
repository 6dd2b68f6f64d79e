// Scene data that cannot work is refused when the scene is built, naming scene and value.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace bowlful
