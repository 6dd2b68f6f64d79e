#pragma once
// The game's tuning numbers, each named once with its unit; the scene's labels are built from
// them.

namespace bowlful::tuning {

inline constexpr int kUndoBudget = 5;               // undos, refilled by a rewarded ad
inline constexpr int kCoinBonus = 200;              // coins, the rewarded coin bonus
inline constexpr float kBonusRestSeconds = 10;      // seconds the coin-bonus button rests after paying
inline constexpr int kGiftMultiplier = 10;          // times the level's reward, the rewarded gift
inline constexpr int kHintPrice = 25;               // coins a hint costs
inline constexpr int kFreeHintsThroughLevel = 5;    // hints are free on levels 1 to this one
// The sorted board stays in view this long after the winning drop (the last ball lands, the
// bowls celebrate) before the completion card fades in over kCardFadeSeconds.
inline constexpr float kWinBeatSeconds = 1.0f;
inline constexpr float kCardFadeSeconds = 0.3f;
// Seconds after the card is fully shown during which its buttons take no press: a tap aimed at
// the board (or at what stood there) as the card came up is not a choice made on the card.
inline constexpr float kCardPressGuardSeconds = 0.5f;
// A deal whose check takes more than a frame shows its bowls fading in over this long once
// it is done (a few hundredths of a second after the scene, on the slowest deals).
inline constexpr float kDealRevealSeconds = 0.15f;
// A replay plays one move this often: slow enough to follow each ball.
inline constexpr float kReplayStepSeconds = 0.6f;
// A notice (R's restart question, a save's warning) shows this long; R's question stands
// while it shows, so a second R within it restarts.
inline constexpr float kNoticeSeconds = 2.5f;

// The board thinks about hints between frames: positions examined per frame (about a
// millisecond or two of the frame on a desktop) and at most per position.
inline constexpr long kSolverStatesPerFrame = 2000;
inline constexpr long kSolverStatesPerPosition = 400'000;

}  // namespace bowlful::tuning
