// The ad network's events, reported to the active board's placements as the SDK would.
#include "runner/commands.h"

namespace bowlful::runner {

namespace {

// Turns one script command into the callbacks an ad network would make on the active board's ads.
// The command handler checks the word count, splits off the ad kind, the event and an optional
// message, and passes them to the function for that kind. That function needs the board to hold
// such an ad and calls the report method matching the event. Accepted events differ by kind, so an
// unmatched one ends in an error listing what that kind takes.
RunnerError noEvent(const std::string& kind, const std::string& event, const char* events) {
    return RunnerError("the " + kind + " ad has no event " + quoted(event) + " (" + events + ")");
}

void rewarded(Board& b, const std::string& event, const std::string& message) {
    if (!b.rewardedAd) throw RunnerError("the board has no rewarded ad");
    auto& ad = *b.rewardedAd;
    if (event == "loaded") ad.reportLoaded();
    else if (event == "failed") ad.reportFailedToLoad(message);
    else if (event == "opening") ad.reportOpening();
    else if (event == "failed-to-show") ad.reportFailedToShow(message);
    else if (event == "earned") ad.reportEarned();
    else if (event == "closed") ad.reportClosed();
    else throw noEvent("rewarded", event, "loaded, failed, opening, failed-to-show, earned, closed");
}

void interstitial(Board& b, const std::string& event, const std::string& message) {
    if (!b.interstitial) throw RunnerError("the board has no interstitial");
    auto& ad = *b.interstitial;
    if (event == "loaded") ad.reportLoaded();
    else if (event == "failed") ad.reportFailedToLoad(message);
    else if (event == "closed") ad.reportClosed();
    else throw noEvent("interstitial", event, "loaded, failed, closed");
}

void banner(Board& b, const std::string& event, const std::string& message) {
    if (!b.bannerView) throw RunnerError("the board has no banner");
    auto& ad = *b.bannerView;
    if (event == "loaded") ad.reportLoaded();
    else if (event == "failed") ad.reportFailedToLoad(message);
    else if (event == "opening") ad.reportOpening();
    else if (event == "closed") ad.reportClosed();
    else if (event == "leaving") ad.reportLeavingApplication();
    else throw noEvent("banner", event, "loaded, failed, opening, closed, leaving");
}

void ad(Runner& r, const Args& a) {
    // The table row allows any count, so this check has to come before the first two words are
    // read.
    if (a.size() < 2) Runner::expectArgs(a, 2, 2);
    Board& b = boardOf(r.scene());
    const std::string& kind = a[0];
    const std::string& event = a[1];
    // Decided from the event alone, before the kind is looked at: "ad banner failed-to-show x"
    // passes the count checks and is refused later, in banner.
    const bool takesMessage = event == "failed" || event == "failed-to-show";
    if (takesMessage && a.size() < 3) throw RunnerError("ad " + event + " needs a message");
    if (!takesMessage) Runner::expectArgs(a, 2, 2);
    // The message may span several words: "ad rewarded failed no fill" reports "no fill". For
    // other events it is empty.
    const std::string message = joinWords(a, 2);
    if (kind == "rewarded") rewarded(b, event, message);
    else if (kind == "interstitial") interstitial(b, event, message);
    else if (kind == "banner") banner(b, event, message);
    else throw RunnerError("unknown ad " + quoted(kind) + " (rewarded, interstitial, banner)");
}

constexpr Runner::Row kCommands[] = {
    {"ad", "ad <rewarded|interstitial|banner> <event> [message...]", 0, Runner::kAnyCount, true, ad},
};

}  // namespace

void addAdsCommands(Runner& runner) { runner.addCommands(kCommands); }

}  // namespace bowlful::runner
