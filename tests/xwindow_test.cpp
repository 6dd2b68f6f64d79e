// The game in a real X window on a virtual display (Xvfb from Debian), driven the way a
// player drives it: keys typed through xdotool reach the window through the X server.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <SDL.h>
#include "x_windows.h"

#include "app/save_session.h"
#include "app/window.h"
#include "app/window_settings.h"
#include "board/Board.h"
#include "core/Solver.h"
#include "platform/focus.h"
#include "platform/motion.h"
#include "platform/physics.h"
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

// The game in the window, `session` called after every pass (false closes it). A busy
// machine's X server may refuse a connection for a moment; a player would retry, while nothing
// has been played yet (`untouched`).
// No ad covers the board unless `fill` says otherwise.
int playWindow(const std::function<bool(long long)>& session, const std::function<bool()>& untouched,
               platform::ads::NetworkSettings::Fill fill = platform::ads::NetworkSettings::Fill::Never) {
    app::AppOptions options;
    options.prefsPath = (kScratch / "prefs.sqlite3").string();
    options.adFill = fill;
    int code = app::kExitNoDisplay;
    for (int attempt = 0; attempt < 5 && code == app::kExitNoDisplay && untouched(); ++attempt) {
        if (attempt) usleep(300'000);
        code = app::runWindow(options, session);
    }
    return code;
}

int playSession(const std::vector<Step>& steps,
                platform::ads::NetworkSettings::Fill fill = platform::ads::NetworkSettings::Fill::Never) {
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
    return playWindow(session, [&] { return next == 0; }, fill);
}

// A step that quits the game as closing its window does.
const auto kQuit = [](SDL_Window*, platform::Scene&) {
    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
};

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
        setenv("XDG_STATE_HOME", kScratch.c_str(), 1);
        fs::create_directories(kScratch / "run");
        fs::permissions(kScratch / "run", fs::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", (kScratch / "run").c_str(), 1);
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
                 board.ui.Scrollview->find("Bowl" + std::to_string(bowl))->get<platform::Button>()->click();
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
    const auto quit = kQuit;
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

// A board of level `level` dealt and at rest, nothing lifted, not won: ready for a move.
bool readyAt(platform::Scene& scene, int level) {
    Board* board = activeBoard(scene);
    if (!board) return false;
    const Board::Snapshot s = board->snapshot();
    // A board not yet dealt (its scene just loaded, its Start still to come) holds no balls:
    // sorted, and no plan to play.
    return s.levelCurrent == level && !s.dealing && !s.completed && !s.lifted && scene.physics().atRest() &&
           !platform::moving(scene) && !rules::isBoardSorted(board->position());
}
// The completion card fully shown: its buttons take presses.
// The card is up and past the moment in which it takes no press.
bool cardReady(platform::Scene& scene) {
    Board* board = activeBoard(scene);
    platform::GameObject* next = scene.findPath("Canvas/PanelLevelCompleted/Card/NextButton");
    return board && board->snapshot().panelShown && next && platform::takesPresses(*next);
}
void freshSave() {
    for (const char* end : {"", "-wal", "-shm", "-journal"}) fs::remove(kScratch / (std::string("prefs.sqlite3") + end));
}
bool logSays(const std::string& what) {
    for (const std::string& line : platform::Log::lines())
        if (line.find(what) != std::string::npos) return true;
    return false;
}

// Levels 1 to 3 on the keyboard alone: the digits of the solver's moves, typed, then Enter
// twice on each completion card (the first finds NEXT in the middle of the card, the second
// presses it).
TEST_F(XWindow, LevelsOneToThreeAreWonOnTheKeyboardAlone) {
    freshSave();
    int reached = 0;
    std::vector<Step> steps;
    for (int level = 1; level <= 3; ++level) {
        steps.push_back({5, [level](SDL_Window*, platform::Scene& scene) { return readyAt(scene, level); },
                         [](SDL_Window* w, platform::Scene& scene) {
                             const SolveResult solution = solve(activeBoard(scene)->position());
                             ASSERT_FALSE(solution.moves.empty());
                             std::string digits;
                             for (const auto& move : solution.moves)
                                 digits += " " + std::to_string(move.from % 10) + " " + std::to_string(move.to % 10);
                             type(w, digits);
                         }});
        steps.push_back({5, [](SDL_Window*, platform::Scene& scene) { return cardReady(scene); },
                         [](SDL_Window* w, platform::Scene&) { type(w, "Return Return"); }});
    }
    steps.push_back({5, [](SDL_Window*, platform::Scene& scene) { return readyAt(scene, 4); },
                     [&](SDL_Window* w, platform::Scene& scene) {
                         reached = activeBoard(scene)->snapshot().levelCurrent;
                         kQuit(w, scene);
                     }});
    EXPECT_EQ(playSession(steps), 0);
    EXPECT_EQ(reached, 4) << "levels 1, 2 and 3 were won and level 4 dealt";
}

// Levels 1 to 3 on a gamepad alone, a virtual one that SDL attaches while the game runs (and
// detaches at the end): the d-pad across and the left stick up and down take the ring to each
// bowl of the solver's moves, A presses it, and A twice on each completion card. The game says
// when the pad comes and goes.
TEST_F(XWindow, LevelsOneToThreeAreWonOnAGamepadAloneThatComesAndGoes) {
    freshSave();
    // The test drives the pad; the window need not have the keyboard's focus for it.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    int deviceIndex = -1;
    SDL_Joystick* pad = nullptr;
    bool connected = false, disconnected = false, detached = false;
    int reached = 0;
    std::function<void()> letGo;  // what is held down, let go on the next pass
    std::vector<rules::Move> plan;
    size_t next = 0;
    bool dropping = false;  // the ball of plan[next] is lifted
    int planned = 0;        // the level the plan is for
    const auto hold = [&](SDL_GameControllerButton button) {
        SDL_JoystickSetVirtualButton(pad, button, 1);
        letGo = [&, button] { SDL_JoystickSetVirtualButton(pad, button, 0); };
    };
    const auto push = [&](SDL_GameControllerAxis axis, Sint16 value) {
        SDL_JoystickSetVirtualAxis(pad, axis, value);
        letGo = [&, axis] { SDL_JoystickSetVirtualAxis(pad, axis, 0); };
    };
    const auto session = [&](long long pass) {
        if (pass > 4000 || ::testing::Test::HasFatalFailure()) return false;  // stuck
        if (pass < 30) return true;
        if (!pad) {
            deviceIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
            EXPECT_GE(deviceIndex, 0) << SDL_GetError();
            pad = deviceIndex >= 0 ? SDL_JoystickOpen(deviceIndex) : nullptr;
            return pad != nullptr;
        }
        if (!connected) return (connected = logSays("Gamepad connected: ")), true;
        if (letGo) {
            letGo();
            letGo = nullptr;
            return true;
        }
        platform::Scene& scene = *platform::Engine::current().scene();
        if (detached) return !(disconnected = logSays("Gamepad disconnected: "));
        if (readyAt(scene, 4)) {
            reached = 4;
            SDL_JoystickClose(pad);
            SDL_JoystickDetachVirtual(deviceIndex);
            detached = true;
            return true;
        }
        if (cardReady(scene)) {
            hold(SDL_CONTROLLER_BUTTON_A);
            return true;
        }
        Board* board = activeBoard(scene);
        if (!board) return true;
        const int level = board->snapshot().levelCurrent;
        if (!dropping && !readyAt(scene, level)) return true;
        if (planned != level) {
            plan = solve(board->position()).moves;
            EXPECT_FALSE(plan.empty());
            next = 0;
            planned = level;
        }
        if (next >= plan.size()) return true;
        platform::GameObject* target = board->ui.Scrollview->find("Bowl" + std::to_string(dropping ? plan[next].to : plan[next].from));
        platform::GameObject* ring = platform::focused(scene);
        if (ring == target) {
            hold(SDL_CONTROLLER_BUTTON_A);
            dropping = !dropping;
            if (!dropping) ++next;
            return true;
        }
        const float dx = ring ? target->position().x - ring->position().x : 0;
        const float dy = ring ? target->position().y - ring->position().y : 1;
        if (std::abs(dy) > 100)
            push(SDL_CONTROLLER_AXIS_LEFTY, dy > 0 ? -30000 : 30000);  // the stick reads up as negative
        else
            hold(dx > 0 ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT : SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        return true;
    };
    EXPECT_EQ(playWindow(session, [&] { return pad == nullptr; }), 0);
    EXPECT_TRUE(connected) << "the game said the pad came";
    EXPECT_EQ(reached, 4) << "levels 1, 2 and 3 were won and level 4 dealt";
    EXPECT_TRUE(disconnected) << "the game said the pad went";
    unsetenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS");
}

// An ad on screen takes the keys: Enter closes it (once it may be closed), as its close button does.
TEST_F(XWindow, EnterClosesTheAdOnScreen) {
    freshSave();
    bool shown = false, closed = false, rewarded = true;
    const int code = playSession(
        {{5, [](SDL_Window*, platform::Scene& scene) { return activeBoard(scene)->snapshot().rewardedLoaded; },
          [&](SDL_Window*, platform::Scene& scene) {
              platform::Input::setTouchCount(1);
              scene.findPath("Canvas/BottomBar/AddBowl")->get<platform::Button>()->click();
              platform::Input::setTouchCount(0);
              shown = activeBoard(scene)->snapshot().rewardedShowing;
          }},
         {30, nullptr, [](SDL_Window* w, platform::Scene&) { type(w, "Return"); }},
         {5, [](SDL_Window*, platform::Scene& scene) { return !activeBoard(scene)->snapshot().rewardedShowing; },
          [&](SDL_Window*, platform::Scene& scene) { closed = !activeBoard(scene)->snapshot().rewardedShowing; }},
         // Closed before its countdown ran out: no extra bowl, as with the close button.
         {120, nullptr, [&](SDL_Window* w, platform::Scene& scene) {
              rewarded = activeBoard(scene)->snapshot().extraBowlOpen;
              kQuit(w, scene);
          }}},
        platform::ads::NetworkSettings::Fill::Always);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(shown) << "the video showed";
    EXPECT_TRUE(closed);
    EXPECT_FALSE(rewarded) << "Enter closed it early, not its countdown";
}

// A window manager on the virtual display, as a desktop has one: it frames the window with a
// title bar. Openbox, when it is installed; it tells SDL how large its frame is.
class WindowManager {
public:
    explicit WindowManager(const std::string& display) {
        if (std::system("command -v openbox >/dev/null 2>&1") != 0) return;
        const fs::path ready = kScratch / "wm-ready";
        fs::remove(ready);
        pid_ = fork();
        if (pid_ == 0) {
            setenv("DISPLAY", display.c_str(), 1);
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
            const std::string startup = "touch " + ready.string();
            execlp("openbox", "openbox", "--sm-disable", "--startup", startup.c_str(), nullptr);
            _exit(127);
        }
        // Openbox runs its startup command once it manages the screen.
        for (int i = 0; i < 200 && !fs::exists(ready); ++i) usleep(50'000);
        running_ = fs::exists(ready);
    }
    ~WindowManager() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool running() const { return running_; }

private:
    pid_t pid_ = -1;
    bool running_ = false;
};

Size insideCorner(SDL_Window* w) {
    Size at;
    SDL_GetWindowPosition(w, &at.w, &at.h);
    return at;
}
int titleBarOf(SDL_Window* w) {
    int top = 0;
    return SDL_GetWindowBordersSize(w, &top, nullptr, nullptr, nullptr) == 0 ? top : 0;
}

// Under a window manager the window is placed by its frame but tells where its inside is: it
// reopens exactly where the player left it, not lower by the title bar at every start.
TEST_F(XWindow, TheWindowReopensWhereItWasInsideAFrame) {
    const WindowManager wm(display_.name());
    if (!wm.running()) GTEST_SKIP() << "no window manager to frame the window (bash tools/setup.sh installs openbox)";
    std::error_code ec;
    fs::remove(kScratch / "bowlful" / "window.conf", ec);
    Size started, left, reopened;
    int titleBar = 0;
    const auto framed = [](SDL_Window* w, platform::Scene&) { return titleBarOf(w) > 0; };
    playSession({
        {10, framed,
         [&](SDL_Window* w, platform::Scene&) {
             started = insideCorner(w);
             xdotool("windowmove 71 140");  // as a player drags it there
         }},
        {5, [&](SDL_Window* w, platform::Scene&) { return insideCorner(w) != started; },
         [](SDL_Window*, platform::Scene&) {}},
        {10, nullptr,
         [&](SDL_Window* w, platform::Scene&) {
             left = insideCorner(w);
             titleBar = titleBarOf(w);
         }},
        {1, nullptr, kQuit},
    });
    ASSERT_GT(titleBar, 0) << "the window manager framed the window";
    ASSERT_NE(left, started) << "the window was moved";
    for (int start = 0; start < 2; ++start) {
        playSession({{10, framed, [&](SDL_Window* w, platform::Scene&) { reopened = insideCorner(w); }}, {1, nullptr, kQuit}});
        EXPECT_EQ(reopened, left) << "start " << start << ": reopened where it was left";
    }
}

#ifdef BOWLFUL_EXE
// Started again on the save the open game holds, the game says so in a box that fits a narrow
// screen, the open game's window comes forward, and the terminal has the technical line.
TEST_F(XWindow, ASecondCopyBringsTheOpenGameForwardAndSaysItIsOpen) {
    const std::string prefs = (kScratch / "prefs.sqlite3").string();
    const std::string errPath = (kScratch / "second-stderr.txt").string();
    constexpr int kNarrowScreen = 360;  // px, a small phone held upright
    pid_t second = -1;
    int secondStatus = -1;
    bool cameForward = false;
    test::FoundWindow::Size boxSize;
    const auto heard = [&] {
        for (const std::string& line : platform::Log::lines())
            if (line.find("Another copy of the game was started") != std::string::npos) cameForward = true;
        return cameForward;
    };
    const int code = playSession({
        {30, nullptr,
         [&](SDL_Window*, platform::Scene&) {
             second = fork();
             if (second == 0) {
                 setpgid(0, 0);  // SDL shows the box from a child of its own: both go together
                 const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                 dup2(err, STDERR_FILENO);
                 execl(BOWLFUL_EXE, "bowlful", "--prefs", prefs.c_str(), nullptr);
                 _exit(127);
             }
             ASSERT_GT(second, 0);
         }},
        {1, [&](SDL_Window*, platform::Scene&) { return heard() && test::windowTitled(display_.name(), app::kAlreadyOpenTitle).id; },
         [&](SDL_Window*, platform::Scene&) {
             const test::FoundWindow found = test::windowTitled(display_.name(), app::kAlreadyOpenTitle);
             ASSERT_NE(found.id, 0u) << "the box shows";
             boxSize = found.size;
             const std::string close = "xdotool windowfocus --sync " + std::to_string(found.id) + " key Return";
             ASSERT_EQ(std::system(close.c_str()), 0) << close;
         }},
        {1, [&](SDL_Window*, platform::Scene&) { return waitpid(second, &secondStatus, WNOHANG) == second; },
         [&](SDL_Window*, platform::Scene&) { second = -1; }},
        {1, nullptr, kQuit},
    });
    if (second > 0) {
        kill(-second, SIGKILL);
        waitpid(second, &secondStatus, 0);
    }
    EXPECT_EQ(code, 0) << "the open game played on";
    EXPECT_TRUE(cameForward) << "the open game was asked forward";
    EXPECT_GT(boxSize.w, 0);
    EXPECT_LE(boxSize.w, kNarrowScreen) << "the box fits a narrow screen: " << boxSize.w << "x" << boxSize.h;
    ASSERT_TRUE(WIFEXITED(secondStatus)) << secondStatus;
    EXPECT_EQ(WEXITSTATUS(secondStatus), app::kExitPrefs);
    std::ifstream errFile(errPath);
    const std::string said((std::istreambuf_iterator<char>(errFile)), {});
    EXPECT_NE(said.find("bowlful: the preferences \"" + prefs + "\" cannot be used: Preferences at " + prefs +
                        " are already in use by another game\n"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("bowlful: the game is already open; its window was asked to come forward\n"), std::string::npos)
        << said;
}

#endif  // BOWLFUL_EXE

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
