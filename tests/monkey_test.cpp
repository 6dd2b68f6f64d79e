// A monkey at the game: seeded random actions in random order, over every board scene, the
// menus, the shops and the ad events, with the game's invariants checked after every one.
// Runs in both builds (the sanitizer build stops at any memory fault or undefined behaviour).
//
// A failure names its seed and step; BOWLFUL_MONKEY_SEED and BOWLFUL_MONKEY_ACTIONS replay one.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "board/Board.h"
#include "core/Solver.h"
#include "core/Tuning.h"
#include "platform/harness.h"
#include "platform/prefs.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/widgets.h"
#include "profile/Game.h"
#include "scenes/BoardScene.h"
#include "scenes/Catalogues.h"

namespace bowlful::testing {
namespace {

using platform::GameObject;
using platform::PlayerPrefs;

// Every amount by which the game moves coins: level rewards (and ten of them after the gift
// ad), the coin bonus, the hint, the draws and the priced skins.
std::set<int> amountsTheGamePays() {
    std::set<int> amounts;
    for (int reward : {35, 25, 20, 30, 10}) {
        amounts.insert(reward);
        amounts.insert(10 * reward);
    }
    amounts.insert(200);
    for (int price : {25, 300, 1000}) amounts.insert(-price);
    for (const BallSkinEntry& e : shopCatalogues().balls)
        if (e.price > 0) amounts.insert(-e.price);
    return amounts;
}

void collectButtons(GameObject& o, std::vector<GameObject*>& out) {
    if (!o.activeInHierarchy()) return;
    if (const auto* b = o.get<platform::Button>(); b && b->interactable) out.push_back(&o);
    for (int i = 0; i < o.childCount(); ++i) collectButtons(*o.child(i), out);
}

class Monkey {
public:
    explicit Monkey(unsigned seed) : rng_(seed), amounts_(amountsTheGamePays()) {
        registerGameScenes(h_.engine());
        scenes_ = h_.engine().sceneNames();
        h_.load(kEntryScene);
        h_.frame();
        coins_ = storedCoins();
        level_ = PlayerPrefs::GetInt("level", 1);
    }

    // One random action; returns what it was, for the failure message.
    std::string act() {
        logSeen_ = platform::Log::lines().size();
        const int pick = below(100);
        Board* b = h_.engine().scene() ? activeBoard(h_.scene()) : nullptr;
        if (pick < 35 && b && b->ui.Scrollview && b->ui.Scrollview->childCount() > 0) {
            const int slot = below(b->ui.Scrollview->childCount());
            if (below(4) == 0) return fingerDrags(*b->ui.Scrollview->child(slot));
            const int touches = below(20) == 0 ? 2 : 1;
            fingerOn(*b->ui.Scrollview->child(slot), touches);
            return "tap slot " + std::to_string(slot) + (touches > 1 ? " with two fingers" : "");
        }
        if (pick < 65) {
            std::vector<GameObject*> buttons;
            collectButtons(h_.scene().root(), buttons);
            if (buttons.empty()) return "no button to press";
            GameObject* o = buttons[static_cast<size_t>(below(static_cast<int>(buttons.size())))];
            const std::string name = o->name();
            fingerOn(*o);
            return "press " + name;
        }
        if (pick < 77 && b) return adEvent(*b);
        if (pick < 90) {
            const int n = 1 + below(30);
            h_.frames(n);
            return "frames " + std::to_string(n);
        }
        if (pick < 94 && b) return win(*b);
        if (pick < 97) {
            const std::string& scene = scenes_[static_cast<size_t>(below(static_cast<int>(scenes_.size())))];
            h_.load(scene);
            h_.frame();
            return "load " + scene;
        }
        // Coins to spend, the way the runner's "set Coins" gives them.
        const int coins = below(5000);
        PlayerPrefs::SetInt("Coins", coins);
        if (Game::Instance) Game::Instance->Coins = coins;
        coins_ = coins;
        return "coins set to " + std::to_string(coins);
    }

    // The invariants; a broken one is a test failure naming `what` led to it.
    void check(const std::string& what) {
        const int stored = storedCoins();
        if (Game::Instance) {
            EXPECT_EQ(Game::Instance->Coins, stored) << what << ": the wallet and the store disagree";
        }
        if (stored - coins_ == tuning::kCoinBonus && !levelRewardPaid(what)) ++coinBonuses_;
        EXPECT_LE(coinBonuses_, coinVideos_) << what << ": more coin bonuses paid than coin-bonus videos shown";
        if (stored != coins_) {
            ++moves_[stored - coins_];
            EXPECT_TRUE(amounts_.count(stored - coins_))
                << what << ": coins moved by " << stored - coins_ << " (" << coins_ << " to " << stored << ")";
        }
        EXPECT_GE(stored, 0) << what;
        coins_ = stored;
        const int level = PlayerPrefs::GetInt("level", 1);
        EXPECT_GE(level, level_) << what << ": the highest level went down";
        level_ = level;

        Board* b = h_.engine().scene() ? activeBoard(h_.scene()) : nullptr;
        if (b) watchRewardedAd(*b);
        // What Next would pay is a reward the card can show: moves and repeated rewards after
        // the win change nothing.
        // A daily puzzle won again on a day won before owes nothing: each day pays once.
        if (b && b->snapshot().completed && !(b->dailyDate() && b->snapshot().reward == 0)) {
            EXPECT_TRUE(amounts_.count(static_cast<int>(b->snapshot().reward))) << what << ": a won level owes " << b->snapshot().reward;
        }
        if (!b || b->ballLists().empty()) return;
        // The board's position is a value it keeps; the balls' heights must tell the same story.
        EXPECT_EQ(describePosition(b->positionByHeight(), b->snapshot().lifted),
                  b->snapshot().position)
            << what << ": the balls lie otherwise than the board's position says";
        std::map<std::string, int> balls;
        for (size_t k = 0; k < b->ballLists().size(); ++k) {
            EXPECT_LE(b->snapshot().balls[k].size(), 4u) << what << ": bowl " << k << " holds more than four";
            for (const GameObject* ball : b->ballLists()[k]) ++balls[ball->tag];
        }
        for (const auto& [tag, n] : balls) EXPECT_EQ(n, 4) << what << ": colour " << tag << " has " << n << " balls";
    }

    // How often coins moved by each amount: rewards and bonuses up, purchases down.
    const std::map<int, int>& coinMoves() const { return moves_; }

private:
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    // A finger where the object is on the screen: whatever lies on top there takes it, as in
    // the window (a panel over the board keeps its bowls from being tapped).
    void fingerOn(GameObject& o, int touches = 1) {
        const platform::Vec3 at = o.position();
        h_.pressAt({at.x, at.y}, touches);
    }

    // A finger dragging: down where `o` is and away, or, with one already down, up where `o`
    // is. Anything may come between the two: frames, an undo, an ad, another scene.
    std::string fingerDrags(GameObject& o) {
        const platform::Vec3 at = o.position();
        if (fingerDown_) {
            fingerDown_ = false;
            h_.pointerUp({at.x, at.y});
            return "drag ends on " + o.name();
        }
        fingerDown_ = true;
        h_.pointerDown({at.x, at.y});
        h_.pointerMove({at.x + 40, at.y + 120});
        return "drag begins on " + o.name();
    }

    static int storedCoins() { return PlayerPrefs::GetInt("Coins", 0); }

    // Counts the videos that open while the coin bonus is the reward asked for, on every
    // rewarded ad the board holds. A new ad is made on a frame; it is shown only by a later
    // press, so it is watched before it can open.
    void watchRewardedAd(Board& b) {
        if (!b.rewardedAd || b.rewardedAd->id() == watchedAd_) return;
        watchedAd_ = b.rewardedAd->id();
        // The ad lives no longer than the board that holds it.
        b.rewardedAd->OnAdOpening.attach([this, &b] { coinVideos_ += b.snapshot().isAdWatchedCoins ? 1 : 0; });
    }

    // A level reward of 20 made tenfold moves the coins by the bonus's 200 too: paid by Next,
    // or by a board that starts with the reward still owed.
    bool levelRewardPaid(const std::string& what) const {
        if (what.find("press NextButton") != std::string::npos) return true;
        const auto& lines = platform::Log::lines();
        for (size_t i = std::min(logSeen_, lines.size()); i < lines.size(); ++i)
            if (lines[i].starts_with("Paid the reward of the level won last")) return true;
        return false;
    }

    // The events an ad network sends, in any order it may: a shown ad's events only while it
    // shows, as the SDK promises, except the reward, which real networks repeat and send late.
    std::string adEvent(Board& b) {
        const int e = below(11);
        if (b.rewardedAd) {
            auto& ad = *b.rewardedAd;
            const bool showing = ad.showing();
            switch (e) {
                case 0: ad.reportLoaded(); return "rewarded loaded";
                case 1: ad.reportFailedToLoad("no fill"); return "rewarded failed";
                case 2: if (showing) return ad.reportOpening(), "rewarded opening"; break;
                case 3: if (showing) return ad.reportFailedToShow("gone"), "rewarded failed to show"; break;
                case 4: return ad.reportEarned(), showing ? "rewarded earned" : "rewarded earned unshown";
                case 5: if (showing) return ad.reportClosed(), "rewarded closed"; break;
                default: break;
            }
        }
        if (b.interstitial) {
            if (e == 6) return b.interstitial->reportLoaded(), "interstitial loaded";
            if (e == 7 && b.interstitial->shown()) return b.interstitial->reportClosed(), "interstitial closed";
            if (e == 8) return b.interstitial->reportFailedToLoad("no fill"), "interstitial failed";
        }
        if (b.bannerView) {
            if (e == 9) return b.bannerView->reportLoaded(), "banner loaded";
            if (e == 10) return b.bannerView->reportFailedToLoad("no fill"), "banner failed";
        }
        return "no ad event";
    }

    // Plays the board to its end by taps, as the runner's play-solution does.
    std::string win(Board& before) {
        h_.settle(120);
        // Frames may have carried out a scene load asked for earlier.
        if (activeBoard(h_.scene()) != &before) return "win: the scene changed first";
        Board& b = before;
        if (b.snapshot().lifted.has_value() || b.snapshot().completed || !b.ui.Scrollview) return "nothing to win";
        const SolveResult r = solve(b.position(), {200'000, 0});
        if (r.outcome != SolveOutcome::Solved) return "no win found";
        for (const rules::Move& m : r.moves) {
            for (int bowl : {m.from, m.to})
                if (GameObject* slot = b.ui.Scrollview->find("Bowl" + std::to_string(bowl))) h_.press(*slot);
            h_.settle(120);
            if (activeBoard(h_.scene()) != &b) break;
        }
        return "win by " + std::to_string(r.moves.size()) + " moves";
    }

    platform::Harness h_;
    std::mt19937 rng_;
    std::vector<std::string> scenes_;
    std::set<int> amounts_;
    int coins_ = 0;
    int level_ = 1;
    std::map<int, int> moves_;
    int watchedAd_ = 0;    // the rewarded ad whose openings are counted
    int coinVideos_ = 0;   // coin-bonus videos shown
    int coinBonuses_ = 0;  // coin bonuses paid
    size_t logSeen_ = 0;   // log lines there before the action
    bool fingerDown_ = false;  // a drag begun and not yet ended
};

int fromEnv(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

TEST(Monkey, TwentyThousandRandomActionsBreakNoInvariant) {
    const int replaySeed = fromEnv("BOWLFUL_MONKEY_SEED", -1);
    const std::vector<unsigned> seeds = replaySeed >= 0 ? std::vector<unsigned>{static_cast<unsigned>(replaySeed)}
                                                        : std::vector<unsigned>{1, 2, 3, 4};
    const int actions = fromEnv("BOWLFUL_MONKEY_ACTIONS", 5000);
    std::map<std::string, int> kinds;  // what the monkey got to do, for the record
    std::map<int, int> coinMoves;
    for (unsigned seed : seeds) {
        Monkey monkey(seed);
        std::vector<std::string> recent;  // the actions that led up to a failure
        for (int step = 0; step < actions; ++step) {
            const std::string what = monkey.act();
            kinds[what.substr(0, what.find(' '))]++;
            recent.push_back(std::to_string(step) + " " + what);
            if (recent.size() > 40) recent.erase(recent.begin());
            monkey.check("seed " + std::to_string(seed) + " step " + std::to_string(step) + " (" + what + ")");
            if (::testing::Test::HasFailure()) {
                std::string trail;
                for (const std::string& r : recent) trail += "  " + r + "\n";
                ADD_FAILURE() << "the last actions:\n" << trail;
                return;
            }
        }
        for (const auto& [amount, n] : monkey.coinMoves()) coinMoves[amount] += n;
    }
    for (const auto& [amount, n] : coinMoves) std::printf("%8d coin moves of %+d\n", n, amount);
    for (const auto& [kind, n] : kinds) std::printf("%8d %s\n", n, kind.c_str());
}

}  // namespace
}  // namespace bowlful::testing
