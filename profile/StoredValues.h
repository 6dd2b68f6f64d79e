#pragma once
// The stored numbers the game does arithmetic on, read into what the game can hold. A stored
// value outside that (a hand edit, a damaged row, another version) reads as the nearest value
// the game can hold, with one line in the log per key and value; reading never writes, and the
// game's next write of the key replaces it anyway.

#include <optional>
#include <string>

namespace bowlful {

int storedLevel();          // "level": 1 to kLastLevel
int storedLevelCurrent();   // "levelCurrent": 1 to kLastLevel
float storedScore();        // "score": at least 0, below 1; a value that is no finite number reads 0
int storedCoins();          // "Coins": 0 to the wallet's ceiling
int storedRewardPending();  // "rewardPending": 0 to the wallet's ceiling
// A counter of the statistics or milestones (and the daily puzzle's): 0 to
// Statistics::kCountCeiling, 0 when missing.
int storedCount(const std::string& key);
// "best" + level: 1 to Statistics::kCountCeiling; nothing when the level has no best (or one
// that is no whole number).
std::optional<int> storedBestMoves(int level);
// A flag of the statistics or milestones ("inPar" + level, "dailyStreakRewarded"): 1 or 0,
// 0 when missing; any other number reads as the nearest of the two.
bool storedFlag(const std::string& key);
// A switch ("IsSound", "IsVibrate"): on when it holds 1 or is missing, off for anything else.
bool storedSwitchOn(const char* key);
// "IsReducedMotion": 1 on, 0 off; nullopt follows the system (-1, missing, or anything else)
std::optional<bool> storedReducedMotion();
// "language": the code of a language the game has; "" follows the system (so does a code the
// game does not have)
std::string storedLanguage();

// Any other stored whole number under the same rule: min to max, `fallback` when not stored.
int storedIntWithin(const char* key, int fallback, int min, int max);
// The one log line for a stored value the game reads as another (`read` says how).
void reportStoredValue(const char* key, const std::string& stored, const std::string& read);

}  // namespace bowlful
