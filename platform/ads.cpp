#include "platform/ads.h"

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <utility>

// How the pieces fit:
//  - Each ad owns a State. The queue and the network's schedule point at States through
//    weak_ptrs only, so neither keeps an ad alive and whatever is pending for a dead ad
//    simply vanishes.
//  - report* never runs a handler: it queues. Ad state a script can see (IsLoaded) changes
//    when the event is delivered, so a handler never sees state ahead of the events it has
//    heard. The exceptions are Show and Destroy, which act at once because the caller asked.
//  - The network's clock only moves in AdQueue::drain, so every delay is in drained seconds.

namespace platform::ads {

namespace detail {

enum class Event { Loaded, FailedToLoad, Opening, FailedToShow, Earned, Closed, LeavingApplication };

struct AdState : std::enable_shared_from_this<AdState> {
    explicit AdState(int adId) : id(adId) {}
    virtual ~AdState() = default;
    virtual void deliver(Event event, const std::string& message) = 0;
    // A load the network scheduled has come back.
    virtual void loadDone(bool filled, const std::string& message) = 0;
    // The show ends (headless timer or the front end's finishShow).
    virtual void finish(bool watchedToEnd) = 0;
    const int id;
};

struct Timer {
    enum class What { Load, ShowEnd, HoldClosed } what;
    double due;
    long long seq;  // ties on `due` go in scheduling order
    int adId;       // ids are never reused, so they are safe keys for cancelling
    std::weak_ptr<AdState> ad;
    bool filled = true;
    std::string message;
};

struct Delivery {
    std::weak_ptr<AdState> ad;
    Event event = Event::Loaded;
    std::string message;
    std::function<void()> onInit;  // set for an Initialize completion instead of an ad event
};

struct Sim {
    bool initialized = false;
    AdUnits units;
    NetworkSettings settings;
    Presenter presenter;
    double clock = 0;
    long long nextSeq = 0;
    long long generation = 0;  // bumped by clear(), so a drain interrupted by it stops
    int sometimesLoads = 0;
    std::deque<Delivery> queue;
    std::vector<Timer> timers;
    // Live ads by id, registered by the constructors (so make_shared ads count too).
    std::unordered_map<int, std::weak_ptr<RewardedAd::State>> rewarded;
    std::unordered_map<int, std::weak_ptr<InterstitialAd::State>> interstitials;
};

// Never destroyed: ads held in statics may outlive any static we could tear down.
Sim& sim() {
    static Sim* s = new Sim;
    return *s;
}

int nextAdId() {
    static int next = 0;  // process-unique, deliberately untouched by reset
    return ++next;
}

// Frame times arrive as floats; a delay of 0.5 s must not miss by one frame to rounding.
constexpr double kDueSlack = 1e-9;

void enqueue(AdState& ad, Event event, std::string message = {}) {
    sim().queue.push_back({ad.weak_from_this(), event, std::move(message), {}});
}

void schedule(Timer::What what, AdState& ad, double delay, bool filled = true, std::string message = {}) {
    Sim& s = sim();
    s.timers.push_back({what, s.clock + std::max(delay, 0.0), s.nextSeq++, ad.id, ad.weak_from_this(),
                        filled, std::move(message)});
}

bool cancel(Timer::What what, int adId) {
    return std::erase_if(sim().timers, [&](const Timer& t) { return t.what == what && t.adId == adId; }) > 0;
}

void scheduleLoad(AdState& ad) {
    Sim& s = sim();
    cancel(Timer::What::Load, ad.id);
    const NetworkSettings& n = s.settings;
    bool filled = true;
    switch (n.fill) {
        case NetworkSettings::Fill::Manual:
            return;
        case NetworkSettings::Fill::Always:
            break;
        case NetworkSettings::Fill::Never:
            filled = false;
            break;
        case NetworkSettings::Fill::Sometimes:
            // Counted over every ad kind: the n-th load the network sees fails.
            ++s.sometimesLoads;
            filled = !(n.sometimesFailEvery > 0 && s.sometimesLoads % n.sometimesFailEvery == 0);
            break;
    }
    schedule(Timer::What::Load, ad, n.loadDelaySeconds, filled, n.failureMessage);
}

// Hands the show to the front end if it presents ads; otherwise the network plays it out.
void present(AdState& ad, AdKind kind) {
    Sim& s = sim();
    if (s.settings.presentsAds && s.presenter.onShow) {
        auto onShow = s.presenter.onShow;  // the front end may replace the presenter meanwhile
        onShow(kind, ad.id);
    } else {
        schedule(Timer::What::ShowEnd, ad, s.settings.showSeconds);
    }
}

void tellBanner(bool visible) {
    if (auto onBanner = sim().presenter.onBanner) onBanner(visible);
}

}  // namespace detail

using namespace detail;

// ---------------------------------------------------------------------------------------
// SDK-wide

AdUnits& adUnits() { return sim().units; }
NetworkSettings& network() { return sim().settings; }
void setPresenter(Presenter presenter) { sim().presenter = std::move(presenter); }
bool initialized() { return sim().initialized; }

void Initialize(std::function<void()> onComplete) {
    sim().initialized = true;
    if (onComplete) sim().queue.push_back({{}, Event::Loaded, {}, std::move(onComplete)});
}

void reset() {
    Sim& s = sim();
    s.initialized = false;
    s.units = {};
    s.settings = {};
    s.presenter = {};
    s.clock = 0;
    s.sometimesLoads = 0;
    AdQueue::clear();
}

// ---------------------------------------------------------------------------------------
// Rewarded

struct RewardedAd::State final : AdState {
    using AdState::AdState;
    RewardedAd* owner = nullptr;  // cleared when the ad dies; a drain may still hold the State
    bool loaded = false;
    bool showing = false;
    bool rewardReported = false;  // during the current show

    void deliver(Event event, const std::string& message) override {
        if (!owner) return;
        // A handler may drop the last reference (the game replaces its ad on close).
        auto keep = owner->weak_from_this().lock();
        RewardedAd& ad = *owner;
        switch (event) {
            case Event::Loaded:
                loaded = true;
                ad.OnAdLoaded.fire();
                break;
            case Event::FailedToLoad:
                loaded = false;
                ad.OnAdFailedToLoad.fire(AdError{message});
                break;
            case Event::Opening:
                ad.OnAdOpening.fire();
                break;
            case Event::FailedToShow:
                ad.OnAdFailedToShow.fire(AdError{message});
                break;
            case Event::Earned:
                ad.OnUserEarnedReward.fire(Reward{});
                break;
            case Event::Closed:
                ad.OnAdClosed.fire();
                break;
            case Event::LeavingApplication:
                break;
        }
    }

    void loadDone(bool filled, const std::string& message) override {
        if (filled) enqueue(*this, Event::Loaded);
        else enqueue(*this, Event::FailedToLoad, message);
    }

    void finish(bool watchedToEnd) override {
        if (!showing) return;  // already finished (timer and front end both ending it)
        if (!watchedToEnd) {
            reportClosed();
            return;
        }
        switch (sim().settings.ending) {
            case NetworkSettings::Ending::EarnedThenClosed:
                reportEarned();
                reportClosed();
                break;
            case NetworkSettings::Ending::ClosedThenEarned:
                reportClosed();
                reportEarned();
                break;
            case NetworkSettings::Ending::ClosedWithoutReward:
                reportClosed();
                break;
        }
    }

    // Games replace the ad in their closed handler, so a reward that comes after closed is
    // lost to the player. Closed waits (kHoldClosedSeconds at most) for the reward instead.
    void reportClosed() {
        const bool waitForReward = showing && !rewardReported;
        showing = false;
        if (waitForReward) {
            cancel(Timer::What::HoldClosed, id);
            schedule(Timer::What::HoldClosed, *this, kHoldClosedSeconds);
        } else {
            enqueue(*this, Event::Closed);
        }
    }

    void reportEarned() {
        if (showing) rewardReported = true;
        enqueue(*this, Event::Earned);
        if (cancel(Timer::What::HoldClosed, id)) enqueue(*this, Event::Closed);
    }

    void releaseHeldClosed() { enqueue(*this, Event::Closed); }
};

RewardedAd::RewardedAd(std::string unitId)
    : unitId_(std::move(unitId)), id_(nextAdId()), state_(std::make_shared<State>(id_)) {
    state_->owner = this;
    sim().rewarded[id_] = state_;
}

RewardedAd::~RewardedAd() {
    state_->owner = nullptr;
    sim().rewarded.erase(id_);
}

std::shared_ptr<RewardedAd> RewardedAd::Create(std::string unitId) {
    return std::make_shared<RewardedAd>(std::move(unitId));
}

void RewardedAd::LoadAd(const AdRequest&) { scheduleLoad(*state_); }
bool RewardedAd::IsLoaded() const { return state_->loaded; }
bool RewardedAd::showing() const { return state_->showing; }

void RewardedAd::Show() {
    State& s = *state_;
    if (!s.loaded) {
        // What a real SDK does too; the game's handler reloads.
        enqueue(s, Event::FailedToShow, "Ad not ready");
        return;
    }
    // A closed still waiting from the previous show must not land after this opening.
    if (cancel(Timer::What::HoldClosed, id_)) s.releaseHeldClosed();
    s.loaded = false;
    s.showing = true;
    s.rewardReported = false;
    enqueue(s, Event::Opening);
    present(s, AdKind::Rewarded);
}

void RewardedAd::reportLoaded() { enqueue(*state_, Event::Loaded); }
void RewardedAd::reportFailedToLoad(const std::string& message) {
    enqueue(*state_, Event::FailedToLoad, message);
}
void RewardedAd::reportOpening() { enqueue(*state_, Event::Opening); }
void RewardedAd::reportFailedToShow(const std::string& message) {
    enqueue(*state_, Event::FailedToShow, message);
}
void RewardedAd::reportEarned() { state_->reportEarned(); }
void RewardedAd::reportClosed() { state_->reportClosed(); }

// ---------------------------------------------------------------------------------------
// Interstitial

struct InterstitialAd::State final : AdState {
    using AdState::AdState;
    InterstitialAd* owner = nullptr;
    bool loaded = false;
    bool destroyed = false;
    bool shown = false;    // ever shown; an interstitial is good for one show
    bool showing = false;  // on screen now

    void deliver(Event event, const std::string&) override {
        if (destroyed) return;
        if (event == Event::Loaded) loaded = true;
        if (event == Event::FailedToLoad) loaded = false;
    }

    void loadDone(bool filled, const std::string& message) override {
        if (filled) enqueue(*this, Event::Loaded);
        else enqueue(*this, Event::FailedToLoad, message);
    }

    void finish(bool) override {
        if (showing) reportClosed();
    }

    void reportClosed() {
        showing = false;
        enqueue(*this, Event::Closed);
    }
};

InterstitialAd::InterstitialAd(std::string unitId)
    : unitId_(std::move(unitId)), id_(nextAdId()), state_(std::make_shared<State>(id_)) {
    state_->owner = this;
    sim().interstitials[id_] = state_;
}

InterstitialAd::~InterstitialAd() {
    state_->owner = nullptr;
    sim().interstitials.erase(id_);
}

std::shared_ptr<InterstitialAd> InterstitialAd::Create(std::string unitId) {
    return std::make_shared<InterstitialAd>(std::move(unitId));
}

void InterstitialAd::LoadAd(const AdRequest&) {
    if (!state_->destroyed) scheduleLoad(*state_);
}

bool InterstitialAd::IsLoaded() const { return state_->loaded; }

void InterstitialAd::Show() {
    State& s = *state_;
    if (s.destroyed || !s.loaded) return;
    s.loaded = false;
    s.shown = true;
    s.showing = true;
    present(s, AdKind::Interstitial);
}

void InterstitialAd::Destroy() {
    State& s = *state_;
    s.destroyed = true;
    s.loaded = false;
    s.showing = false;
    cancel(Timer::What::Load, id_);
    cancel(Timer::What::ShowEnd, id_);
}

bool InterstitialAd::destroyed() const { return state_->destroyed; }
bool InterstitialAd::shown() const { return state_->shown; }

void InterstitialAd::reportLoaded() { enqueue(*state_, Event::Loaded); }
void InterstitialAd::reportFailedToLoad(const std::string& message) {
    enqueue(*state_, Event::FailedToLoad, message);
}
void InterstitialAd::reportClosed() { state_->reportClosed(); }

// ---------------------------------------------------------------------------------------
// Banner

struct BannerView::State final : AdState {
    using AdState::AdState;
    BannerView* owner = nullptr;
    bool loaded = false;
    bool destroyed = false;
    bool visible = false;  // the front end was told to show it

    void deliver(Event event, const std::string& message) override {
        // A destroyed banner must stay hidden even if a load was already on its way.
        if (!owner || destroyed) return;
        auto keep = owner->weak_from_this().lock();
        BannerView& b = *owner;
        switch (event) {
            case Event::Loaded:
                loaded = true;
                visible = true;
                tellBanner(true);
                b.OnAdLoaded.fire();
                break;
            case Event::FailedToLoad:
                loaded = false;
                b.OnAdFailedToLoad.fire(AdError{message});
                break;
            case Event::Opening:
                b.OnAdOpening.fire();
                break;
            case Event::Closed:
                b.OnAdClosed.fire();
                break;
            case Event::LeavingApplication:
                b.OnAdLeavingApplication.fire();
                break;
            case Event::FailedToShow:
            case Event::Earned:
                break;
        }
    }

    void loadDone(bool filled, const std::string& message) override {
        if (filled) enqueue(*this, Event::Loaded);
        else enqueue(*this, Event::FailedToLoad, message);
    }

    void finish(bool) override {}
};

BannerView::BannerView(std::string unitId, AdSize, AdPosition)
    : unitId_(std::move(unitId)), id_(nextAdId()), state_(std::make_shared<State>(id_)) {
    state_->owner = this;
}

BannerView::~BannerView() { state_->owner = nullptr; }

std::shared_ptr<BannerView> BannerView::Create(std::string unitId, AdSize size, AdPosition position) {
    return std::make_shared<BannerView>(std::move(unitId), size, position);
}

void BannerView::LoadAd(const AdRequest&) {
    if (!state_->destroyed) scheduleLoad(*state_);
}

bool BannerView::IsLoaded() const { return state_->loaded; }

void BannerView::Destroy() {
    State& s = *state_;
    if (s.destroyed) return;
    s.destroyed = true;
    s.loaded = false;
    cancel(Timer::What::Load, id_);
    if (s.visible) {
        s.visible = false;
        tellBanner(false);
    }
}

bool BannerView::destroyed() const { return state_->destroyed; }

void BannerView::reportLoaded() { enqueue(*state_, Event::Loaded); }
void BannerView::reportFailedToLoad(const std::string& message) {
    enqueue(*state_, Event::FailedToLoad, message);
}
void BannerView::reportOpening() { enqueue(*state_, Event::Opening); }
void BannerView::reportClosed() { enqueue(*state_, Event::Closed); }
void BannerView::reportLeavingApplication() { enqueue(*state_, Event::LeavingApplication); }

// ---------------------------------------------------------------------------------------
// Queue and network clock

void AdQueue::drain(double dt) {
    Sim& s = sim();
    if (dt > 0) s.clock += dt;
    const long long generation = s.generation;

    // The network first, in due order. Only what was scheduled before this drain: anything
    // scheduled now waits, so a drain always ends.
    const long long seqLimit = s.nextSeq;
    for (;;) {
        auto next = s.timers.end();
        for (auto it = s.timers.begin(); it != s.timers.end(); ++it) {
            if (it->seq >= seqLimit || it->due > s.clock + kDueSlack) continue;
            if (next == s.timers.end() || it->due < next->due) next = it;  // ties: first scheduled
        }
        if (next == s.timers.end()) break;
        Timer t = std::move(*next);
        s.timers.erase(next);
        auto ad = t.ad.lock();
        if (!ad) continue;
        switch (t.what) {
            case Timer::What::Load:
                ad->loadDone(t.filled, t.message);
                break;
            case Timer::What::ShowEnd:
                ad->finish(true);
                break;
            case Timer::What::HoldClosed:
                // Only rewarded ads hold their closed event.
                static_cast<RewardedAd::State&>(*ad).releaseHeldClosed();
                break;
        }
    }

    // Then the events, only those queued by now: a handler's own reports go out next drain.
    for (auto n = s.queue.size(); n > 0 && s.generation == generation; --n) {
        Delivery d = std::move(s.queue.front());
        s.queue.pop_front();
        if (d.onInit) d.onInit();
        else if (auto ad = d.ad.lock()) ad->deliver(d.event, d.message);
    }
}

double AdQueue::secondsToNext() {
    const auto& s = sim();
    if (!s.queue.empty()) return 0;
    double next = 1e9;
    for (const Timer& t : s.timers) next = std::min(next, t.due - s.clock);
    return std::max(0.0, next);
}

int AdQueue::pending() { return static_cast<int>(sim().queue.size()); }

void AdQueue::clear() {
    Sim& s = sim();
    s.queue.clear();
    s.timers.clear();
    ++s.generation;
}

// ---------------------------------------------------------------------------------------
// Front end and runner

namespace {

// The live ad behind a registry entry; an ad being torn down already counts as gone.
template <class Ad, class Map>
std::shared_ptr<Ad> liveAd(Map& registry, int adId) {
    auto it = registry.find(adId);
    if (it == registry.end()) return nullptr;
    auto state = it->second.lock();
    return state && state->owner ? state->owner->weak_from_this().lock() : nullptr;
}

template <class Map>
void finishIn(Map& registry, int adId, bool watchedToEnd) {
    auto it = registry.find(adId);
    if (it == registry.end()) return;
    if (auto state = it->second.lock()) state->finish(watchedToEnd);
}

}  // namespace

void finishShow(int adId, bool watchedToEnd) {
    // Ids are unique across kinds, so at most one registry knows this one.
    finishIn(sim().rewarded, adId, watchedToEnd);
    finishIn(sim().interstitials, adId, watchedToEnd);
}

std::shared_ptr<RewardedAd> findRewarded(int adId) { return liveAd<RewardedAd>(sim().rewarded, adId); }

std::shared_ptr<InterstitialAd> findInterstitial(int adId) {
    return liveAd<InterstitialAd>(sim().interstitials, adId);
}

}  // namespace platform::ads
