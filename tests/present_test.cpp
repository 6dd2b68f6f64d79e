// The scene shows the board's state after every kind of change. A seeded run of random actions
// on early and large boards (taps that lift, drop, refuse or put back, undos, loaded positions,
// the extra bowl and its re-flow, ball skins), and after each, once the balls have settled,
// every slot's balls by height are the state's bowl, each wearing its colour.
// A failure names the board, the seed, the step and the action.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "board_fixture.h"
#include "platform/ads.h"
#include "platform/resources.h"
#include "profile/Keys.h"

namespace bowlful::testing {
namespace {

class Present : public BoardFixture {
protected:
    std::mt19937 rng;
    int below(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

    int randomBowlInPlay() {
        const rules::Position& p = board().position();
        for (;;)
            if (const int k = below(static_cast<int>(p.bowls.size())); rules::inPlay(p, k)) return k;
    }

    // A position of the same balls, dealt at random over the bowls in play, sometimes one lifted.
    std::string randomPosition() {
        rules::Position p = board().position();
        rules::BowlTags balls;
        for (auto& bowl : p.bowls) {
            balls.insert(balls.end(), bowl.begin(), bowl.end());
            bowl.clear();
        }
        std::shuffle(balls.begin(), balls.end(), rng);
        for (const rules::Tag& ball : balls)
            for (;;) {
                const int k = below(static_cast<int>(p.bowls.size()));
                auto& bowl = p.bowls[static_cast<size_t>(k)];
                if ((k == 0 && !p.extraBowlOpen) || bowl.size() >= rules::kBowlCapacity) continue;
                bowl.push_back(ball);
                break;
            }
        std::optional<int> lifted;
        if (const int k = below(static_cast<int>(p.bowls.size())); below(3) == 0 && !p.bowls[static_cast<size_t>(k)].empty())
            lifted = k;
        return describePosition(p, lifted);
    }

    std::string act() {
        Board& b = board();
        switch (below(10)) {
            case 0:
            case 1:
            case 2: {  // a lift, a drop, a refusal or a ball put back, as the state stands
                const int k = randomBowlInPlay();
                tap(k);
                return "tap " + std::to_string(k);
            }
            case 3:
            case 4: {  // a drop the bowl takes
                const auto moves = rules::legalMoves(b.position());
                if (moves.empty() || b.state().lifted) return "no move";
                const rules::Move m = moves[static_cast<size_t>(below(static_cast<int>(moves.size())))];
                tap(m.from);
                tap(m.to);
                return "move " + std::to_string(m.from) + " to " + std::to_string(m.to);
            }
            case 5:
            case 6:
                press("Canvas/BottomBar/Undo");
                return "undo";
            case 7: {
                const std::string text = randomPosition();
                const std::string error = b.load(text);
                return "load " + text + (error.empty() ? "" : " (refused: " + error + ")");
            }
            case 8:  // the extra bowl by its ad: the grid re-flows, the balls follow their slots
                if (b.snapshot().extraBowlOpen) return "extra bowl open already";
                b.rewardedAd->reportLoaded();
                h.frame();
                press("Canvas/BottomBar/AddBowl");
                h.frames(3);
                return "extra bowl";
            default: {
                static const char* const sheets[] = {"A", "B", "C", "S"};
                const std::string sheet = sheets[below(4)];
                platform::PlayerPrefs::SetString(keys::kStrBall, sheet);
                h.frame();
                return "skin " + sheet;
            }
        }
    }

    // What the scene shows, bowl by bowl, beside the state; empty when they agree.
    std::string sceneAgainstState() {
        const Board& b = board();
        const std::string onScreen = describePosition(b.positionByHeight(), b.state().lifted);
        if (onScreen != b.snapshot().position) return "the scene shows " + onScreen + ", the state is " + b.snapshot().position;
        // The sheet the player chose (the board's own record of it lags on some boards).
        const std::string worn = platform::PlayerPrefs::GetString(keys::kStrBall, keys::kStrBallDefault);
        const auto sheet = platform::Resources::loadAll(worn);
        for (int k = 0; k < b.nBow; ++k)
            for (const platform::GameObject* ball : b.ballsBottomUp(k)) {
                const auto* image = ball->get<platform::Image>();
                const size_t c = static_cast<size_t>(std::stoi(ball->tag)) + 1;
                if (!image || c >= sheet.size() || image->sprite != sheet[c])
                    return "a ball of colour " + ball->tag + " in bowl " + std::to_string(k) + " does not wear it in sheet " + worn;
            }
        return {};
    }
};

TEST_F(Present, TheBallsShowTheStateAfterEveryKindOfChange) {
    struct Scene {
        const char* name;
        int levelCurrent;  // one the scene's entry check keeps on this board
    };
    for (const Scene& s : {Scene{"Level1", 1}, Scene{"Level2", 2}, Scene{"Level5", 3}, Scene{"Level6", 5},
                           Scene{"Level7", 30}, Scene{"Level10", 30}, Scene{"Level14", 30}}) {
        for (const unsigned seed : {1u, 2u, 3u}) {
            rng.seed(seed);
            platform::PlayerPrefs::SetString(keys::kStrBall, "A");
            Board& b = open(s.name, s.levelCurrent, s.levelCurrent);
            b.dealNow();
            h.settle();
            ASSERT_EQ(b.profile().scene, s.name) << "the entry check sent the board on";
            for (int step = 0; step < 50 && !b.snapshot().completed; ++step) {
                platform::Log::clear();
                const std::string what = act();
                h.settle();
                const std::string differs = sceneAgainstState();
                ASSERT_EQ(differs, "") << s.name << ", seed " << seed << ", step " << step << ": " << what;
                // Only a loaded position is laid out; every other change shows by the ball it moved.
                for (int k = 0; k < b.nBow; ++k)
                    ASSERT_EQ(logCount(bowlRepairedLog(k)), 0) << s.name << ", seed " << seed << ", step " << step << ": " << what;
            }
        }
    }
}

}  // namespace
}  // namespace bowlful::testing
