// The game in a real X window on a virtual display (Xvfb from Debian), driven the way a
// player drives it: keys typed through xdotool reach the window through the X server.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <SDL.h>

#include "app/window.h"
#include "app/window_settings.h"
#include "board/Board.h"
#include "board/Solver.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/widgets.h"
#include "scenes/BoardScene.h"

namespace {

using namespace bowlful;
namespace fs = std::filesystem;

const fs::path kScratch = fs::temp_directory_path() / ("bowlful_xwindow_test_" + std::to_string(getpid()));

// An X server of our own, on the first free display number; gone with the test.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, STDERR_FILENO);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr);
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    ~VirtualDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

SDL_Window* gameWindow() {
    for (Uint32 id = 1; id < 1000; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

// xdotool on the game's window, found by its title.
void xdotool(const std::string& commands) {
    const std::string command = "xdotool search --sync --name '^Bowlful$' " + commands;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Keys as a player types them: the window takes the keyboard focus, then the keys go in.
void type(SDL_Window*, const std::string& keys) { xdotool("windowfocus --sync key " + keys); }

struct Size {
    int w = 0, h = 0;
    bool operator==(const Size&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Size& s) { return o << s.w << "x" << s.h; }
Size sizeOf(SDL_Window* w) {
    Size s;
    SDL_GetWindowSize(w, &s.w, &s.h);
    return s;
}

// One step of a scripted session: runs once the previous step has had its frames and the
// window shows what that step waited for (`until`, when given; at most 600 frames more: the
// X server answers in its own time, the more slowly the busier the machine).
using Check = std::function<bool(SDL_Window*, platform::Scene&)>;
struct Step {
    int afterFrames;
    Check until;
    std::function<void(SDL_Window*, platform::Scene&)> act;
};

int playSession(const std::vector<Step>& steps) {
    app::AppOptions options;
    options.prefsPath = (kScratch / "prefs.sqlite3").string();
    options.adFill = platform::ads::NetworkSettings::Fill::Never;  // no ad covers the board
    size_t next = 0;
    long long due = steps.empty() ? 0 : steps[0].afterFrames;
    const auto session = [&](long long frame) {
        if (frame > 8000) return false;  // stuck
        if (next >= steps.size() || frame < due) return true;
        SDL_Window* w = gameWindow();
        if (!w) return false;
        platform::Scene& scene = *platform::Engine::current().scene();
        if (steps[next].until && !steps[next].until(w, scene) && frame < due + 600) return true;
        steps[next].act(w, scene);
        ++next;
        due = frame + (next < steps.size() ? steps[next].afterFrames : 0);
        return !::testing::Test::HasFatalFailure();
    };
    // A busy machine's X server may refuse a connection for a moment; a player would retry.
    int code = app::kExitNoDisplay;
    for (int attempt = 0; attempt < 5 && code == app::kExitNoDisplay && next == 0; ++attempt) {
        if (attempt) usleep(300'000);
        code = app::runWindow(options, session);
    }
    return code;
}

class XWindow : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(kScratch);
        ASSERT_FALSE(display_.name().empty()) << "Xvfb did not start (bash tools/setup.sh installs it)";
        ASSERT_EQ(std::system("xdotool --version >/dev/null 2>&1"), 0) << "xdotool is missing (bash tools/setup.sh)";
        setenv("DISPLAY", display_.name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("XDG_CONFIG_HOME", kScratch.c_str(), 1);
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(kScratch, ec);
    }
    VirtualDisplay display_;
};

TEST_F(XWindow, KeysActOnTheGameAndTheWindowIsRememberedAsItWasLeft) {
    const Size asLeft{600, 800};
    Size before, full, back, reopened;
    bool shopOpened = false, shopAfterEsc = true, fullscreenFlag = false, windowedFlag = true;
    int movesMade = -1, movesAfterUndo = -1;

    const int code = playSession({
        {30, nullptr, [&](SDL_Window*, platform::Scene& scene) {
             // One move on level 1, pressed on the bowls.
             Board& board = *activeBoard(scene);
             const SolveResult solution = solve(board.position());
             ASSERT_FALSE(solution.moves.empty());
             platform::Input::setTouchCount(1);
             for (int bowl : {solution.moves.front().from, solution.moves.front().to})
                 board.Scrollview->find("Bowl" + std::to_string(bowl))->get<platform::Button>()->click();
             platform::Input::setTouchCount(0);
             movesMade = static_cast<int>(board.state().history.size());
         }},
        {10, nullptr, [&](SDL_Window* w, platform::Scene&) { type(w, "ctrl+z"); }},
        {5, [](SDL_Window*, platform::Scene& scene) { return activeBoard(scene)->state().history.empty(); },
         [&](SDL_Window* w, platform::Scene& scene) {
             movesAfterUndo = static_cast<int>(activeBoard(scene)->state().history.size());
             scene.findPath("Canvas/TopBar/Shop")->get<platform::Button>()->click();
             shopOpened = scene.findPath("Canvas/PanelShop")->activeSelf();
             type(w, "Escape");
         }},
        {5, [](SDL_Window*, platform::Scene& scene) { return !scene.findPath("Canvas/PanelShop")->activeSelf(); },
         [&](SDL_Window* w, platform::Scene& scene) {
             shopAfterEsc = scene.findPath("Canvas/PanelShop")->activeSelf();
             before = sizeOf(w);
             type(w, "F11");
         }},
        {5, [](SDL_Window* w, platform::Scene&) { return sizeOf(w) == Size{1280, 1024}; },
         [&](SDL_Window* w, platform::Scene&) {
             full = sizeOf(w);
             fullscreenFlag = SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP;
             type(w, "F11");
         }},
        {5, [&](SDL_Window* w, platform::Scene&) { return sizeOf(w) == before; },
         [&](SDL_Window* w, platform::Scene&) {
             back = sizeOf(w);
             windowedFlag = SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP;
             xdotool("windowsize " + std::to_string(asLeft.w) + " " + std::to_string(asLeft.h) + " windowmove 70 90");
         }},
        {5,
         [&](SDL_Window* w, platform::Scene&) {
             int x = 0, y = 0;
             SDL_GetWindowPosition(w, &x, &y);
             return sizeOf(w) == asLeft && x == 70 && y == 90;
         },
         [&](SDL_Window* w, platform::Scene&) { type(w, "ctrl+q"); }},
        {600, nullptr, [&](SDL_Window*, platform::Scene&) { FAIL() << "Ctrl+Q did not close the game"; }},
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(movesMade, 1);
    EXPECT_EQ(movesAfterUndo, 0) << "Ctrl+Z undid the move";
    EXPECT_TRUE(shopOpened);
    EXPECT_FALSE(shopAfterEsc) << "Esc closed the shop";
    EXPECT_TRUE(fullscreenFlag);
    EXPECT_EQ(full, (Size{1280, 1024})) << "fullscreen fills the screen";
    EXPECT_FALSE(windowedFlag);
    EXPECT_EQ(back, before) << "F11 again gives the window back its size";

    // The next run opens as the window was closed.
    Size place;
    const auto quit = [](SDL_Window*, platform::Scene&) {
        SDL_Event q{};
        q.type = SDL_QUIT;
        SDL_PushEvent(&q);
    };
    playSession({{5, nullptr,
                  [&](SDL_Window* w, platform::Scene&) {
                      reopened = sizeOf(w);
                      SDL_GetWindowPosition(w, &place.w, &place.h);
                  }},
                 {1, nullptr, quit}});
    EXPECT_EQ(reopened, asLeft);
    EXPECT_EQ(place, (Size{70, 90})) << "and where it was";

    // Remembered from a taller screen than this one: shrunk to fit it, in the same shape.
    std::ofstream(kScratch / "bowlful" / "window.conf") << "width=1080\nheight=1920\n";
    playSession({{5, nullptr, [&](SDL_Window* w, platform::Scene&) { reopened = sizeOf(w); }}, {1, nullptr, quit}});
    EXPECT_LE(reopened.h, 1024);
    EXPECT_NEAR(static_cast<double>(reopened.w) / reopened.h, 1080.0 / 1920, 0.01) << reopened;
}

TEST(WindowSettingsTest, WhatCannotBeUsedKeepsItsDefaultAndIsNamed) {
    fs::create_directories(kScratch);
    const std::string path = (kScratch / "window.conf").string();
    struct Case {
        std::string file;
        int width, height;
        bool placed, fullscreen;
        std::string warns;  // the bad lines, empty when none
    };
    const std::vector<Case> cases = {
        {"width=700\nheight=900\nx=10\ny=20\nfullscreen=1\n", 700, 900, true, true, ""},
        {"# comment\nwidth=100\nheight=99999\nfullscreen=yes\n", 540, 960, false, false, "line 2, 3, 4"},
        {"width=700x\nheight\nx=5\nlater=1\n", 540, 960, false, false, "line 1, 2"},  // x without y: centred
        {"", 540, 960, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::ofstream(path) << c.file;
        app::WindowSettings s;
        std::string warning;
        app::loadWindowSettings(path, s, warning);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
        EXPECT_EQ(s.x.has_value() && s.y.has_value(), c.placed);
        EXPECT_EQ(s.fullscreen, c.fullscreen);
        if (c.warns.empty()) {
            EXPECT_EQ(warning, "");
        } else {
            EXPECT_NE(warning.find(c.warns + " of"), std::string::npos) << warning;
        }
    }
    // What is saved reads back.
    app::WindowSettings saved;
    saved.width = 800;
    saved.height = 1000;
    saved.x = -5;
    saved.y = 30;
    std::string error;
    ASSERT_TRUE(app::saveWindowSettings((kScratch / "sub" / "window.conf").string(), saved, error)) << error;
    app::WindowSettings read;
    app::loadWindowSettings((kScratch / "sub" / "window.conf").string(), read, error);
    EXPECT_EQ(read.width, 800);
    EXPECT_EQ(read.x.value_or(0), -5);
    EXPECT_EQ(read.y.value_or(0), 30);
}

}  // namespace
