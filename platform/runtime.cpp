/*
 * Holds the state behind the static engine services in file-level variables, so callers anywhere
 * in the program share one log, one hook record, one frame time and one page address. The Device
 * and Application calls do nothing themselves: they turn into hook events that go through
 * Hooks::emit, which records them and then tells the listener, if one is set. The log works the
 * same way with its sink. Only the random generator is kept per thread; the rest has no locking.
 */
#include "platform/runtime.h"

#include <algorithm>
#include <iostream>

#include "core/Generator.h"
#include "platform/motion.h"

namespace platform {

namespace {
float g_delta = 0;
int g_touches = 0;
std::vector<std::string> g_log;
void toStderr(const std::string& line) { std::cerr << line << '\n'; }
Log::Sink g_logSink = toStderr;
// Seeding or restoring touches the calling thread's generator alone, so a thread that needs a
// given sequence must seed its own.
thread_local bowlful::Xorshift128 g_random;
std::vector<HookEvent> g_hooks;
std::function<void(const HookEvent&)> g_hookListener;
std::string g_pageAddress = kDefaultPageAddress;
}  // namespace

float Time::deltaTime() { return g_delta; }
void Time::setDeltaTime(float dt) { g_delta = dt; }

int Input::touchCount() { return g_touches; }
void Input::setTouchCount(int n) { g_touches = n; }

void Log::write(const std::string& line) {
    // Stored before the sink runs, so a sink that reads lines() finds this line last. The list
    // grows until clear() or dropOldest() trims it.
    g_log.push_back(line);
    if (g_logSink) g_logSink(line);
}
const std::vector<std::string>& Log::lines() { return g_log; }
void Log::clear() { g_log.clear(); }
void Log::setSink(Sink sink) { g_logSink = std::move(sink); }
void Log::setEcho(bool echo) { g_logSink = echo ? Sink(toStderr) : Sink(); }
// The clamp keeps the end of the range inside the vector: with 3 lines, dropOldest(5) erases 3.
void Log::dropOldest(std::size_t n) { g_log.erase(g_log.begin(), g_log.begin() + std::min(n, g_log.size())); }

Random::State Random::state() { return g_random.state(); }
void Random::setState(const State& s) { g_random = bowlful::Xorshift128(s); }
void Random::initState(int seed) { g_random = bowlful::Xorshift128(seed); }
std::uint32_t Random::next() { return g_random.next(); }
int Random::range(int minInclusive, int maxExclusive) { return g_random.range(minInclusive, maxExclusive); }

void Hooks::emit(HookEvent event) {
    g_hooks.push_back(event);
    // The listener gets a reference into g_hooks, which holds only until the record is next
    // changed.
    if (g_hookListener) g_hookListener(g_hooks.back());
}
const std::vector<HookEvent>& Hooks::recorded() { return g_hooks; }
void Hooks::clearRecorded() { g_hooks.clear(); }
void Hooks::dropOldest(std::size_t n) {
    g_hooks.erase(g_hooks.begin(), g_hooks.begin() + std::min(n, g_hooks.size()));
}
const char* hookName(HookKind kind) {
    switch (kind) {
    case HookKind::Sound: return "sound";
    case HookKind::Vibrate: return "vibrate";
    case HookKind::Particles: return "particles";
    case HookKind::AnimPlay: return "anim.play";
    case HookKind::AnimTrigger: return "anim.trigger";
    case HookKind::Url: return "url";
    case HookKind::Notice: return "notice";
    case HookKind::SaveDownload: return "save.download";
    case HookKind::SaveAdd: return "save.add";
    case HookKind::Share: return "share";
    }
    // Reached only by a value outside the enumerators, since the switch has no default.
    return "?";
}

int Hooks::count(HookKind kind) {
    int n = 0;
    // Counts what is still recorded, so clearRecorded() and dropOldest() lower the result.
    for (const auto& h : g_hooks) n += h.kind == kind;
    return n;
}
void Hooks::setListener(std::function<void(const HookEvent&)> listener) {
    g_hookListener = std::move(listener);
}

// Every front end shows a vibration as a shake of the screen, which reduced motion leaves out.
void Device::Vibrate() {
    // Returning before emit means the vibration is not recorded either, and
    // count(HookKind::Vibrate) stays as it was.
    if (ReducedMotion::on()) return;
    Hooks::emit({HookKind::Vibrate, "", {}});
}
void Application::OpenURL(const std::string& url) { Hooks::emit({HookKind::Url, url, {}}); }
void Application::DownloadSave() { Hooks::emit({HookKind::SaveDownload, "", {}}); }
void Application::AddSave() { Hooks::emit({HookKind::SaveAdd, "", {}}); }
void Application::Share(const std::string& text) { Hooks::emit({HookKind::Share, text, {}}); }
const std::string& Application::pageAddress() { return g_pageAddress; }
void Application::setPageAddress(std::string address) {
    // The page's address comes from whoever linked to it: a link that long is no page of ours.
    constexpr std::size_t kLongest = 2048;
    // 2048 characters still pass; 2049 are logged, then cleared so that the empty case below picks
    // the default.
    if (address.size() > kLongest) {
        Log::write("A page address of " + std::to_string(address.size()) + " characters is too long for a link; " +
                   kDefaultPageAddress + " is used");
        address.clear();
    }
    g_pageAddress = address.empty() ? std::string(kDefaultPageAddress) : std::move(address);
}

}  // namespace platform
