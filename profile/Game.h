#pragma once
// The coin wallet: one scene object that survives scene loads and holds the balance in
// memory; every change is stored at once under "Coins". Being the one object that lives from
// the first board to the host's end, it also keeps what the run remembers across boards: the
// last win, for the statistics screen's notes on it. A new host starts with neither.
//
// The balance stays within 0 to kCoinCeiling: what a change would take beyond is dropped
// with a line in the log, so no stored number can overflow. A change that belongs with other
// writes (a purchase and its ownership, a reward and its pending mark) goes in one
// platform::PrefGroup with them (platform/prefs.h).

#include <optional>

#include "platform/object.h"
#include "profile/DailyShare.h"
#include "profile/Statistics.h"

namespace bowlful {

class Game : public platform::Script {
public:
    static Game* Instance;

    // Just under a billion: nine digits on the coin labels, and far enough from the int range
    // that no reward or price can carry a sum past it.
    static constexpr int kCoinCeiling = 999'999'999;

    int Coins = 0;
    // The last win of this run, written by the board that won it.
    std::optional<WinNote> lastWin;
    // The last daily puzzle won in this run, and the last text the player shared.
    std::optional<daily::Result> lastDailyWin;
    std::optional<std::string> lastShared;

    // The run's last win; none before one, or with no wallet yet.
    static std::optional<WinNote> lastWinOfRun() { return Instance ? Instance->lastWin : std::nullopt; }

    void Awake() override;
    void OnDestroy() override;

    void UseCoins(int amount);  // takes amount, no balance test
    void SetCoins(int amount);  // adds amount
    bool HasEnoughCoins(int amount) const;

    // A won level's reward: added to the balance and no longer pending, in one commit.
    void PayLevelReward(int amount);
    // The reward a game that ended on the completion panel left pending, paid once.
    void PayPendingReward();

private:
    void changeBy(long long amount);
};

}  // namespace bowlful
