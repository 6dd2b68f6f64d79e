// The twelve board scenes: size, deal, completion, rewards, extra-bowl layout, colour rule
// and entry check of each.

#include <algorithm>

#include "board/BoardProfile.h"

namespace bowlful {

namespace {

// Completion covers all N bowls here, so completionLast is not a parameter; colourRule and
// fillSequence keep the BoardProfile defaults unless the caller sets them afterwards.
BoardProfile early(std::string scene, std::string controller, int n, std::optional<int> rmax,
                   RewardTiers tiers, ExtraBowlLayout extra, EntryCheck entry) {
    BoardProfile p;
    p.scene = std::move(scene);
    p.controller = std::move(controller);
    p.design = BoardDesign::Early;
    p.N = n;
    p.boardRmax = rmax;
    p.completionLast = n;
    p.tiers = tiers;
    p.extraBowl = extra;
    p.entryCheck = entry;
    return p;
}

// Leaves design, boardRmax and entryCheck at their defaults.
BoardProfile large(int n, int completionLast, int a, int b, ExtraBowlLayout extra,
                   ColourRule rule) {
    BoardProfile p;
    // Both names come from n, so 7 gives "Level7" and "vessel7"; the scene name must match what
    // sceneForLevel returns.
    p.scene = "Level" + std::to_string(n);
    p.controller = "vessel" + std::to_string(n);
    p.N = n;
    p.completionLast = completionLast;
    p.tiers = {a, b, {35, 25, 20}};
    p.extraBowl = extra;
    p.colourRule = rule;
    return p;
}

std::vector<BoardProfile> makeProfiles() {
    using R = ColourRule;
    std::vector<BoardProfile> v;
    v.push_back(early("Level1", "vessel1", 3, 2, {7, 10, {30, 20, 10}}, {4, {}, {}},
                      EntryCheck::RouteSavedLevel));
    // back() is the entry just added, so this must come before the next push_back.
    v.back().replaceAfterExtraBowl = true;
    v.push_back(early("Level2", "vessel2", 3, 2, {7, 10, {30, 20, 10}}, {4, 60.f, {}},
                      EntryCheck::BackToFirstUnlessSecond));
    // The sequence set below places 8 balls, the 4 per colour that checkSceneData demands for an
    // Rmax of 2.
    v.back().replaceAfterExtraBowl = true;
    // Four, three and one ball: the first-time player meets a bowl that is not full.
    v.back().fillSequence = {{1, 0}, {2, 0}, {3, 0}, {1, 1}, {2, 1}, {1, 2}, {2, 2}, {1, 3}};
    v.push_back(early("Level5", "vessel5", 5, 3, {15, 25, {35, 25, 20}}, {3, 90.f, -100.f},
                      EntryCheck::BackUnlessThird));
    // No Rmax of its own here; checkSceneData separately holds this scene to 4.
    v.push_back(early("Level6", "vessel6", 6, std::nullopt, {20, 25, {35, 25, 20}}, {4, {}, {}},
                      EntryCheck::BackUnlessPastFourth));
    v.push_back(large(7, 7, 25, 35, {4, {}, {}}, R::LastCharacter));
    v.push_back(large(8, 8, 30, 40, {5, 65.f, {}}, R::LastCharacter));
    v.push_back(large(9, 9, 35, 45, {5, {}, {}}, R::LastCharacter));
    // From this board on, completionLast is one less than N.
    v.push_back(large(10, 9, 40, 50, {6, 57.f, {}}, R::LastCharacter));
    v.push_back(large(11, 10, 45, 55, {{}, {}, {}}, R::LastCharacter));
    v.push_back(large(12, 11, 45, 55, {7, 55.f, {}}, R::LastCharacter));
    v.push_back(large(13, 12, 50, 55, {{}, {}, {}}, R::Prefix));
    v.push_back(large(14, 13, 50, 55, {8, 54.f, {}}, R::Prefix));
    return v;
}

}  // namespace

// Built on the first call and never changed, so references and pointers into it stay valid.
const std::vector<BoardProfile>& allProfiles() {
    static const std::vector<BoardProfile> profiles = makeProfiles();
    return profiles;
}

// Matches the exact scene name and returns null when there is none, as for "Level3"; the pointer
// refers into the shared list, so callers must not delete it.
const BoardProfile* findProfile(const std::string& scene) {
    const auto& all = allProfiles();
    auto it = std::find_if(all.begin(), all.end(), [&](const BoardProfile& p) { return p.scene == scene; });
    return it == all.end() ? nullptr : &*it;
}

}  // namespace bowlful
