#pragma once
// The coin wallet: one scene object that survives scene loads and holds the balance in
// memory; every change is stored at once under "Coins".
//
// The balance stays within 0 to kCoinCeiling: what a change would take beyond is dropped
// with a line in the log, so no stored number can overflow. A change that belongs with other
// writes (a purchase and its ownership, a reward and its pending mark) goes in one
// platform::PrefGroup with them (platform/prefs.h).

#include "platform/object.h"

namespace bowlful {

class Game : public platform::Script {
public:
    static Game* Instance;

    // Just under a billion: nine digits on the coin labels, and far enough from the int range
    // that no reward or price can carry a sum past it.
    static constexpr int kCoinCeiling = 999'999'999;

    int Coins = 0;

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
