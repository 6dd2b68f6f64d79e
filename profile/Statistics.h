#pragma once
// What the player has done, kept in the store: the counters of the statistics screen and, for
// each won level, the fewest moves it took and whether it was won in par. Moves are the ones
// the completion card shows: drops that landed, less those taken back.
//
// Every write here belongs to a win or a hint and goes into the PrefGroup of that action (the
// board's), so a game killed at any moment keeps the win and its statistics, or neither.

#include <optional>

namespace bowlful {

// The screen's figures, read from the store (0 for what is missing).
struct StatisticsSummary {
    int levelsWon = 0;    // every win, a replay included
    int dailyWon = 0;     // daily puzzles won (the daily puzzle keeps these three)
    int dailyStreak = 0;  // days in a row, now
    int dailyBestStreak = 0;
    int perfectWins = 0;  // wins in par
    int totalMoves = 0;
    int hintsUsed = 0;

    // Wins in par out of all wins, in whole percent (rounded; 0 with no win yet).
    int fewestMovesPercent() const;
};

// What a win changed, for the completion card.
struct WinNote {
    int level = 0;
    int moves = 0;
    bool newBest = false;  // a replay that beat the level's best
    bool inPar = false;
    int giftCoins = 0;     // a milestone's gift, 0 when the win reached none
    bool newBackground = false;  // the milestone unlocked the next background of its series
    int streakDays = 0;    // the daily streak whose milestone this win reached, 0 for a level's
};

class Statistics {
public:
    // Counters saturate here, far inside the int range.
    static constexpr int kCountCeiling = 999'999'999;

    static StatisticsSummary read();
    // The fewest moves a won level took, or nothing for a level not won (or won before bests
    // were kept).
    static std::optional<int> bestMoves(int level);
    static bool wonInPar(int level);

    // A win, as the board saw it.
    struct Win {
        int level = 0;
        int moves = 0;
        int par = 0;            // the deal's fewest moves, 0 when unknown
        bool firstWin = false;  // the level was won for the first time: milestones come then
        bool levelDeal = true;  // false for a position the board was put into (no best, no par)
    };
    // Writes the win and says what it changed; the board hands the note to the run's last win
    // (Game::lastWin), which the statistics screen shows.
    static WinNote recordWin(const Win& win);
    static void recordHint();
};

}  // namespace bowlful
