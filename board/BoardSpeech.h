#pragma once
// The board in words, for players who listen to it rather than look (a screen reader): the
// bowls as lists of balls by colour name, what the last tap did, and the card's result. Read
// from the board's snapshot alone, so every front end says the same.

#include <string>
#include <vector>

#include "board/Board.h"

namespace bowlful {

// The English names the sentences use for balls: a colour's by its index (the ball's tag) in
// the sheet the balls wear, a symbol's by its number - 1. platform::tr takes each to the
// player's language.
struct BallWords {
    std::vector<std::string> colours;
    std::vector<std::string> symbols;
};

// One ball: "red", or "red circle" while it wears a symbol.
std::string sayBall(const Board::Snapshot::Ball& ball, const BallWords& words);
// One bowl's balls from the bottom up: "Bowl 3: red, red, blue." ("Extra bowl: empty.").
std::string sayBowl(const Board::Snapshot& board, int bowl, const BallWords& words);
// What changed from `before` to `now`, in sentences: the whole board when a level starts
// (no `before`, or another level), the bowls a move touched and what it did ("Bowl 3: red,
// red, blue. Blue lifted from bowl 3."), the card's result once it shows. Empty when nothing
// the player hears of changed, or while the balls are being dealt.
std::string sayChange(const Board::Snapshot* before, const Board::Snapshot& now, const BallWords& words);

}  // namespace bowlful
