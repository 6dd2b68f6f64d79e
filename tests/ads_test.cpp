/*
 * Exercises the ads layer against its simulated network, with no real ads. Ad objects queue what
 * happens to them, and AdQueue::drain(seconds) both moves simulated time forward and delivers what
 * is due, so a test typically acts, drains and compares the lines its handlers recorded. Settings,
 * presenter and queue are shared by the whole process, which is why the fixture resets them around
 * each test. The tests go from the queue through the network's fill modes to rewarded,
 * interstitial and banner ads, and end with the reset itself.
 */
#include "platform/ads.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace platform::ads;
using Fill = NetworkSettings::Fill;
using Ending = NetworkSettings::Ending;
using Lines = std::vector<std::string>;

// Everything a rewarded ad tells its handlers, one line per event.
struct Heard {
    Lines events;
    // The handlers capture this object, so it must stay where it is for as long as a drain may
    // deliver to the ad. One Heard can listen to several ads; their lines then mix in delivery
    // order.
    void listen(RewardedAd& ad) {
        ad.OnAdLoaded.attach([this] { events.push_back("loaded"); });
        ad.OnAdFailedToLoad.attach([this](const AdError& e) { events.push_back("failed to load: " + e.message); });
        ad.OnAdOpening.attach([this] { events.push_back("opening"); });
        ad.OnAdFailedToShow.attach([this](const AdError& e) { events.push_back("failed to show: " + e.message); });
        ad.OnUserEarnedReward.attach([this](const Reward&) { events.push_back("earned"); });
        ad.OnAdClosed.attach([this] { events.push_back("closed"); });
    }
    // Hands over the lines and leaves the list empty, so the next check sees only what was heard
    // since.
    Lines take() { return std::exchange(events, {}); }
};

class Ads : public ::testing::Test {
protected:
    // The reset before gives a test default settings whatever ran earlier; the one after drops
    // queued callbacks that refer to locals of the finished test.
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    // A rewarded ad that has loaded, with its handlers recording into `heard`.
    std::shared_ptr<RewardedAd> loadedRewarded(Heard& heard) {
        // Loads through reportLoaded instead of LoadAd, so the result does not depend on the fill
        // mode or delay a test has set. The "loaded" line is thrown away, and the test starts with
        // an empty record.
        auto ad = RewardedAd::Create("unit");
        heard.listen(*ad);
        ad->reportLoaded();
        AdQueue::drain(0);
        heard.take();
        return ad;
    }
};

// ---------------------------------------------------------------------------------------
// The queue

TEST_F(Ads, InitializeCompletesOnTheNextDrain) {
    int completions = 0;
    Initialize([&] { ++completions; });
    // The flag is set at once while the callback waits for a drain; the second drain below shows
    // that it runs only once.
    EXPECT_TRUE(initialized());
    EXPECT_EQ(completions, 0);
    AdQueue::drain(0);
    EXPECT_EQ(completions, 1);
    AdQueue::drain(0);
    EXPECT_EQ(completions, 1);
}

TEST_F(Ads, ReportsReachHandlersOnlyOnDrainInReportOrder) {
    auto ad = RewardedAd::Create("unit");
    Heard heard;
    heard.listen(*ad);
    int detachedCalls = 0;
    // attach returns the handle that detach takes. The handler is gone before the first report, so
    // its count has to stay 0.
    ad->OnAdLoaded.detach(ad->OnAdLoaded.attach([&] { ++detachedCalls; }));

    ad->reportFailedToLoad("first");
    ad->reportLoaded();
    ad->reportEarned();
    ad->reportClosed();  // not showing: nothing to wait for
    EXPECT_TRUE(heard.events.empty());
    EXPECT_FALSE(ad->IsLoaded()) << "loaded counts from delivery";
    EXPECT_EQ(AdQueue::pending(), 4);

    AdQueue::drain(0);
    EXPECT_EQ(heard.take(), (Lines{"failed to load: first", "loaded", "earned", "closed"}));
    EXPECT_TRUE(ad->IsLoaded());
    EXPECT_EQ(detachedCalls, 0);
    EXPECT_EQ(AdQueue::pending(), 0);

    // A failure delivered after a successful load takes the loaded state away again.
    ad->reportFailedToLoad("later");
    AdQueue::drain(0);
    EXPECT_FALSE(ad->IsLoaded());
}

// Handlers that report again (a retry on failure) are heard on the next drain: with an
// instant "no fill" every drain must deliver one round and return, not loop.
TEST_F(Ads, ReportsFromHandlersWaitForTheNextDrain) {
    network().fill = Fill::Never;
    // With no delay each failed load is due immediately, the case in which a drain that also
    // served new reports would never end.
    network().loadDelaySeconds = 0;
    std::shared_ptr<RewardedAd> ad;
    int loadFailures = 0;
    // Declared outside the handler that calls it again; both refer to it by reference, so it has
    // to outlive the drains.
    std::function<void()> request;
    request = [&] {
        ad = RewardedAd::Create("unit");  // drops the ad whose handler is running
        ad->OnAdFailedToLoad.attach([&](const AdError&) {
            ++loadFailures;
            request();
        });
        ad->LoadAd(AdRequest::Default());
    };
    request();

    // A second source of repeats: showing an ad that was never loaded fails without involving the
    // network's fill mode.
    auto shy = RewardedAd::Create("unit");
    int showFailures = 0;
    shy->OnAdFailedToShow.attach([&](const AdError&) {
        ++showFailures;
        shy->Show();  // never loads: queues another failure at once
    });
    shy->Show();

    // Both counts must equal the number of drains. If repeats were dropped they would stay at 1,
    // and if they were served in the same drain the loop would not get past the first one.
    for (int drains = 1; drains <= 3; ++drains) {
        AdQueue::drain(0);
        EXPECT_EQ(loadFailures, drains);
        EXPECT_EQ(showFailures, drains);
    }
}

// ---------------------------------------------------------------------------------------
// The simulated network

TEST_F(Ads, AlwaysFillLoadsOnceTheDelayHasDrained) {
    network().fill = Fill::Always;
    network().loadDelaySeconds = 0.5;
    auto ad = RewardedAd::Create("unit");
    Heard heard;
    heard.listen(*ad);
    ad->LoadAd(AdRequest::Default());

    // 60 Hz frames: half a second is the 30th, though thirty 1/60s add up to a hair under.
    for (int frame = 1; frame < 30; ++frame) AdQueue::drain(1.0 / 60);
    // 29 frames make about 0.483 s, short of the delay. The 30th must count as 0.5 s even though
    // the rounded sum falls just below it.
    EXPECT_FALSE(ad->IsLoaded());
    AdQueue::drain(1.0 / 60);
    EXPECT_TRUE(ad->IsLoaded());
    EXPECT_EQ(heard.take(), Lines{"loaded"});
}

TEST_F(Ads, NewLoadReplacesThePendingOne) {
    network().fill = Fill::Always;
    network().loadDelaySeconds = 0.5;
    auto ad = RewardedAd::Create("unit");
    Heard heard;
    heard.listen(*ad);
    ad->LoadAd(AdRequest::Default());
    // The second load starts the delay afresh at 0.375 s. At 0.625 s the first would be overdue
    // but the second has waited only 0.25 s; at 0.875 s it has its full 0.5 s. These fractions are
    // exact in binary, so rounding plays no part. A single "loaded" shows that the first load was
    // replaced, not merely delayed.
    AdQueue::drain(0.375);
    ad->LoadAd(AdRequest::Default());
    AdQueue::drain(0.25);  // the first load would have come by now
    EXPECT_FALSE(ad->IsLoaded());
    AdQueue::drain(0.25);
    EXPECT_TRUE(ad->IsLoaded());
    EXPECT_EQ(heard.take(), Lines{"loaded"});
}

TEST_F(Ads, NeverFillFailsWithTheConfiguredMessage) {
    network().fill = Fill::Never;
    network().loadDelaySeconds = 0;
    // Set to a text of the test's own, so a match proves the message is read from the settings.
    network().failureMessage = "offline";
    auto ad = RewardedAd::Create("unit");
    Heard heard;
    heard.listen(*ad);
    ad->LoadAd(AdRequest::Default());
    AdQueue::drain(0);
    EXPECT_EQ(heard.take(), Lines{"failed to load: offline"});
    EXPECT_FALSE(ad->IsLoaded());
}

TEST_F(Ads, SometimesFailsEveryNthLoad) {
    network().fill = Fill::Sometimes;
    // The count runs across ads, not within one: six ads load once each, and the third and sixth
    // fail.
    network().sometimesFailEvery = 3;
    network().loadDelaySeconds = 0;
    Heard heard;
    std::vector<std::shared_ptr<RewardedAd>> loads;
    for (int i = 0; i < 6; ++i) {
        loads.push_back(RewardedAd::Create("unit"));
        heard.listen(*loads.back());
        loads.back()->LoadAd(AdRequest::Default());
    }
    AdQueue::drain(0);
    // Taken from fresh default settings, so rewording the default message does not break the test.
    const std::string fail = "failed to load: " + NetworkSettings{}.failureMessage;
    EXPECT_EQ(heard.take(), (Lines{"loaded", "loaded", fail, "loaded", "loaded", fail}));
}

// ---------------------------------------------------------------------------------------
// Rewarded

TEST_F(Ads, HeadlessRewardedShowOpensEarnsAndCloses) {
    // No presenter is set, so the network plays the show by itself. The first one-second drain
    // delivers the opening, and the second completes the two seconds and brings the reward and the
    // close.
    network().showSeconds = 2;
    Heard heard;
    auto ad = loadedRewarded(heard);

    ad->Show();
    // Show uses up the load immediately, before a drain has delivered anything.
    EXPECT_FALSE(ad->IsLoaded());
    EXPECT_TRUE(ad->showing());
    AdQueue::drain(1);
    EXPECT_EQ(heard.take(), Lines{"opening"});
    AdQueue::drain(1);
    EXPECT_EQ(heard.take(), (Lines{"earned", "closed"}));
    EXPECT_FALSE(ad->showing());

    ad->Show();  // used up
    AdQueue::drain(0);
    EXPECT_EQ(heard.take(), Lines{"failed to show: Ad not ready"});
}

// One way a show can end, with what must be heard and when. The name becomes part of the test's
// name, so it has to be a valid identifier part.
struct EndingCase {
    const char* name;
    Ending ending;
    bool presented;  // a front end presents the show and finishes it
    // Passed to finishShow, so it matters only when presented is true.
    bool watched;
    Lines untilFinished;  // everything heard up to the drain after the show ends
    Lines afterHold;      // heard once kHoldClosedSeconds more have drained
};

class AdsEnding : public Ads, public ::testing::WithParamInterface<EndingCase> {};

// A close without a reward is held back for kHoldClosedSeconds, which leaves time for a late
// reward to be heard first. With a reward both lines arrive together and nothing is left for the
// hold.
TEST_P(AdsEnding, EarnedIsHeardBeforeClosed) {
    const EndingCase& c = GetParam();
    network().ending = c.ending;
    network().presentsAds = c.presented;
    std::vector<std::pair<AdKind, int>> presented;
    // The first callback records which ad is to be presented; the second, for banner visibility,
    // is left empty.
    setPresenter({[&](AdKind kind, int id) { presented.emplace_back(kind, id); }, {}});
    Heard heard;
    auto ad = loadedRewarded(heard);

    ad->Show();
    if (c.presented) {
        EXPECT_EQ(presented, (std::vector<std::pair<AdKind, int>>{{AdKind::Rewarded, ad->id()}}));
        AdQueue::drain(5);  // on screen: the network leaves it to the front end
        EXPECT_EQ(heard.events, Lines{"opening"});
        finishShow(ad->id(), c.watched);
    } else {
        EXPECT_TRUE(presented.empty());
    }
    // The headless cases keep the default show length and expect the whole show within this
    // zero-second drain.
    AdQueue::drain(0);
    EXPECT_EQ(heard.take(), c.untilFinished);
    // Stops a quarter second before the hold ends to catch an early close; the next drain reaches
    // the end exactly.
    AdQueue::drain(kHoldClosedSeconds - 0.25);
    EXPECT_TRUE(heard.events.empty());
    AdQueue::drain(0.25);
    EXPECT_EQ(heard.take(), c.afterHold);
}

const Lines kWatched{"opening", "earned", "closed"};

// ClosedThenEarned expects the same lines as EarnedThenClosed, because the order of the reports
// must not reach the handlers. PresentedSkipped is set to earn, yet expects no reward since the
// front end says the ad was not watched.
INSTANTIATE_TEST_SUITE_P(
    Endings, AdsEnding,
    ::testing::Values(
        EndingCase{"EarnedThenClosed", Ending::EarnedThenClosed, false, true, kWatched, {}},
        EndingCase{"ClosedThenEarned", Ending::ClosedThenEarned, false, true, kWatched, {}},
        EndingCase{"ClosedWithoutReward", Ending::ClosedWithoutReward, false, true, {"opening"}, {"closed"}},
        EndingCase{"PresentedClosedThenEarned", Ending::ClosedThenEarned, true, true, kWatched, {}},
        EndingCase{"PresentedSkipped", Ending::EarnedThenClosed, true, false, {"opening"}, {"closed"}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(Ads, ReleasedRewardedAdHearsNothing) {
    // Without a reward the close goes on hold, which gives the test an event still pending when
    // the ad is released.
    network().ending = Ending::ClosedWithoutReward;
    Heard heard;
    auto ad = loadedRewarded(heard);
    ad->Show();
    AdQueue::drain(0);
    EXPECT_EQ(heard.take(), Lines{"opening"});  // closed is now held
    ad->reportLoaded();                          // and this one queued

    // Watches the ad without owning it. Once the test drops its own pointer, expiry proves that
    // neither the held close nor the queued load keeps a share.
    std::weak_ptr<RewardedAd> gone = ad;
    const int id = ad->id();
    ad.reset();
    EXPECT_TRUE(gone.expired()) << "nothing pending may keep an ad alive";
    EXPECT_EQ(findRewarded(id), nullptr);

    // The replacement may well sit where the old one was; it must not inherit its events.
    auto next = RewardedAd::Create("unit");
    Heard nextHeard;
    nextHeard.listen(*next);
    // Twice the hold time, so a surviving close would certainly have come due.
    AdQueue::drain(2 * kHoldClosedSeconds);
    EXPECT_TRUE(heard.events.empty());
    EXPECT_TRUE(nextHeard.events.empty());
}

TEST_F(Ads, IdsAreUniqueAndFindLiveAds) {
    auto rewarded = RewardedAd::Create("r");
    // Placed between two creations on purpose: a counter that restarted here could give the
    // interstitial the rewarded ad's id. The first ad must also still be found afterwards.
    reset();  // ids stay unique across resets: the runner keeps them across scenes
    auto interstitial = InterstitialAd::Create("i");
    auto banner = BannerView::Create("b", AdSize::Banner, AdPosition::Bottom);
    EXPECT_NE(rewarded->id(), interstitial->id());
    EXPECT_NE(rewarded->id(), banner->id());
    EXPECT_NE(interstitial->id(), banner->id());

    EXPECT_EQ(findRewarded(rewarded->id()), rewarded);
    EXPECT_EQ(findInterstitial(interstitial->id()), interstitial);
    // Lookups are separate by kind, so a valid id of the other kind finds nothing.
    EXPECT_EQ(findRewarded(interstitial->id()), nullptr);
    EXPECT_EQ(findInterstitial(rewarded->id()), nullptr);
}

// ---------------------------------------------------------------------------------------
// Interstitial and banner

TEST_F(Ads, InterstitialShowsOnceAndDestroyEndsIt) {
    network().fill = Fill::Always;
    network().loadDelaySeconds = 0;
    // Sends shows to the presenter, whose record then counts how many really took place.
    network().presentsAds = true;
    std::vector<std::pair<AdKind, int>> presented;
    setPresenter({[&](AdKind kind, int id) { presented.emplace_back(kind, id); }, {}});

    auto ad = InterstitialAd::Create("unit");
    ad->LoadAd(AdRequest::Default());
    EXPECT_FALSE(ad->IsLoaded());
    AdQueue::drain(0);
    EXPECT_TRUE(ad->IsLoaded());
    ad->Show();
    EXPECT_FALSE(ad->IsLoaded());
    EXPECT_TRUE(ad->shown());
    ad->Show();  // no longer loaded
    EXPECT_EQ(presented, (std::vector<std::pair<AdKind, int>>{{AdKind::Interstitial, ad->id()}}));

    auto other = InterstitialAd::Create("unit");
    other->LoadAd(AdRequest::Default());
    AdQueue::drain(0);
    other->LoadAd(AdRequest::Default());  // still on its way when destroyed
    // The destroyed ad faces two late arrivals, the load still pending and a report made after the
    // destruction. Neither may make it loaded again.
    other->Destroy();
    EXPECT_TRUE(other->destroyed());
    EXPECT_FALSE(other->IsLoaded());
    other->reportLoaded();
    AdQueue::drain(0);
    EXPECT_FALSE(other->IsLoaded());
    other->Show();
    EXPECT_FALSE(other->shown());
    // Still the one show from the first ad: its second Show and the one on the destroyed ad never
    // reached the presenter.
    EXPECT_EQ(presented.size(), 1u);
}

TEST_F(Ads, BannerEventsAndVisibility) {
    network().fill = Fill::Always;
    network().loadDelaySeconds = 0;
    std::vector<bool> visible;
    // Only the visibility callback is set; the empty first one is for presenting full-screen ads.
    setPresenter({{}, [&](bool v) { visible.push_back(v); }});
    auto banner = BannerView::Create("unit", AdSize::Banner, AdPosition::Bottom);
    Lines heard;
    banner->OnAdLoaded.attach([&] { heard.push_back("loaded"); });
    banner->OnAdFailedToLoad.attach([&](const AdError& e) { heard.push_back("failed to load: " + e.message); });
    banner->OnAdOpening.attach([&] { heard.push_back("opening"); });
    banner->OnAdClosed.attach([&] { heard.push_back("closed"); });
    banner->OnAdLeavingApplication.attach([&] { heard.push_back("leaving"); });

    banner->LoadAd(AdRequest::Default());
    EXPECT_TRUE(visible.empty());
    AdQueue::drain(0);
    EXPECT_TRUE(banner->IsLoaded());
    // The banner becomes visible when its load is delivered, not when it is requested.
    EXPECT_EQ(visible, std::vector<bool>{true});

    banner->reportFailedToLoad("refresh");
    banner->reportOpening();
    banner->reportClosed();
    banner->reportLeavingApplication();
    AdQueue::drain(0);
    EXPECT_EQ(heard, (Lines{"loaded", "failed to load: refresh", "opening", "closed", "leaving"}));

    banner->reportLoaded();  // on its way when the scene leaves
    banner->Destroy();
    EXPECT_TRUE(banner->destroyed());
    EXPECT_FALSE(banner->IsLoaded());
    AdQueue::drain(0);
    // Just one change each way: the failed refresh did not hide the banner, and the load still
    // queued at Destroy did not show it again.
    EXPECT_EQ(visible, (std::vector<bool>{true, false}));
    // The five lines from before: Destroy reports no close, and the late load is not heard.
    EXPECT_EQ(heard.size(), 5u);
}

TEST_F(Ads, ResetDropsEverythingPending) {
    int completions = 0;
    int shows = 0;
    // Leaves three things waiting for the reset: this completion, the load and the opening report
    // below.
    Initialize([&] { ++completions; });
    network().fill = Fill::Always;
    network().loadDelaySeconds = 0;
    adUnits().rewarded = "changed";
    setPresenter({[&](AdKind, int) { ++shows; }, {}});
    auto ad = RewardedAd::Create("unit");
    Heard heard;
    heard.listen(*ad);
    ad->LoadAd(AdRequest::Default());
    ad->reportOpening();

    reset();
    EXPECT_FALSE(initialized());
    EXPECT_EQ(network().fill, Fill::Manual);
    EXPECT_EQ(adUnits().rewarded, AdUnits{}.rewarded);
    EXPECT_EQ(AdQueue::pending(), 0);
    // Moves time on as well, so leftover work with a short delay would also show up.
    AdQueue::drain(1);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(heard.events.empty());
    EXPECT_FALSE(ad->IsLoaded());

    // The ad object outlives the reset and can load again, which lets the last step try a real
    // show.
    ad->reportLoaded();
    AdQueue::drain(0);
    network().presentsAds = true;
    ad->Show();  // the presenter went with the reset: the network plays it out
    EXPECT_EQ(shows, 0);
}

}  // namespace
