// Prints what drawing costs: the median time to draw one frame of a dealt "Level14" at
// 1080x1920 with SDL's software renderer, the time from process start to the first frame the
// window draws (SDL's dummy video driver, all art generated on the way), and the peak resident
// memory of that start-up run (its VmHWM).
//
//   ./build/bench/draw_bench [frames]
//
// The start-up figures come from a child process (this program again, with --first-frame),
// so they include loading the program and its libraries.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>

#include "app/render.h"
#include "app/window.h"
#include "platform/harness.h"
#include "platform/motion.h"
#include "platform/runtime.h"
#include "scenes/BoardScene.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

long long monotonicNanos() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// The child: opens the game window on the dummy driver and prints the clock at its first frame.
int firstFrame(const char* prefsPath) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The window remembers its size under the config folder: the bench's own, not the user's.
    const std::string config = std::string(prefsPath) + ".config";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    bowlful::app::AppOptions options;
    options.prefsPath = prefsPath;
    long long at = 0;
    const int code = bowlful::app::runWindow(options, [&](long long) {
        at = monotonicNanos();
        return false;
    });
    // The high-water mark of this process's own memory: getrusage would also count the
    // parent's pages, which the child shares until it execs.
    double peakMb = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "VmHWM:", 6) == 0) peakMb = std::atof(line + 6) / 1024.0;
        std::fclose(f);
    }
    std::printf("%lld %.1f\n", at, peakMb);
    return code;
}

void drawLevel14(int frames) {
    platform::Harness h;
    bowlful::registerGameScenes(h.engine());
    h.load("Level14");
    h.frame();
    h.settle();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!sdl) {
        std::printf("cannot draw: %s\n", SDL_GetError());
        return;
    }
    std::vector<double> times;
    double first = 0;
    {
        bowlful::app::Renderer renderer(sdl);
        renderer.setView(bowlful::app::View::fit(1080, 1920));
        for (int i = 0; i <= frames; ++i) {
            const auto t0 = Clock::now();
            renderer.drawScene(h.scene());
            SDL_RenderPresent(sdl);
            renderer.endFrame();
            const double ms = millis(Clock::now() - t0);
            if (i == 0) first = ms;  // the art is generated during this one
            else times.push_back(ms);
        }
        std::printf("Level14 at 1080x1920, software renderer, %d frames:\n", frames);
        std::printf("  first frame (generating the art)  %8.2f ms\n", first);
        std::printf("  median frame                      %8.2f ms   (target <= 4 ms)\n", percentile(times, 0.5));
        std::printf("  90th percentile                   %8.2f ms\n", percentile(times, 0.9));
        std::printf("  textures held                     %8zu\n", renderer.cachedTextures());

        // The same board while its balls travel: a bowl's top ball lifted and put back over
        // and over, so every frame draws with a glide (or a fall) on the way.
        times.clear();
        platform::GameObject& bowl1 = *h.scene().findPath("Canvas/Scrollview/Bowl1");
        int travelling = 0;
        for (int i = 0; i < frames; ++i) {
            if (i % 15 == 0) h.press(bowl1);
            h.frame();
            travelling += platform::moving(h.scene());
            const auto t0 = Clock::now();
            renderer.drawScene(h.scene());
            SDL_RenderPresent(sdl);
            renderer.endFrame();
            times.push_back(millis(Clock::now() - t0));
        }
        std::printf("Level14 while a ball travels (%d of %d frames drawn mid-glide):\n", travelling, frames);
        std::printf("  median frame                      %8.2f ms   (target <= 4 ms)\n", percentile(times, 0.5));
        std::printf("  90th percentile                   %8.2f ms\n", percentile(times, 0.9));
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}

void startUp(const char* self) {
    const std::string prefs =
        (std::filesystem::temp_directory_path() / ("bowlful_draw_bench_" + std::to_string(getpid()) + ".sqlite3")).string();
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv = {const_cast<char*>(self), const_cast<char*>("--first-frame"), const_cast<char*>(prefs.c_str()),
                               nullptr};
    const long long started = monotonicNanos();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        std::printf("cannot start %s: %s\n", self, std::strerror(spawned));
        close(fds[0]);
        return;
    }
    std::string out;
    char buf[256];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(prefs + suffix);
    std::error_code ec;
    std::filesystem::remove_all(prefs + ".config", ec);
    long long frameAt = 0;
    double peakMb = 0;
    std::sscanf(out.c_str(), "%lld %lf", &frameAt, &peakMb);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || frameAt <= 0) {
        std::printf("the start-up run failed (status %d)\n", status);
        return;
    }
    std::printf("Start-up, window on SDL's dummy video driver (540x960, entry scene \"Level1\"):\n");
    std::printf("  process start to first drawn frame %7.1f ms   (target <= 100 ms)\n", (frameAt - started) / 1e6);
    std::printf("  peak resident memory               %7.1f MB   (target <= 40 MB)\n", peakMb);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--first-frame") == 0) return firstFrame(argv[2]);
    platform::Log::setEcho(false);
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    // Start-up first, while this process is still small.
    startUp(std::filesystem::read_symlink("/proc/self/exe").c_str());
    drawLevel14(frames);
    return 0;
}
