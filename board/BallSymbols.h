#pragma once
// The symbols switch, free beside sound and vibration: while it is on, every ball wears its
// colour's own symbol over whatever sheet the player picked, so players who tell colours
// apart poorly can read the board by shape. Kept in the store ("IsSymbols", off unless set).
// The script sits on the switch's button; the board's balls keep their sprites and tags.

#include "platform/object.h"
#include "platform/widgets.h"

namespace bowlful {

class Board;

// The symbol of colour c: colour 0 the circle, 1 the square ... (the front end draws them).
inline constexpr int ballSymbol(int colour) { return colour + 1; }

class BallSymbols : public platform::Script {
public:
    Board* board = nullptr;  // set by the scene; the board of the same scene outlives no frame of it

    void Start() override;   // binds the button and shows its off mark
    void Update() override;  // every ball shows or hides its symbol as the switch says

    void ClickSymbols();  // toggles the switch
    static bool on();

private:
    void showOffMark();
};

}  // namespace bowlful
