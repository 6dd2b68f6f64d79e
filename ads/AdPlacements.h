#pragma once
// A board scene's three ad placements (rewarded, interstitial, banner), their handlers and
// the pending reward. Every board controller is one of these; nothing about ads outlives the
// scene.

#include <memory>
#include <optional>

#include "platform/ads.h"
#include "platform/words.h"

namespace bowlful {

enum class RewardKind { ExtraBowl, UndoRefill, CoinBonus, Gift };

// What the player reads when a reward button finds no video ready.
inline constexpr const char* kNoVideoNotice = platform::english("No video is ready yet. Try again in a moment.");

// Debug-log lines for a reward the ad network reports that the board does not owe.
inline constexpr const char* kRewardNotOwedLog =
    "Rewarded ad reported a reward again, or with no video shown for one; nothing more is granted";
inline constexpr const char* kRewardAfterLeavingLog =
    "Rewarded ad reported its reward after the board was left; nothing is granted";

class AdPlacements {
public:
    virtual ~AdPlacements() = default;

    std::shared_ptr<platform::ads::RewardedAd> rewardedAd;
    std::shared_ptr<platform::ads::InterstitialAd> interstitial;
    std::shared_ptr<platform::ads::BannerView> bannerView;

    // The reward the player asked for last, if any: every request replaces it, and granting
    // leaves it as it is. The four flags the board has always tested are views of it, so no
    // two can ever be set at once.
    std::optional<RewardKind> pendingReward() const { return pending_; }
    bool isAdWatched() const { return pending_ == RewardKind::ExtraBowl; }
    bool isAdWatchedUndo() const { return pending_ == RewardKind::UndoRefill; }
    bool isAdWatchedCoins() const { return pending_ == RewardKind::CoinBonus; }
    bool isAdWatchedGift() const { return pending_ == RewardKind::Gift; }

    // Scene object creation: SDK initialisation and the first rewarded ad.
    void InitializeAds();
    // Scene start: banner, then interstitial.
    void RequestAdsAtStart();
    // Scene destruction: detach the rewarded handlers, destroy banner and interstitial.
    void ReleaseAds();

    void RequestRewardAd();
    void AddRewardAdEvents();
    void RemoveRewardAdEvents();
    void RequestInterstitial();
    void RequestBanner();

    // Remember which reward the player asked for, then show the rewarded ad if loaded.
    void RequestReward(RewardKind kind);
    void ShowInterstitialIfLoaded();
    bool RewardedAdLoaded() const { return rewardedAd && rewardedAd->IsLoaded(); }
    bool InterstitialLoaded() const { return interstitial && interstitial->IsLoaded(); }

    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const platform::ads::AdError& error);
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow(const platform::ads::AdError& error);
    void HandleRewardedAdClosed();
    void HandleUserEarnedReward(const platform::ads::Reward& reward);

    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const platform::ads::AdError& error);
    void HandleOnAdOpened();
    void HandleOnAdClosed();
    void HandleOnAdLeavingApplication();

    // Grants the pending reward (the board's reward dispatcher).
    virtual void AdClose() = 0;

protected:
    // A fresh scene owes no reward of that kind (any other pending kind stays).
    void forgetPendingReward(RewardKind kind) {
        if (pending_ == kind) pending_.reset();
    }

private:
    std::optional<RewardKind> pending_;
    int rewardTokens_[6] = {};
    // A video shown by a reward request owes one reward: set when the request shows it, spent
    // by its first "earned", given up when the ad is replaced. Networks repeat and delay that
    // callback; only the first, while the board is still in play, grants.
    bool rewardOwed_ = false;
};

}  // namespace bowlful
