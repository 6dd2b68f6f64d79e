#pragma once
// The mobile ad SDK the boards use, and the simulated ad network behind it.
//
// Events never reach scripts from inside a call: the network reports to the ad object, the
// ad object queues the event, and the frame loop drains the queue (AdQueue::drain, run by the
// engine at the start of each frame) on the main thread. An event for an ad that no longer
// exists is dropped, so leaving a scene drops anything not yet delivered.
//
// A shown rewarded ad delivers its earned-reward before its closed event whenever both come:
// when the network reports closed first, closed is held back until the reward arrives (or
// kHoldClosedSeconds pass).

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ads {

struct AdError {
    std::string message;
};

struct Reward {
    std::string type = "coins";
    double amount = 1;
};

// A new default request (no options) is built for every load.
struct AdRequest {
    static AdRequest Default() { return {}; }
};

enum class AdSize { Banner };
enum class AdPosition { Bottom };

// An event handlers attach to and detach from by the token attach returned.
template <class... Args>
class AdEvent {
public:
    using Handler = std::function<void(Args...)>;
    int attach(Handler handler) {
        handlers_.push_back({++nextId_, std::move(handler)});
        return nextId_;
    }
    void detach(int token) {
        std::erase_if(handlers_, [token](const auto& h) { return h.first == token; });
    }
    int handlerCount() const { return static_cast<int>(handlers_.size()); }
    void fire(Args... args) {
        auto copy = handlers_;  // a handler may detach others
        for (auto& h : copy) h.second(args...);
    }

private:
    std::vector<std::pair<int, Handler>> handlers_;
    int nextId_ = 0;
};

// The three ad unit ids; the same for every board scene. Filled from settings at launch.
struct AdUnits {
    std::string rewarded = "sim-rewarded";
    std::string interstitial = "sim-interstitial";
    std::string banner = "sim-banner";
};
AdUnits& adUnits();

void Initialize(std::function<void()> onComplete);
bool initialized();

// What the simulated network does on its own. Manual leaves everything to tests and the
// runner, which report events through the ads' `report*` calls.
struct NetworkSettings {
    enum class Fill { Always, Never, Sometimes, Manual } fill = Fill::Manual;
    double loadDelaySeconds = 0.5;
    std::string failureMessage = "No fill";
    int sometimesFailEvery = 3;  // Sometimes: every n-th load fails
    // How a shown rewarded ad ends, when the network finishes it on its own.
    enum class Ending { EarnedThenClosed, ClosedThenEarned, ClosedWithoutReward } ending =
        Ending::EarnedThenClosed;
    // Headless, a shown ad finishes after this many seconds; a front end that presents ads
    // sets presentsAds and finishes them itself (finishShow).
    double showSeconds = 0;
    bool presentsAds = false;
};
NetworkSettings& network();

constexpr double kHoldClosedSeconds = 1.0;

enum class AdKind { Rewarded, Interstitial, Banner };

// Anything a front end needs to present: it is told when an ad starts showing and when the
// banner is loaded or destroyed. Null headless.
struct Presenter {
    std::function<void(AdKind, int adId)> onShow;
    std::function<void(bool visible)> onBanner;
};
void setPresenter(Presenter presenter);

class RewardedAd : public std::enable_shared_from_this<RewardedAd> {
public:
    explicit RewardedAd(std::string unitId);
    ~RewardedAd();
    // An ad is one placement at the network: copies would share its state and id.
    RewardedAd(const RewardedAd&) = delete;
    RewardedAd& operator=(const RewardedAd&) = delete;
    static std::shared_ptr<RewardedAd> Create(std::string unitId);

    void LoadAd(const AdRequest& request);
    bool IsLoaded() const;
    void Show();

    AdEvent<> OnAdLoaded;
    AdEvent<const AdError&> OnAdFailedToLoad;
    AdEvent<> OnAdOpening;
    AdEvent<const AdError&> OnAdFailedToShow;
    AdEvent<const Reward&> OnUserEarnedReward;
    AdEvent<> OnAdClosed;

    // What the network (or a test) reports; delivered to handlers when the queue drains.
    void reportLoaded();
    void reportFailedToLoad(const std::string& message);
    void reportOpening();
    void reportFailedToShow(const std::string& message);
    void reportEarned();
    void reportClosed();

    int id() const { return id_; }
    const std::string& unitId() const { return unitId_; }
    bool showing() const;

    struct State;

private:
    std::string unitId_;
    int id_;
    std::shared_ptr<State> state_;
};

class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
public:
    explicit InterstitialAd(std::string unitId);
    ~InterstitialAd();
    // An ad is one placement at the network: copies would share its state and id.
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;
    static std::shared_ptr<InterstitialAd> Create(std::string unitId);

    void LoadAd(const AdRequest& request);
    bool IsLoaded() const;
    void Show();
    void Destroy();
    bool destroyed() const;
    bool shown() const;

    void reportLoaded();
    void reportFailedToLoad(const std::string& message);
    void reportClosed();

    int id() const { return id_; }
    struct State;

private:
    std::string unitId_;
    int id_;
    std::shared_ptr<State> state_;
};

class BannerView : public std::enable_shared_from_this<BannerView> {
public:
    BannerView(std::string unitId, AdSize size, AdPosition position);
    ~BannerView();
    // An ad is one placement at the network: copies would share its state and id.
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;
    static std::shared_ptr<BannerView> Create(std::string unitId, AdSize size, AdPosition position);

    void LoadAd(const AdRequest& request);
    bool IsLoaded() const;
    void Destroy();
    bool destroyed() const;

    AdEvent<> OnAdLoaded;
    AdEvent<const AdError&> OnAdFailedToLoad;
    AdEvent<> OnAdOpening;
    AdEvent<> OnAdClosed;
    AdEvent<> OnAdLeavingApplication;

    void reportLoaded();
    void reportFailedToLoad(const std::string& message);
    void reportOpening();
    void reportClosed();
    void reportLeavingApplication();

    int id() const { return id_; }
    struct State;

private:
    std::string unitId_;
    int id_;
    std::shared_ptr<State> state_;
};

// The main-thread queue. The engine calls drain once per frame with the frame's seconds; it
// advances the simulated network's clock (load delays, show timers, held closed events) and
// delivers queued events in the order they were reported.
struct AdQueue {
    static void drain(double dt);
    static int pending();
    // Seconds of the network's clock until a drain has something to do: 0 with events queued,
    // a very large number with nothing scheduled.
    static double secondsToNext();
    static void clear();  // drops everything (tests)
};

// A front end that presents ads finishes a shown ad through this: a rewarded ad watched to
// the end earns its reward and closes (in the network's configured order); otherwise it just
// closes.
void finishShow(int adId, bool watchedToEnd);

// Live ads by id, for the runner and front end (nullptr when gone).
std::shared_ptr<RewardedAd> findRewarded(int adId);
std::shared_ptr<InterstitialAd> findInterstitial(int adId);

// Back to defaults: settings, units, initialisation, presenter, queue (a host starting or
// ending; tests).
void reset();

}  // namespace platform::ads
