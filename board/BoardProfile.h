#pragma once
// What differs between the twelve board scenes, as data. The table itself lives with the
// scene content, a row per scene (scenes/BoardScenes.cpp).

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bowlful {

enum class BoardDesign { ListOfLists, Early };

// How a ball's colour index is read back from the name of the sprite it wears.
enum class ColourRule {
    LastCharacter,  // the name's last character as one digit: colours 0 to 9 only
    Prefix,         // the whole number after "<sheet>_"
};

// The switch an early board makes when it is created, from the saved level.
enum class EntryCheck {
    None,
    RouteSavedLevel,         // "Level1": a saved level other than 1 goes to its board
    BackToFirstUnlessSecond, // "Level2": saved 1 and highest not 2 goes to "Level1"
    BackUnlessThird,         // "Level5": unless highest is 3, saved 2 or 1 go back
    BackUnlessPastFourth,    // "Level6": unless highest is above 4, saved 2 or 1 go back
};

struct RewardTiers {
    int a = 0;  // moves up to a pay coins[0]
    int b = 0;  // moves up to b pay coins[1]; more pay coins[2]
    int coins[3] = {35, 25, 20};

    int rewardFor(float moves) const {
        if (moves <= static_cast<float>(a)) return coins[0];
        if (moves <= static_cast<float>(b)) return coins[1];
        return coins[2];
    }
};

// Set on the board grid when the extra bowl is granted; empty fields keep the scene's value.
struct ExtraBowlLayout {
    std::optional<int> columns;
    std::optional<float> spacingX;
    std::optional<float> paddingTop;
};

struct BoardProfile {
    std::string scene;       // "Level10"
    std::string controller;  // "vessel10"
    BoardDesign design = BoardDesign::ListOfLists;
    int N = 0;  // highest bowl number; the scene has N + 1 slots
    // Colours of a level when the board sets them itself; otherwise the scene supplies Rmax.
    std::optional<int> boardRmax;
    // Uneven deal as (bowl, layer) calls, in order; empty: layer by layer over bowls 1..Rmax.
    std::vector<std::pair<int, int>> fillSequence;
    RewardTiers tiers;
    ExtraBowlLayout extraBowl;
    // "Level1" and "Level2": freeze the balls and walk them to their slots' new x afterwards.
    bool replaceAfterExtraBowl = false;
    ColourRule colourRule = ColourRule::LastCharacter;
    EntryCheck entryCheck = EntryCheck::None;

    int nBow() const { return N + 1; }
    // Highest colour count a scene may supply: bowls 1..N, and ten under the one-digit rule.
    int maxRmax() const {
        int m = design == BoardDesign::Early ? std::min(N, 7) : N;
        return colourRule == ColourRule::LastCharacter ? std::min(m, 10) : m;
    }
};

// The profile of a board scene; nullptr for a name that is not a board scene.
const BoardProfile* findProfile(const std::string& scene);

}  // namespace bowlful
