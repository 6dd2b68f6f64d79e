#pragma once
// Every key the game keeps in the preference store, with the one default all its readers use.

#include <string>

#include "platform/languages.h"

namespace bowlful::keys {

// Progress
inline constexpr const char* kLevel = "level";                // int: highest unlocked level
inline constexpr int kLevelDefault = 1;
inline constexpr const char* kLevelCurrent = "levelCurrent";  // int: level the next board plays
inline constexpr int kLevelCurrentDefault = 1;
inline constexpr const char* kScore = "score";                // float: gift meter, 0 <= v < 1
inline constexpr float kScoreDefault = 0.0f;
inline constexpr const char* kCoins = "Coins";                // int: coin balance
inline constexpr int kCoinsDefault = 0;
// int: the reward of the level won last, until it is paid into the wallet (by the next-level
// button, or when the next board starts after the game ended on the completion panel).
inline constexpr const char* kRewardPending = "rewardPending";
inline constexpr int kRewardPendingDefault = 0;

// Switches: 1 means on, anything else off
inline constexpr const char* kIsSound = "IsSound";
inline constexpr const char* kIsVibrate = "IsVibrate";
inline constexpr int kSwitchDefault = 1;
// Symbols on the balls, for players who tell colours apart poorly: 1 on, anything else off
inline constexpr const char* kIsSymbols = "IsSymbols";
inline constexpr int kIsSymbolsDefault = 0;
// Settings panel: reduced motion (int: 1 on, 0 off, -1 or missing follows the system) and the
// language (text: a language's code, "" follows the system)
inline constexpr const char* kIsReducedMotion = "IsReducedMotion";
inline constexpr int kIsReducedMotionDefault = -1;
inline constexpr const char* kLanguage = platform::kLanguageKey;  // the engine reads it as a host opens
inline constexpr const char* kLanguageDefault = "";

// Skins the boards wear
inline constexpr const char* kStrBall = "strBall";  // text: ball sheet name
inline constexpr const char* kStrBallDefault = "A";
inline constexpr const char* kIsTheme = "isTheme";  // text: background sprite name
inline constexpr const char* kIsThemeDefault = "Back1";
inline constexpr const char* kIdBowl = "idBowl";    // int: bowl skin number
inline constexpr int kIdBowlDefault = 3;

// Shop ownership (prefix + catalogue index, 1 = owned) and selections
inline constexpr const char* kItemIsPurchased = "itemIsPurchased";
inline constexpr const char* kItemSelected = "itemSelected";
inline constexpr const char* kBowlIsPurchased = "bowlIsPurchased";
inline constexpr const char* kBowlSelected = "bowlSelected";
inline constexpr const char* kThemeIsPurchased = "themeIsPurchased";
inline constexpr const char* kThemeSelected = "themeSelected";
inline constexpr int kSelectedDefault = 0;

// Statistics and bests (profile/Statistics.h): whole numbers. Counters of every win, a replay
// included; the per-level keys are "best" / "inPar" followed by the level in decimal, and only
// a won level has them.
inline constexpr const char* kLevelsWon = "levelsWon";      // int: levels won
inline constexpr const char* kPerfectWins = "perfectWins";  // int: wins in no more moves than par
inline constexpr const char* kTotalMoves = "totalMoves";    // int: moves of every win, summed
inline constexpr const char* kHintsUsed = "hintsUsed";      // int: hints shown
inline constexpr const char* kBestMoves = "best";           // + level, int: fewest moves it was won in
inline constexpr const char* kInPar = "inPar";              // + level, int: 1 once won in par
// Milestones (profile/Milestones.h): how many backgrounds of the milestone series are
// unlocked, and 1 once the first week-long daily streak has been rewarded.
inline constexpr const char* kMilestoneBackgrounds = "milestoneBackgrounds";
inline constexpr const char* kDailyStreakRewarded = "dailyStreakRewarded";
inline constexpr int kCountDefault = 0;
inline constexpr const char* kStatisticsKeys[] = {kLevelsWon, kPerfectWins, kTotalMoves, kHintsUsed,
                                                  kMilestoneBackgrounds, kDailyStreakRewarded};
// The puzzle of the day (profile/Daily.h)
inline constexpr const char* kDailyWon = "dailyWon";                // int: daily puzzles won, each day once
// int: days in a row won on their own day, as of the streak's last day (shown as 0 once a day
// went by unwon after it)
inline constexpr const char* kDailyStreak = "dailyStreak";
inline constexpr const char* kDailyBestStreak = "dailyBestStreak";  // int: the longest such run
// text: the days won, "2026-12-22+ 2026-12-23 2026-12-24*" (oldest first, "+" won late, "*" won
// in par, "+*" both), the newest kept
inline constexpr const char* kDailyDays = "dailyDays";
// text: the last day won on its own day, "2026-12-24": the streak's last day
inline constexpr const char* kDailyLastWon = "dailyLastWon";

// + date ("dailySolve2027-01-04"), text: the moves of that day's first win on this device, as
// "H S LIST": H 1 when hints were used, S 1 once the sync server took or refused it for good,
// LIST the moves (core/MoveList.h). Kept on this device only: the server holds the proven ones.
inline constexpr const char* kDailySolve = "dailySolve";

// text: the progress as a value that merges with other devices' copies (core/ReplicatedSave.h),
// written with every commit that changes what it holds; the keys above are written from it.
inline constexpr const char* kReplica = "replica";
// Beside the save, never inside it: the device's own name in the replicated value, so a copy of
// the save never makes two devices count as one ("<save>" followed by this).
inline constexpr const char* kDeviceIdSuffix = ".device-id";

// "itemIsPurchased" followed by the index in decimal, no separator.
inline std::string indexed(const char* prefix, int index) { return prefix + std::to_string(index); }

// Every fixed key, for dumps of what the game knows.
inline constexpr const char* kFixedKeys[] = {kLevel,   kLevelCurrent, kScore,   kCoins,
                                             kIsSound, kIsVibrate,    kIsSymbols, kStrBall, kIsTheme,
                                             kIdBowl,  kItemSelected, kBowlSelected, kThemeSelected,
                                             kRewardPending, kIsReducedMotion, kLanguage,
                                             kDailyWon, kDailyStreak, kDailyBestStreak, kDailyDays, kDailyLastWon};

}  // namespace bowlful::keys
