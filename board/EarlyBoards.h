#pragma once
// The four small boards a new player meets first. Each is the one board with its own
// profile, plus what only it does: named lists for its bowls, tap handlers with fixed
// arguments, the scene-entry check, and on "Level1" and "Level2" the balls walking to their
// slots' new places after the extra bowl.

#include "board/Board.h"

namespace bowlful {

class EarlyBoard : public Board {
public:
    using Board::Board;
    // Tap on bowl n, whose list is `ball`, at grid child indx.
    void Bowl(int n, BallList& ball, int indx);
    BallList& listOf(int bowl) { return LsBall[static_cast<size_t>(bowl)]; }

protected:
    void bindBowlTaps() override;
    // What a tap on the slot of bowl n at grid child indx calls.
    virtual void slotTapped(int n, int indx);
};

// "Level1" and "Level2": three bowls and the extra one; the extra bowl shifts the three slots,
// and the balls follow them.
class ReplacingBoard : public EarlyBoard {
public:
    explicit ReplacingBoard(const BoardProfile& profile);
    BallList& Ball1;
    BallList& Ball2;
    BallList& Ball3;
    BallList& BallAd;
    bool isChangeBow = false;
    float pos1 = 0, pos2 = 0, pos3 = 0;

    void Start() override;
    void Bowl(int n, BallList& ball, int indx, int line);
    void changePosBal();

protected:
    void slotTapped(int n, int indx) override;
    void grantExtraBowl() override;
    void afterGiftMeter() override;
};

class vessel1 : public ReplacingBoard {
public:
    vessel1();
    using Board::checkedLevel;
};

class vessel2 : public ReplacingBoard {
public:
    vessel2();
};

class vessel5 : public EarlyBoard {
public:
    vessel5();
    BallList& BallAd;
    BallList& Ball1;
    BallList& Ball2;
    BallList& Ball3;
    BallList& Ball4;
    BallList& Ball5;
};

class vessel6 : public EarlyBoard {
public:
    vessel6();
    BallList& BallAd;
    BallList& Ball1;
    BallList& Ball2;
    BallList& Ball3;
    BallList& Ball4;
    BallList& Ball5;
    BallList& Ball6;
};

}  // namespace bowlful
