#pragma once
// The coin wallet: one scene object that survives scene loads and holds the balance in
// memory; every change is stored at once under "Coins".

#include "platform/object.h"

namespace bowlful {

class Game : public platform::Script {
public:
    static Game* Instance;

    int Coins = 0;

    void Awake() override;
    void OnDestroy() override;

    void UseCoins(int amount);  // takes amount, no balance test
    void SetCoins(int amount);  // adds amount
    bool HasEnoughCoins(int amount) const;
};

}  // namespace bowlful
