#pragma once
// Which board scene plays a level number. From level 7 on, every multiple of 8 is played on
// the next smaller board.

#include <string>

namespace bowlful {

// The last level number: it routes and deals like any other, and winning it plays it again, so
// no level arithmetic ever leaves the int range. A billion levels is beyond any player.
inline constexpr int kLastLevel = 1'000'000'000;

// The level after n: n + 1, except that the last level is followed by itself.
int nextLevel(int n);

// True for 0 and positive multiples of 8 (the name is the game's own).
bool isMultipleof5(int n);

// The board scene for level n ("Level1", "Level2", "Level5" ... "Level14").
std::string sceneForLevel(int n);

}  // namespace bowlful
