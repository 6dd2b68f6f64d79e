/*
 * Maps a level number to the board scene that plays it, through fixed cases for the first levels
 * and bands above them.
 */
#include "profile/LevelRouting.h"

namespace bowlful {

int nextLevel(int n) { return n < kLastLevel ? n + 1 : kLastLevel; }

bool isMultipleof5(int n) { return n >= 0 && n % 8 == 0; }

std::string sceneForLevel(int n) {
    if (n == 2) return "Level2";
    if (n == 1) return "Level1";
    if (n == 5 || n == 6) return "Level6";
    if (n == 3 || n == 4) return "Level5";
    const bool smaller = isMultipleof5(n);
    // Bands of levels and their board; a multiple of 8 goes one board down.
    struct Band {
        int first, last, board;
    };
    static constexpr Band bands[] = {{7, 12, 7},     {13, 40, 8},    {41, 100, 9},  {101, 130, 10},
                                     {131, 160, 11}, {161, 200, 12}, {201, 250, 13}};
    // Level 16 falls in 13 to 40, board 8, and as a multiple of 8 gets "Level7".
    for (const Band& b : bands)
        if (n >= b.first && n <= b.last)
            return "Level" + std::to_string(smaller ? b.board - 1 : b.board);
    // Reached above 250, and also by 0 or below.
    return smaller ? "Level13" : "Level14";
}

}  // namespace bowlful
