// Prints the window's share of a core over a stretch at rest (level 6 dealt, nothing moving,
// no ads) beside the same stretch of play (a ball lifted and put back twice a second), from
// the process's own CPU time over the wall time. Run it under a display (Xvfb) or with
// SDL_VIDEODRIVER=offscreen.
//
//   ./build/bench/idle_bench [seconds of each, default 60]

#include <sys/resource.h>

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/options.h"
#include "app/render.h"
#include "app/window.h"
#include "platform/host.h"
#include "platform/prefs.h"
#include "platform/runtime.h"
#include "platform/scene.h"

namespace {

using Clock = std::chrono::steady_clock;

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A click where Bowl1 is drawn in the game's window, as the mouse would give it.
void clickBowlOne() {
    platform::Host* host = platform::Host::current();
    SDL_Window* window = SDL_GetMouseFocus() ? SDL_GetMouseFocus() : SDL_GetKeyboardFocus();
    if (!window) window = SDL_GetWindowFromID(1);
    if (!host || !window || !host->engine().scene()) return;
    const platform::GameObject* bowl = host->engine().scene()->findPath("Canvas/Scrollview/Bowl1");
    if (!bowl) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    const SDL_FPoint at = bowlful::app::View::fit(w, h).toScreen({bowl->position().x, bowl->position().y});
    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(window);
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<int>(at.x);
        e.button.y = static_cast<int>(at.y);
        SDL_PushEvent(&e);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const double stretch = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 60.0;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("bowlful-idle-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);  // the window's remembered size stays out of the user's
    ::setenv("XDG_STATE_HOME", dir.c_str(), 1);
    bowlful::app::AppOptions options;
    options.prefsPath = (dir / "prefs.sqlite3").string();
    options.adFill = platform::ads::NetworkSettings::Fill::Never;
    options.adFillGiven = true;
    platform::Log::setEcho(false);  // the game's debug lines would only crowd the figures
    {
        std::string error;
        auto store = platform::PrefStore::open(options.prefsPath, error);
        if (!store) {
            std::fprintf(stderr, "idle_bench: %s\n", error.c_str());
            return 1;
        }
        store->setInt("level", 6);
        store->setInt("levelCurrent", 6);
    }

    // A few seconds to settle the deal, then a stretch at rest, then one of play.
    enum class Phase { Settling, Rest, Play, Done } phase = Phase::Settling;
    Clock::time_point began = Clock::now(), lastClick;
    double cpuAt = 0, restShare = 0, playShare = 0;
    const auto share = [&] { return (cpuSeconds() - cpuAt) / std::chrono::duration<double>(Clock::now() - began).count(); };
    const auto next = [&](Phase p) {
        phase = p;
        began = lastClick = Clock::now();
        cpuAt = cpuSeconds();
    };
    const int code = bowlful::app::runWindow(options, [&](long long) {
        const double elapsed = std::chrono::duration<double>(Clock::now() - began).count();
        switch (phase) {
            case Phase::Settling:
                if (elapsed >= 3) next(Phase::Rest);
                break;
            case Phase::Rest:
                if (elapsed >= stretch) {
                    restShare = share();
                    next(Phase::Play);
                }
                break;
            case Phase::Play:
                if (std::chrono::duration<double>(Clock::now() - lastClick).count() >= 0.5) {
                    clickBowlOne();  // lifts its top ball, then puts it back: balls glide all the time
                    lastClick = Clock::now();
                }
                if (elapsed >= stretch) {
                    playShare = share();
                    phase = Phase::Done;
                }
                break;
            case Phase::Done:
                break;
        }
        return phase != Phase::Done;
    }, 1.0);
    std::filesystem::remove_all(dir);
    std::printf("window, level 6, %.0f s each: at rest %.1f%% of a core (goal under 3%%), in play %.1f%%\n", stretch,
                100 * restShare, 100 * playShare);
    return code;
}
