// Scene data that cannot work is refused when the scene is built, naming scene and value; every
// board scene stands whole in a wide window of any shape.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "board/ChildSlots.h"
#include "platform/harness.h"
#include "platform/motion.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/widgets.h"
#include "profile/LevelRouting.h"
#include "scenes/BoardScene.h"
#include "scenes/BoardSceneLayout.h"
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

// Every board scene in windows from just past 4:3 to 8:1: its bowls stand in the rows the plan
// gives, none over another, between the two bar columns, clear of the dead-end notice and
// inside the canvas above the banner. Rounding the bowls per row down shows here as a row too
// many (pushed off the canvas or onto the notice) or a canvas too narrow for a row.
TEST(WideLayout, EveryBoardSceneStandsWholeInWindowsOfEveryWideShape) {
    struct Box {
        float left, right, bottom, top;
        bool overlaps(const Box& o) const { return left < o.right && o.left < right && bottom < o.top && o.bottom < top; }
    };
    const auto boxOf = [](const platform::GameObject& o, platform::Vec2 size) {
        const platform::Vec3 at = platform::drawnPosition(o);
        return Box{at.x - size.x / 2, at.x + size.x / 2, at.y - size.y / 2, at.y + size.y / 2};
    };
    const auto buttons = [](const platform::GameObject& bar) {
        std::vector<const platform::GameObject*> found;
        for (const auto& c : bar.children())
            if (c->get<platform::Button>()) found.push_back(c.get());
        return found;
    };
    const platform::Vec2 windows[] = {{1400, 1040}, {1280, 800}, {1920, 1080}, {2560, 1080}, {3840, 1080}, {8192, 1024}};
    for (const BoardSceneRow& row : boardScenes()) {
        const std::string& scene = row.data.scene;
        int level = 1;
        while (sceneForLevel(level) != scene && level < 1000) ++level;
        for (const platform::Vec2 window : windows) {
            SCOPED_TRACE(scene + " in " + std::to_string(static_cast<int>(window.x)) + "x" +
                         std::to_string(static_cast<int>(window.y)));
            platform::Harness h;
            registerGameScenes(h.engine());
            h.engine().setOutputSize(window);
            platform::PlayerPrefs::SetInt("levelCurrent", level);
            platform::PlayerPrefs::SetInt("level", level);
            h.load(scene);
            h.frame();
            h.settle();
            ASSERT_EQ(h.engine().activeSceneName(), scene);
            // Before the extra bowl and with it: the plan holds room for it from the start.
            const auto expectWhole = [&] {
                const platform::Vec2 canvas = h.scene().canvasSize();
                EXPECT_NEAR(canvas.x / canvas.y, window.x / window.y, 0.001f) << "laid out wide";
                platform::GameObject& grid = *h.find("Canvas/Scrollview");
                const auto top = buttons(*h.find("Canvas/TopBar")), bottom = buttons(*h.find("Canvas/BottomBar"));
                const int plannedRows = planWideGrid(window.x / window.y, grid.childCount(), static_cast<int>(top.size()),
                                                     static_cast<int>(bottom.size()))
                                            .rows;

                std::vector<Box> bowls;
                std::set<long> rows;
                for (const auto& slot : grid.children()) {
                    if (!slot->activeSelf()) continue;
                    bowls.push_back(boxOf(*slot, kCell));
                    rows.insert(std::lround(platform::drawnPosition(*slot).y));
                }
                EXPECT_LE(static_cast<int>(rows.size()), plannedRows) << "rows of bowls";
                const Box notice = boxOf(*h.find("Canvas/DeadEnd"), h.find("Canvas/DeadEnd")->size);
                // Each bar's column is centred on what stands in it from the window's edge:
                // the level label on the left, the bottom bar on the right.
                const float leftColumn = 2 * platform::drawnPosition(*h.find("Canvas/Board/LevelLabel")).x;
                const float rightColumn =
                    canvas.x - 2 * (canvas.x - platform::drawnPosition(*h.find("Canvas/BottomBar")).x);
                for (size_t i = 0; i < bowls.size(); ++i) {
                    const Box& b = bowls[i];
                    SCOPED_TRACE("bowl " + std::to_string(i));
                    EXPECT_GE(b.left, leftColumn) << "clear of the left column";
                    EXPECT_LE(b.right, rightColumn) << "clear of the right column";
                    EXPECT_LE(b.top, canvas.y);
                    EXPECT_GE(b.bottom, kBannerHeight);
                    EXPECT_FALSE(b.overlaps(notice)) << "the dead-end notice's place";
                    for (size_t j = i + 1; j < bowls.size(); ++j) EXPECT_FALSE(b.overlaps(bowls[j])) << "bowl " << j;
                    for (const platform::GameObject* button : top) {
                        const Box bar = boxOf(*button, button->size);
                        EXPECT_LT(bar.right, b.left) << button->path() << " stands left of the bowls";
                    }
                    for (const platform::GameObject* button : bottom) {
                        const Box bar = boxOf(*button, button->size);
                        EXPECT_GT(bar.left, b.right) << button->path() << " stands right of the bowls";
                    }
                }
            };
            expectWhole();
            if (Board* board = activeBoard(h.scene()); board && board->ui.addBowl) {
                SCOPED_TRACE("with the extra bowl");
                board->rewardedAd->reportLoaded();
                h.frame();
                h.press(board->ui.addBowl->gameObject());
                h.frames(3);
                h.settle();
                ASSERT_TRUE(board->snapshot().extraBowlOpen);
                expectWhole();
            }
        }
    }
}

}  // namespace
}  // namespace bowlful
