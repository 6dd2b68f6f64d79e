#include "profile/Statistics.h"

#include <algorithm>
#include <string>

#include "platform/calendar.h"
#include "platform/prefs.h"
#include "profile/Daily.h"
#include "profile/Keys.h"
#include "profile/Milestones.h"
#include "profile/StoredValues.h"

namespace bowlful {

using platform::PlayerPrefs;

namespace {

void addTo(const char* key, int amount) {
    const long long sum = static_cast<long long>(storedCount(key)) + amount;
    PlayerPrefs::SetInt(key, sum > Statistics::kCountCeiling ? Statistics::kCountCeiling : static_cast<int>(sum));
}

// Wins in par are some of the wins: a stored count above them reads as all of them.
int storedPerfectWins(int levelsWon) {
    const int perfect = storedCount(keys::kPerfectWins);
    if (perfect <= levelsWon) return perfect;
    reportStoredValue(keys::kPerfectWins, std::to_string(perfect), std::to_string(levelsWon) + ", the levels won");
    return levelsWon;
}

}  // namespace

int StatisticsSummary::fewestMovesPercent() const {
    if (levelsWon <= 0) return 0;
    // Rounded to the nearest; a hand-edited save with more wins in par than wins reads 100.
    const long long percent = (100LL * perfectWins + levelsWon / 2) / levelsWon;
    return percent > 100 ? 100 : static_cast<int>(percent);
}

StatisticsSummary Statistics::read() {
    StatisticsSummary s;
    s.levelsWon = storedCount(keys::kLevelsWon);
    // The daily puzzle's own record, as its calendar reads it (a streak broken by a day unwon
    // reads 0, though the store keeps it as of its last day).
    const daily::Record daily = daily::stored();
    s.dailyWon = daily.won;
    s.dailyStreak = daily::currentStreak(daily, platform::Today::date());
    s.dailyBestStreak = daily.best;
    s.perfectWins = storedPerfectWins(s.levelsWon);
    s.totalMoves = storedCount(keys::kTotalMoves);
    s.hintsUsed = storedCount(keys::kHintsUsed);
    return s;
}

std::optional<int> Statistics::bestMoves(int level) { return storedBestMoves(level); }

bool Statistics::wonInPar(int level) { return storedFlag(keys::indexed(keys::kInPar, level)); }

WinNote Statistics::recordWin(const Win& win) {
    platform::PrefGroup group;  // inside the board's own group: one commit with the win
    WinNote note;
    note.level = win.level;
    note.moves = win.moves;
    note.inPar = win.levelDeal && win.par > 0 && win.moves <= win.par;
    const int perfectBefore = storedPerfectWins(storedCount(keys::kLevelsWon));
    addTo(keys::kLevelsWon, 1);
    addTo(keys::kTotalMoves, win.moves);
    if (note.inPar) PlayerPrefs::SetInt(keys::kPerfectWins, std::min(perfectBefore + 1, kCountCeiling));
    if (win.levelDeal && win.moves > 0) {
        const std::optional<int> best = bestMoves(win.level);
        note.newBest = best && win.moves < *best;
        if (!best || win.moves < *best) PlayerPrefs::SetInt(keys::indexed(keys::kBestMoves, win.level), win.moves);
        if (note.inPar) PlayerPrefs::SetInt(keys::indexed(keys::kInPar, win.level), 1);
    }
    const int backgrounds = Milestones::unlocked();
    note.giftCoins = Milestones::onLevelWon(win.level, win.firstWin);
    note.newBackground = Milestones::unlocked() > backgrounds;
    return note;
}

void Statistics::recordHint() { addTo(keys::kHintsUsed, 1); }

}  // namespace bowlful
