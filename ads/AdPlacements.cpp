/*
 * Keeps one rewarded ad, one interstitial and one banner on request for a board, and turns the
 * rewarded ad's callbacks into at most one grant per video shown. RequestReward records the kind
 * and shows the video; HandleUserEarnedReward spends rewardOwed_ and calls AdClose, which the
 * board implements. Closing the video, or a failure to load or show it, leads back to
 * RequestRewardAd, which replaces the ad and its handlers.
 */
#include "ads/AdPlacements.h"

#include "platform/runtime.h"
#include "platform/scene.h"

namespace bowlful {

using namespace platform::ads;
using platform::Log;

void AdPlacements::InitializeAds() {
    // The completion callback is empty, so the rewarded request on the next line does not wait for
    // it.
    Initialize([] {});
    RequestRewardAd();
}

void AdPlacements::RequestAdsAtStart() {
    RequestBanner();
    RequestInterstitial();
}

void AdPlacements::ReleaseAds() {
    RemoveRewardAdEvents();
    if (bannerView) bannerView->Destroy();
    if (interstitial) interstitial->Destroy();
}

// The order matters: the tokens must be used on the old ad before Create replaces it, and the
// handlers must be on the new ad before LoadAd, or an early load result would go unheard.
void AdPlacements::RequestRewardAd() {
    // The old ad is dropped, not destroyed; its handlers go first so it can grant nothing.
    if (rewardedAd) RemoveRewardAdEvents();
    rewardOwed_ = false;
    rewardedAd = RewardedAd::Create(adUnits().rewarded);
    AddRewardAdEvents();
    rewardedAd->LoadAd(AdRequest::Default());
}

// The slot numbers are a contract with RemoveRewardAdEvents, which detaches each token from the
// same event that filled it here.
void AdPlacements::AddRewardAdEvents() {
    RewardedAd& ad = *rewardedAd;
    rewardTokens_[0] = ad.OnAdLoaded.attach([this] { HandleRewardedAdLoaded(); });
    rewardTokens_[1] = ad.OnAdFailedToLoad.attach([this](const AdError& e) { HandleRewardedAdFailedToLoad(e); });
    rewardTokens_[2] = ad.OnAdOpening.attach([this] { HandleRewardedAdOpening(); });
    rewardTokens_[3] = ad.OnAdFailedToShow.attach([this](const AdError& e) { HandleRewardedAdFailedToShow(e); });
    rewardTokens_[4] = ad.OnUserEarnedReward.attach([this](const Reward& r) { HandleUserEarnedReward(r); });
    rewardTokens_[5] = ad.OnAdClosed.attach([this] { HandleRewardedAdClosed(); });
}

void AdPlacements::RemoveRewardAdEvents() {
    if (!rewardedAd) return;
    RewardedAd& ad = *rewardedAd;
    ad.OnAdLoaded.detach(rewardTokens_[0]);
    ad.OnAdFailedToLoad.detach(rewardTokens_[1]);
    ad.OnAdOpening.detach(rewardTokens_[2]);
    ad.OnAdFailedToShow.detach(rewardTokens_[3]);
    ad.OnUserEarnedReward.detach(rewardTokens_[4]);
    ad.OnAdClosed.detach(rewardTokens_[5]);
}

void AdPlacements::RequestInterstitial() {
    interstitial = InterstitialAd::Create(adUnits().interstitial);
    interstitial->LoadAd(AdRequest::Default());
}

void AdPlacements::RequestBanner() {
    bannerView = BannerView::Create(adUnits().banner, AdSize::Banner, AdPosition::Bottom);
    BannerView& b = *bannerView;
    b.OnAdLoaded.attach([this] { HandleOnAdLoaded(); });
    b.OnAdFailedToLoad.attach([this](const AdError& e) { HandleOnAdFailedToLoad(e); });
    b.OnAdOpening.attach([this] { HandleOnAdOpened(); });
    b.OnAdClosed.attach([this] { HandleOnAdClosed(); });
    b.OnAdLeavingApplication.attach([this] { HandleOnAdLeavingApplication(); });
    b.LoadAd(AdRequest::Default());
}

void AdPlacements::RequestReward(RewardKind kind) {
    // Stored even when no video is loaded, replacing any earlier kind, and before Show, so the
    // kind is in place when the reward arrives.
    pending_ = kind;
    if (RewardedAdLoaded()) {
        // Set before Show, so a reward reported while Show is still running already counts as
        // owed.
        rewardOwed_ = true;
        rewardedAd->Show();
        return;
    }
    // The board does nothing more; the player is told on screen so the button is not dead.
    platform::Hooks::emit({platform::HookKind::Notice, kNoVideoNotice, {}});
}

void AdPlacements::ShowInterstitialIfLoaded() {
    if (InterstitialLoaded()) interstitial->Show();
}

void AdPlacements::HandleRewardedAdLoaded() { Log::write("HandleRewardedAdLoaded event received"); }

void AdPlacements::HandleRewardedAdFailedToLoad(const AdError& error) {
    RequestRewardAd();
    Log::write("HandleRewardedAdFailedToLoad event received with message: " + error.message);
}

void AdPlacements::HandleRewardedAdOpening() {}

void AdPlacements::HandleRewardedAdFailedToShow(const AdError&) { RequestRewardAd(); }

void AdPlacements::HandleRewardedAdClosed() { RequestRewardAd(); }

void AdPlacements::HandleUserEarnedReward(const Reward&) {
    if (!rewardOwed_) {
        Log::write(kRewardNotOwedLog);
        return;
    }
    // Spent before anything else: a repeat that arrives during AdClose stops at the check above,
    // and a reward that comes while another scene is loading is used up without a grant.
    rewardOwed_ = false;
    // Next, retry or a menu has asked for another scene: this board is done granting.
    if (platform::sceneLoadPending()) {
        Log::write(kRewardAfterLeavingLog);
        return;
    }
    AdClose();
}

void AdPlacements::HandleOnAdLoaded() { Log::write("HandleAdLoaded event received"); }

void AdPlacements::HandleOnAdFailedToLoad(const AdError& error) {
    Log::write("HandleFailedToReceiveAd event received with message: " + error.message);
}

void AdPlacements::HandleOnAdOpened() { Log::write("HandleAdOpened event received"); }
void AdPlacements::HandleOnAdClosed() { Log::write("HandleAdClosed event received"); }
void AdPlacements::HandleOnAdLeavingApplication() {
    Log::write("HandleAdLeavingApplication event received");
}

}  // namespace bowlful
