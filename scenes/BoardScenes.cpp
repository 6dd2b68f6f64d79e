// The twelve board scenes, a row each: size, deal, rewards, extra-bowl layout,
// colour rule and entry check; the scene's colours and grid; the controller.

#include <algorithm>

#include "board/EarlyBoards.h"
#include "scenes/BoardScene.h"

namespace bowlful {

namespace {

BoardProfile early(std::string scene, std::string controller, int n, std::optional<int> rmax,
                   RewardTiers tiers, ExtraBowlLayout extra, EntryCheck entry) {
    BoardProfile p;
    p.scene = std::move(scene);
    p.controller = std::move(controller);
    p.design = BoardDesign::Early;
    p.N = n;
    p.boardRmax = rmax;
    p.tiers = tiers;
    p.extraBowl = extra;
    p.entryCheck = entry;
    return p;
}

BoardProfile large(int n, int a, int b, ExtraBowlLayout extra,
                   ColourRule rule) {
    BoardProfile p;
    p.scene = "Level" + std::to_string(n);
    p.controller = "vessel" + std::to_string(n);
    p.N = n;
    p.tiers = {a, b, {35, 25, 20}};
    p.extraBowl = extra;
    p.colourRule = rule;
    return p;
}

template <class Controller>
BoardSceneRow row(BoardProfile profile, BoardSceneData data) {
    data.scene = profile.scene;
    return {std::move(profile), std::move(data), [] { return std::unique_ptr<Board>(std::make_unique<Controller>()); }};
}

BoardProfile withFillSequence(BoardProfile p, std::vector<std::pair<int, int>> sequence) {
    p.fillSequence = std::move(sequence);
    return p;
}

BoardProfile replacing(BoardProfile p) {
    p.replaceAfterExtraBowl = true;
    return p;
}

// One row per board scene: its profile, the scene's own values (colours, grid columns,
// spacing, top padding) and its controller. A new board is a row here, a controller class
// and a band of levels in the routing.
std::vector<BoardSceneRow> makeRows() {
    using R = ColourRule;
    // Two bowls stay empty on every large board (Rmax = N - 2); the grids keep two rows.
    std::vector<BoardSceneRow> v;
    v.push_back(row<vessel1>(replacing(early("Level1", "vessel1", 3, 2, {7, 10, {30, 20, 10}}, {4, {}, {}},
                                             EntryCheck::RouteSavedLevel)),
                             {{}, 2, 3, {140, 60}, 0, true}));
    // Four, three and one ball: the first-time player meets a bowl that is not full.
    v.push_back(row<vessel2>(withFillSequence(replacing(early("Level2", "vessel2", 3, 2, {7, 10, {30, 20, 10}},
                                                              {4, 60.f, {}}, EntryCheck::BackToFirstUnlessSecond)),
                                              {{1, 0}, {2, 0}, {3, 0}, {1, 1}, {2, 1}, {1, 2}, {2, 2}, {1, 3}}),
                             {{}, 2, 3, {140, 60}, 0}));
    v.push_back(row<vessel5>(early("Level5", "vessel5", 5, 3, {15, 25, {35, 25, 20}}, {3, 90.f, -100.f},
                                   EntryCheck::BackUnlessThird),
                             {{}, 3, 3, {110, 60}, 0}));
    v.push_back(row<vessel6>(early("Level6", "vessel6", 6, std::nullopt, {20, 25, {35, 25, 20}}, {4, {}, {}},
                                   EntryCheck::BackUnlessPastFourth),
                             {{}, 4, 3, {110, 60}, 0}));
    v.push_back(row<vessel7>(large(7, 25, 35, {4, {}, {}}, R::LastCharacter), {{}, 5, 4, {90, 60}, 0}));
    v.push_back(row<vessel8>(large(8, 30, 40, {5, 65.f, {}}, R::LastCharacter), {{}, 6, 4, {90, 60}, 0}));
    v.push_back(row<vessel9>(large(9, 35, 45, {5, {}, {}}, R::LastCharacter), {{}, 7, 5, {65, 60}, 0}));
    v.push_back(row<vessel10>(large(10, 40, 50, {6, 57.f, {}}, R::LastCharacter), {{}, 8, 5, {65, 60}, 0}));
    v.push_back(row<vessel11>(large(11, 45, 55, {{}, {}, {}}, R::LastCharacter), {{}, 9, 6, {57, 60}, 0}));
    v.push_back(row<vessel12>(large(12, 45, 55, {7, 55.f, {}}, R::LastCharacter), {{}, 10, 6, {57, 60}, 0}));
    v.push_back(row<vessel13>(large(13, 50, 55, {{}, {}, {}}, R::Prefix), {{}, 11, 7, {55, 60}, 0}));
    v.push_back(row<vessel14>(large(14, 50, 55, {8, 54.f, {}}, R::Prefix), {{}, 12, 7, {55, 60}, 0}));
    return v;
}

}  // namespace

const std::vector<BoardSceneRow>& boardScenes() {
    static const std::vector<BoardSceneRow> rows = makeRows();
    return rows;
}

const std::vector<BoardSceneData>& boardSceneData() {
    static const std::vector<BoardSceneData> data = [] {
        std::vector<BoardSceneData> v;
        for (const BoardSceneRow& r : boardScenes()) v.push_back(r.data);
        return v;
    }();
    return data;
}

const BoardSceneRow* findBoardScene(const std::string& scene) {
    const auto& all = boardScenes();
    auto it = std::find_if(all.begin(), all.end(), [&](const BoardSceneRow& r) { return r.profile.scene == scene; });
    return it == all.end() ? nullptr : &*it;
}

const BoardProfile* findProfile(const std::string& scene) {
    const BoardSceneRow* r = findBoardScene(scene);
    return r ? &r->profile : nullptr;
}

}  // namespace bowlful
