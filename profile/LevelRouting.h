#pragma once
// Which board scene plays a level number. From level 7 on, every multiple of 8 is played on
// the next smaller board.

#include <string>

namespace bowlful {

// True for 0 and positive multiples of 8 (the name is the game's own).
bool isMultipleof5(int n);

// The board scene for level n ("Level1", "Level2", "Level5" ... "Level14").
std::string sceneForLevel(int n);

}  // namespace bowlful
