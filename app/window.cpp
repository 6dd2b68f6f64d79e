#include "app/window.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <charconv>
#include <cmath>
#include <iostream>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/ads_overlay.h"
#include "app/art.h"
#include "app/audio.h"
#ifndef __EMSCRIPTEN__
#include "app/desktop_sync.h"  // the page syncs with fetch
#endif
#include "app/effects.h"
#include "app/icon.h"
#include "app/keys.h"
#include "app/raise_request.h"
#include "app/render.h"
#include "app/runner.h"
#include "app/window_settings.h"
#include "platform/ads.h"
#include "platform/focus.h"
#include "platform/languages.h"
#include "platform/words.h"
#include "platform/host.h"
#include "platform/pointer.h"
#include "platform/prefs.h"
#include "platform/runtime.h"
#include "platform/widgets.h"
#include "profile/Links.h"
#include "scenes/BoardScene.h"

namespace bowlful::app {

using platform::GameObject;
using platform::Vec2;

namespace {

constexpr float kFrame = platform::Host::kFrame;
constexpr int kMaxCatchUpFrames = 5;
constexpr long long kRetryFrames = 300;  // 5 s of frames between tries of an unsaved store
// At rest the player's window sleeps this long at most between looks at the clock; input
// wakes it at once, and so does anything the game has due sooner.
constexpr double kRestWakeSeconds = 1.0;
// A gamepad's stick moves the focus when pushed past this share of its reach, and again only
// after it came back under kStickRest.
constexpr float kStickPush = 0.6f;
constexpr float kStickRest = 0.3f;

// Web addresses go to the desktop's browser through SDL (xdg-open on Linux); only https ones,
// so nothing in the game can start a local program or open a file.
// False when it could not be opened (said on stderr).
bool openInBrowser(const std::string& url) {
    platform::Log::write("Opening " + url);
    if (url.rfind("https://", 0) != 0) {
        platform::Log::write("Not a web address; not opened");
        return true;
    }
#ifdef __EMSCRIPTEN__
    // In the page: a new tab of the browser the game runs in.
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
    return true;
#endif
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    std::cerr << "bowlful: cannot open " << url << " in a browser: " << SDL_GetError() << "\n";
    return false;
}

constexpr const char* kNoBrowserNotice = platform::english("No web browser could be opened.");
#ifndef __EMSCRIPTEN__  // the page says how a share went itself (web/main.cpp)
constexpr const char* kCopiedNotice = platform::english("Copied to the clipboard");
constexpr const char* kNotCopiedNotice = platform::english("The result could not be copied to the clipboard");
#endif
// The window picks no files: the same two files come and go by the command line.
constexpr const char* kSaveByCommandNotice = platform::english(
    "On the desktop: bowlful --export-save FILE makes the file, bowlful --merge-save FILE adds one.");

// A finger or the mouse on a button: drawn pressed, clicked if released on it, or dragging
// what the button lets it drag (platform/pointer.h).
struct Press {
    platform::PointerPress pointer;

    bool is(const GameObject* o) const { return o && o == pointer.pressed(); }
    void clear() { *this = {}; }
};

// Presses in progress: the mouse's, and one per finger on the screen.
using Presses = std::map<long long, Press>;
constexpr long long kMousePress = -1;

// What the renderer asks per object: the effects' animations and a pressed button's squeeze.
class Poses : public PoseSource {
public:
    Poses(const Effects& effects, const Presses& presses) : effects_(effects), presses_(presses) {}
    bool animating() const override { return effects_.animating() || !presses_.empty(); }
    bool poseOf(const GameObject& o, Pose& pose) const override {
        bool any = effects_.poseOf(o, pose);
        for (const auto& [key, press] : presses_)
            if (press.is(&o) && o.get<platform::Image>()) {
                pose.scale *= 0.94f;
                any = true;
                break;
            }
        return any;
    }

private:
    const Effects& effects_;
    const Presses& presses_;
};

// The frame the window manager put around the window; none when it does not say.
FrameBorders frameOf(SDL_Window* window) {
    FrameBorders frame;
    if (SDL_GetWindowBordersSize(window, &frame.top, &frame.left, nullptr, nullptr) != 0) return {};
    return frame;
}

class Window {
public:
    // Plays the game of `host`, whose scenes are registered; `startupNotice` is told the
    // player once the first scene is up.
    Window(SDL_Window* window, SDL_Renderer* sdl, platform::Host& host, const AppOptions& options,
           WindowSettings& settings, std::string startupNotice)
        : window_(window), sdl_(sdl), settings_(settings), renderer_(sdl), poses_(effects_, presses_),
          engine_(&host.engine()), startupNotice_(std::move(startupNotice)) {
        soundDue_ = options.soundOnFirstPress;
        if (!soundDue_) openSound();
        overlay_ = std::make_unique<AdsOverlay>();
        platform::ads::network().fill = options.adFill;
        platform::Hooks::setListener([this](const platform::HookEvent& e) { onHook(e); });
        engine_->loadNow(kEntryScene);
        if (!options.link.empty()) openLink(options.link);
        frame_ = frameOf(window_);
    }

    // A link over the scene in play (the entry scene at start): its board, or the refusal said
    // on stderr and on the window.
    void openLink(const std::string& link) {
        const auto refused = links::openAddress(link);
        if (!refused) return;
        std::cerr << "bowlful: " << refused->text() << "\n";
        const std::string words = platform::tr(refused->words, refused->args);
        startupNotice_ = startupNotice_.empty() ? words : startupNotice_ + "\n" + words;
    }

    // Another copy of the game started on this save asks this window forward through `raise`.
    void listenForRaise(RaiseListener* raise) { raise_ = raise; }

    ~Window() {
        // The window closing closes the game: its scene goes now, while the store is still
        // there to take what it writes on the way out. Hooks fired meanwhile have nobody left
        // to show them.
        platform::Hooks::setListener(nullptr);
        engine_->unload();
        overlay_.reset();
        for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.pad);
    }

    int run(const std::function<bool(long long)>& afterPass, double restPassSeconds) {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(sdl_, &info);
        const bool vsync = info.flags & SDL_RENDERER_PRESENTVSYNC;
        while (step(afterPass)) {
            if (resting_) {
                // Nothing on screen changes: sleep until input, or until the game has
                // something due.
                const double sleep = std::min(restPassSeconds, dueIn_);
                SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(std::max(sleep, 0.001) * 1000)));
                continue;
            }
            // Without a vertical sync that holds presenting back (or one that does not really
            // wait), sleep out the rest of the frame rather than spin.
            const double spent = (SDL_GetPerformanceCounter() - now_) / frequency_;
            if (spent < kFrame && (!vsync || spent < kFrame / 4))
                SDL_Delay(static_cast<Uint32>((kFrame - spent) * 1000));
        }
        return 0;
    }

    // One pass of the main loop: input, the game frames that are due, one picture. False once
    // the game is closed. The window's loop paces the passes; in the page the browser does.
    bool step(const std::function<bool(long long)>& afterPass) {
        if (quit_) return false;
        const Uint64 now = SDL_GetPerformanceCounter();
        if (drawn_ == 0) last_ = now;
        double elapsed = (now - last_) / frequency_;
        last_ = now_ = now;
        ++passes_;
        // The time slept at rest is the game's all the same: on its clock before any input is
        // played, so what a click starts is timed from now.
        if (resting_) {
            engine_->rest(elapsed);
            elapsed = 0;
        }
        SDL_Event e;
        bool input = false;
        while (SDL_PollEvent(&e)) {
            if (soundDue_ && isPress(e)) openSound();
            handle(e);
            input = true;
        }
        if (raise_) {
            const RaiseRequests asked = raise_->take();
            if (asked.raise) comeForward();
            if (asked.link) openLink(*asked.link);  // checked and told as one given at start
        }
        // At rest a pass costs a look at the clock: no game frame, no picture, until input
        // comes or something falls due.
        resting_ = drawn_ > 0 && !picturesComing_ && !input && atRest();
        if (resting_) {
            if (afterPass && !afterPass(passes_)) quit_ = true;
            return !quit_;
        }
        const float dt = static_cast<float>(std::min(0.25, elapsed));
        // The scene lays itself out for the output's shape (a resized window re-lays).
        int outW = 0, outH = 0;
        SDL_GetRendererOutputSize(sdl_, &outW, &outH);
        engine_->setOutputSize({static_cast<float>(outW), static_cast<float>(outH)});

        // Fixed 60 Hz game frames; after a stall the game slows rather than racing to catch up.
        debt_ += dt;
        int steps = 0;
        while (debt_ >= kFrame && steps < kMaxCatchUpFrames) {
            engine_->tick(kFrame);
            followScene();
            debt_ -= kFrame;
            ++steps;
        }
        if (steps == kMaxCatchUpFrames) debt_ = 0;
        // The first picture shows a started scene; while its pieces come in, the game waits on
        // that first frame, so what it shows starts moving once it is on screen.
        if (drawn_ == 0 && steps == 0 && !picturesComing_) engine_->tick(kFrame);
        followScene();
        if (!startupNotice_.empty()) {  // once the first scene is up, so it is not cleared with it
            tell(startupNotice_);
            startupNotice_.clear();
        }
        effects_.update(dt, engine_->scene());
        overlay_->update(dt);
        // A disk that refused the last save is tried again every few seconds.
        if (engine_->frameCount() % kRetryFrames == 0 && platform::PlayerPrefs::store().hasUnsaved())
            platform::PlayerPrefs::store().retryUnsaved();
        // Nothing reads the records in the window; keep them from growing all session.
        platform::Hooks::clearRecorded();
        if (engine_->frameCount() % 600 == 0) platform::Log::clear();

        picturesComing_ = !draw();
        if (!picturesComing_) ++drawn_;
        if (afterPass && !afterPass(passes_)) quit_ = true;
        return !quit_;
    }

    double restingFor() const { return resting_ ? dueIn_ : 0; }
    bool shown() const { return drawn_ > 0; }
    void budgetNewPictures(double secondsPerFrame) { renderer_.budgetNewPictures(secondsPerFrame); }
    void carrySavesWith(std::function<void(platform::HookKind)> carrier) { saveCarrier_ = std::move(carrier); }

private:
    std::function<void(platform::HookKind)> saveCarrier_;

    // Nothing on screen would change in a frame now: the game needs none for a while, nothing
    // of the window's own animates, no button is held, no ad is up and nothing waits to be
    // said or saved.
    bool atRest() {
        if (effects_.animating() || !presses_.empty() || overlay_->showing() || !startupNotice_.empty() ||
            platform::PlayerPrefs::store().hasUnsaved())
            return false;
        dueIn_ = engine_->secondsToNextFrame();
        return dueIn_ > 0;
    }

    // One picture on the output; false when, with new pictures budgeted, some of its pieces
    // are still coming in: the previous picture stays a frame longer.
    bool draw() {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdl_, &w, &h);
        renderer_.setView(View::fit(w, h, engine_->scene()));
        if (renderer_.budgeted()) {
            renderer_.rehearse(true);
            drawAll();
            renderer_.rehearse(false);
            if (!renderer_.ready()) return false;
        }
        drawAll();
        SDL_RenderPresent(sdl_);
        renderer_.endFrame();
        return true;
    }

    void drawAll() {
        renderer_.setShake(effects_.shake());
        renderer_.drawScene(*engine_->scene(), &poses_);
        effects_.draw(renderer_);
        renderer_.setShake({});
        overlay_->draw(renderer_);
    }

    void onHook(const platform::HookEvent& e) {
        switch (e.kind) {
        case platform::HookKind::Sound: audio_.play(e.detail); break;
        case platform::HookKind::Url:
            if (!openInBrowser(e.detail)) tell(kNoBrowserNotice);
            break;
        case platform::HookKind::SaveDownload:
        case platform::HookKind::SaveAdd:
            if (saveCarrier_)
                saveCarrier_(e.kind);
            else
                tell(kSaveByCommandNotice);
            break;
        case platform::HookKind::Share: share(e.detail); break;
        case platform::HookKind::Vibrate:
        case platform::HookKind::Particles:
        case platform::HookKind::AnimPlay:
        case platform::HookKind::AnimTrigger:
        case platform::HookKind::Notice:
            if (platform::Scene* scene = engine_->scene()) effects_.onHook(e, *scene);
            break;
        }
    }

    // A text the player shares: on the desktop, the clipboard; in the page, the phone's share
    // sheet or the browser's clipboard (web/page.js, which tells the game how it went).
    void share(const std::string& text) {
#ifdef __EMSCRIPTEN__
        EM_ASM({ Module.bowlfulShare(UTF8ToString($0)); }, text.c_str());
#else
        if (SDL_SetClipboardText(text.c_str()) == 0) {
            platform::Log::write("The shared text is on the clipboard");
            tell(kCopiedNotice);
            return;
        }
        const std::string why = SDL_GetError();
        platform::Log::write("The shared text cannot go on the clipboard: " + why);
        std::cerr << "bowlful: cannot copy to the clipboard: " << why << "\n";
        tell(kNotCopiedNotice);
#endif
    }

    // The player started the game again while it was open: this window comes to the front, as
    // far as the desktop lets it.
    void comeForward() {
        platform::Log::write("Another copy of the game was started; this window comes forward");
        if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window_);
        SDL_RaiseWindow(window_);
    }

    // What showed over a scene goes with it, after the frame that changed it: what the new
    // scene says in its first frame (a replay refused as it starts) stays.
    void followScene() {
        if (engine_->scene() == lastScene_) return;
        lastScene_ = engine_->scene();
        effects_.clear();
        presses_.clear();
    }

    // A message to the player over the scene (the same toast as the game's own notices).
    void tell(const std::string& message) {
        if (platform::Scene* scene = engine_->scene()) effects_.onHook({platform::HookKind::Notice, message, {}}, *scene);
    }

    // Window pixels (mouse) or a fraction of the window (touch) to output pixels.
    SDL_FPoint fromWindow(float x, float y) const {
        int ww = 1, wh = 1, ow = 1, oh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GetRendererOutputSize(sdl_, &ow, &oh);
        return {x * ow / std::max(1, ww), y * oh / std::max(1, wh)};
    }
    SDL_FPoint fromTouch(float fx, float fy) const {
        int ow = 1, oh = 1;
        SDL_GetRendererOutputSize(sdl_, &ow, &oh);
        return {fx * ow, fy * oh};
    }

    // Presses land on the canvas as it was last drawn, so a click hits what the player sees.
    void down(long long key, SDL_FPoint screen) {
        const Vec2 at = renderer_.view().toCanvas(screen);
        Press& press = presses_[key];
        press.pointer.cancel();  // a drag whose release never reached the window
        if (overlay_->showing()) return;
        GameObject* o = press.pointer.down(*engine_->scene(), at);
        platform::Button* b = o ? o->get<platform::Button>() : nullptr;
        if (b && b->interactable) return;
        press.clear();
        if (b) effects_.refuse(*o);  // a button resting or used up: it answers, without acting
    }

    // A press moving with `touches` fingers on the screen: far enough, it drags.
    void move(long long key, SDL_FPoint screen, int touches) {
        const auto it = presses_.find(key);
        if (it == presses_.end()) return;
        platform::Input::setTouchCount(touches);
        it->second.pointer.move(renderer_.view().toCanvas(screen));
        platform::Input::setTouchCount(static_cast<int>(fingers_.size()));
    }

    // A release: the overlay takes it first; else the button under it is clicked when it is
    // the one this press began on, with `touches` fingers on the screen (the board wants
    // exactly one: a tap while another finger rests is refused by the board, not here).
    void up(long long key, SDL_FPoint screen, int touches) {
        const auto it = presses_.find(key);
        if (it == presses_.end()) return;
        Press pressed = std::move(it->second);
        presses_.erase(it);
        platform::Input::setTouchCount(touches);
        if (overlay_->click(screen, renderer_.view())) pressed.pointer.cancel();
        else pressed.pointer.up(*engine_->scene(), renderer_.view().toCanvas(screen));
        platform::Input::setTouchCount(static_cast<int>(fingers_.size()));
    }

    void openSound() {
        soundDue_ = false;
        std::string error;
        if (!audio_.open(error)) std::cerr << "bowlful: no sound (" << error << "); the game plays silently\n";
    }

    static bool isPress(const SDL_Event& e) {
        return e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN || e.type == SDL_KEYDOWN ||
               e.type == SDL_CONTROLLERBUTTONDOWN;
    }

    void handle(const SDL_Event& e) {
        // A press of the mouse or a finger hides the focus ring until the keys are used again.
        if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN) platform::setLastInput(platform::InputKind::Pointer);
        switch (e.type) {
        case SDL_QUIT: quit_ = true; break;
        // The mouse, unless SDL made it up from a touch: touches arrive as finger events.
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                down(kMousePress, fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                up(kMousePress, fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), 1);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                move(kMousePress, fromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)), 1);
            break;
        // Fingers, unless SDL made them up from the mouse.
        case SDL_FINGERDOWN:
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            fingers_.insert(e.tfinger.fingerId);
            platform::Input::setTouchCount(static_cast<int>(fingers_.size()));
            down(e.tfinger.fingerId, fromTouch(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            move(e.tfinger.fingerId, fromTouch(e.tfinger.x, e.tfinger.y), static_cast<int>(fingers_.size()));
            break;
        case SDL_FINGERUP:
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || !fingers_.count(e.tfinger.fingerId)) break;
            up(e.tfinger.fingerId, fromTouch(e.tfinger.x, e.tfinger.y), static_cast<int>(fingers_.size()));
            fingers_.erase(e.tfinger.fingerId);
            platform::Input::setTouchCount(static_cast<int>(fingers_.size()));
            break;
        case SDL_KEYDOWN: key(e.key); break;
        case SDL_CONTROLLERDEVICEADDED: padAdded(e.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: padRemoved(e.cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN: padButton(e.cbutton); break;
        case SDL_CONTROLLERAXISMOTION: padStick(e.caxis); break;
        case SDL_WINDOWEVENT: windowEvent(e.window); break;
        default: break;
        }
    }

    void key(const SDL_KeyboardEvent& k) {
        const bool ctrl = k.keysym.mod & KMOD_CTRL;
        const SDL_Keycode sym = k.keysym.sym;
        if (ctrl && sym == SDLK_q) {
            quit_ = true;
            return;
        }
        if (k.repeat) return;  // a held key acts once
        if (sym == SDLK_F11) {
            setFullscreen(!(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP));
            return;
        }
        if (const auto game = gameKeyOf(k.keysym)) playKey(*game);
    }

    // A game key from the keyboard or a gamepad. An ad on screen takes them all: the keys
    // that close or press (Esc, Enter, Space; B, A) close it once it may be closed.
    void playKey(KeyPress game) {
        platform::setLastInput(platform::InputKind::Keys);
        if (overlay_->showing()) {
            if (game.key == GameKey::Back || game.key == GameKey::Cancel || game.key == GameKey::Press)
                overlay_->pressClose();
            return;
        }
        pressGameKey(*engine_->scene(), game);
    }

    // Gamepads come and go while the game runs (SDL also reports those present at the start
    // as arriving); each is opened as it arrives and closed as it leaves.
    void padAdded(int deviceIndex) {
        SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
        if (!pad) {
            platform::Log::write(std::string("A gamepad could not be opened: ") + SDL_GetError());
            return;
        }
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        if (pads_.count(id)) {
            SDL_GameControllerClose(pad);  // SDL opens a pad once and counts; this one is open
            return;
        }
        pads_[id] = {pad};
        const char* name = SDL_GameControllerName(pad);
        platform::Log::write(std::string("Gamepad connected: ") + (name ? name : "unnamed"));
    }
    void padRemoved(SDL_JoystickID id) {
        const auto it = pads_.find(id);
        if (it == pads_.end()) return;
        const char* name = SDL_GameControllerName(it->second.pad);
        platform::Log::write(std::string("Gamepad disconnected: ") + (name ? name : "unnamed"));
        SDL_GameControllerClose(it->second.pad);
        pads_.erase(it);
    }
    void padButton(const SDL_ControllerButtonEvent& b) {
        if (const auto game = padKeyOf(static_cast<SDL_GameControllerButton>(b.button))) playKey(*game);
    }
    // The left stick pushed past kStickPush moves the focus once, as a d-pad press; it moves
    // again only after coming back under kStickRest.
    void padStick(const SDL_ControllerAxisEvent& a) {
        const auto it = pads_.find(a.which);
        if (it == pads_.end()) return;
        const bool across = a.axis == SDL_CONTROLLER_AXIS_LEFTX;
        if (!across && a.axis != SDL_CONTROLLER_AXIS_LEFTY) return;
        int& held = across ? it->second.stickX : it->second.stickY;
        const float at = static_cast<float>(a.value) / SDL_JOYSTICK_AXIS_MAX;
        if (std::abs(at) < kStickRest) held = 0;
        if (held != 0 || std::abs(at) < kStickPush) return;
        held = at > 0 ? 1 : -1;
        // SDL's stick reads down as positive.
        playKey(padPress(across ? (held > 0 ? PadButton::Right : PadButton::Left) : (held > 0 ? PadButton::Down : PadButton::Up)));
    }

    void setFullscreen(bool on) {
        const WindowSettings windowed = settings_;
        if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            std::cerr << "bowlful: cannot switch fullscreen: " << SDL_GetError() << "\n";
        settings_.fullscreen = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (!on && !settings_.fullscreen) {
            // Back to the window the player had; not every desktop (or none at all) restores it.
            SDL_SetWindowSize(window_, windowed.width, windowed.height);
            // SDL places the inside here (the frame goes round it), as it tells the place.
            if (windowed.x && windowed.y)
                SDL_SetWindowPosition(window_, *windowed.x + frame_.left, *windowed.y + frame_.top);
            settings_ = windowed;
            settings_.fullscreen = false;
        }
    }

    // The windowed size and place, as the player left them: what the next run opens with.
    void windowEvent(const SDL_WindowEvent& w) {
        if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))
            return;
        if (w.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            settings_.width = w.data1;
            settings_.height = w.data2;
        } else if (w.event == SDL_WINDOWEVENT_MOVED) {
            frame_ = frameOf(window_);
            rememberPlace(settings_, w.data1, w.data2, frame_);
        }
    }

    SDL_Window* window_;
    SDL_Renderer* sdl_;
    WindowSettings& settings_;
    FrameBorders frame_;  // as the window last stood framed (a fullscreen window has none)
    RaiseListener* raise_ = nullptr;
    Audio audio_;
    bool soundDue_ = false;  // not opened yet: it opens with the first press (soundOnFirstPress)
    Renderer renderer_;
    Effects effects_;
    Presses presses_;
    Poses poses_;
    platform::Engine* engine_;  // the host's, which outlives the window
    std::unique_ptr<AdsOverlay> overlay_;
    platform::Scene* lastScene_ = nullptr;
    std::string startupNotice_;
    std::set<SDL_FingerID> fingers_;
    struct Pad {
        SDL_GameController* pad = nullptr;
        int stickX = 0, stickY = 0;  // -1, 0, 1: where the left stick is held past kStickPush
    };
    std::map<SDL_JoystickID, Pad> pads_;
    bool quit_ = false;
    const double frequency_ = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last_ = 0, now_ = 0;
    double debt_ = 0;
    long long drawn_ = 0, passes_ = 0;
    bool resting_ = false;  // the last pass found the game at rest and ran no frame
    bool picturesComing_ = false;  // the last pass's picture waited for new pictures (budgeted)
    double dueIn_ = 0;      // then: seconds until the game has something due
};

void setWindowIcon(SDL_Window* window) {
    art::Pixmap p = gameIcon(64);
    if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(p.pixels.data(), p.width, p.height, 32, p.width * 4,
                                                            SDL_PIXELFORMAT_ARGB8888)) {
        SDL_SetWindowIcon(window, s);
        SDL_FreeSurface(s);
    }
}

// A window placed there would show on a screen (a monitor since unplugged would hide it).
bool onSomeDisplay(int x, int y) {
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(i, &r) == 0 && x >= r.x && y >= r.y && x < r.x + r.w - 40 && y < r.y + r.h - 40) return true;
    }
    return false;
}

int openSdl(const AppOptions& options, const std::string& settingsPath, WindowSettings& settings, SDL_Window*& window,
            SDL_Renderer*& sdl);
void closeSdl(SDL_Window* window, SDL_Renderer* sdl);

}  // namespace


int runWindow(const AppOptions& options) { return runWindow(options, nullptr, kRestWakeSeconds); }

int runWindow(const AppOptions& options, const std::function<bool(long long)>& afterPass, double restPassSeconds) {
    // The store first: a game that cannot keep progress should say so before it opens.
    const std::string prefsPath = options.prefsPath.empty() ? platform::defaultPrefsPath() : options.prefsPath;
    OpenedSave save = openSave(prefsPath, std::cerr);
    if (!save.store) {
        // Started again while it is open: the open game comes forward, and opens the link.
        if (save.inUse && askRunningGameToRaise(prefsPath, options.link))
            std::cerr << "bowlful: the game is already open; its window was asked to come forward"
                      << (options.link.empty() ? "" : " and open the link") << "\n";
        // Started from a menu nobody reads stderr; a box says it where there is a display
        // (not for a run that asked for a driver that draws nowhere: tests, benchmarks).
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        if (!asked || (std::string(asked) != "offscreen" && std::string(asked) != "dummy")) {
            platform::useLanguage("");  // the save cannot be read: the system's language
            if (save.inUse)
                SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, platform::tr(kAlreadyOpenTitle).c_str(),
                                         platform::tr(kAlreadyOpenMessage).c_str(), nullptr);
            else
                SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, platform::tr("Bowlful cannot start").c_str(), save.why.c_str(), nullptr);
        }
        return kExitPrefs;
    }

    const std::string settingsPath = windowSettingsPath();
    WindowSettings settings;
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    if (const int failed = openSdl(options, settingsPath, settings, window, sdl)) return failed;
    int code = 0;
    platform::Host host(std::move(save.store));
    registerGameScenes(host.engine());
    // The sync runs beside the frames: a pass only looks at what came back.
#ifndef __EMSCRIPTEN__
    const std::unique_ptr<DesktopSync> sync = DesktopSync::start(host.prefs(), options.syncServer);
    const sync::HostClient syncForTheSettings(sync ? &sync->client() : nullptr);
    const std::function<bool(long long)> pass = [&](long long n) {
        if (sync) sync->tick();
        return !afterPass || afterPass(n);
    };
#else
    const std::function<bool(long long)>& pass = afterPass;
#endif
    std::string noRaise;
    const std::unique_ptr<RaiseListener> raise = RaiseListener::listen(prefsPath, noRaise);
    if (!raise) platform::Log::write("A second copy of the game cannot bring this window forward: " + noRaise);
    {
        Window game(window, sdl, host, options, settings, save.notice);
        game.listenForRaise(raise.get());
        code = game.run(pass, restPassSeconds);
    }
#ifndef __EMSCRIPTEN__
    // The progress of this session goes along on the way out, if the server answers soon.
    if (sync) {
        sync->client().ask(sync::Client::Op::Sync);
        if (!sync->finish(DesktopSync::kQuitSeconds)) platform::Log::write("The last sync did not finish before the game closed");
    }
#endif
    // Where the window stands as it closes (a desktop need not say when it moves a window).
    if (!(SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))) {
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(window, &wx, &wy);
        rememberPlace(settings, wx, wy, frameOf(window));
        SDL_GetWindowSize(window, &settings.width, &settings.height);
    }
    if (!settingsPath.empty()) {
        std::string why;
        if (!saveWindowSettings(settingsPath, settings, why))
            std::cerr << "bowlful: the window's size is not remembered: " << why << "\n";
    }
    closeSdl(window, sdl);
    // Every change was written when it was made, unless the disk refused it.
    return exitCodeOf(code, reportUnsaved(host.prefs()));
}

struct WindowGame::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    WindowSettings settings;
    AppOptions options;
    platform::Host* host = nullptr;
    std::string startupNotice;
    double pictureBudget = 0;
    std::function<void(platform::HookKind)> saveCarrier;  // handed to the game once it is in the window
    std::unique_ptr<Window> game;
    ~Impl() {
        game.reset();
        closeSdl(window, sdl);
    }
};

std::unique_ptr<WindowGame> WindowGame::open(const AppOptions& options, platform::Host& host,
                                             const std::string& startupNotice, int& exitCode) {
    auto impl = std::make_unique<Impl>();
    exitCode = openSdl(options, "", impl->settings, impl->window, impl->sdl);
    if (exitCode) return nullptr;
    impl->options = options;
    impl->host = &host;
    impl->startupNotice = startupNotice;
    return std::unique_ptr<WindowGame>(new WindowGame(std::move(impl)));
}

WindowGame::WindowGame(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WindowGame::~WindowGame() = default;
void WindowGame::start() {
    if (impl_->game) return;
    impl_->game = std::make_unique<Window>(impl_->window, impl_->sdl, *impl_->host, impl_->options, impl_->settings,
                                           impl_->startupNotice);
    impl_->game->budgetNewPictures(impl_->pictureBudget);
    if (impl_->saveCarrier) impl_->game->carrySavesWith(impl_->saveCarrier);
}
bool WindowGame::frame() {
    start();
    return impl_->game->step(nullptr);
}
double WindowGame::restingFor() const { return impl_->game ? impl_->game->restingFor() : 0; }
bool WindowGame::shown() const { return impl_->game && impl_->game->shown(); }
void WindowGame::budgetNewPictures(double secondsPerFrame) {
    impl_->pictureBudget = secondsPerFrame;
    if (impl_->game) impl_->game->budgetNewPictures(secondsPerFrame);
}
void WindowGame::carrySavesWith(std::function<void(platform::HookKind)> carrier) {
    impl_->saveCarrier = carrier;
    if (impl_->game) impl_->game->carrySavesWith(std::move(carrier));
}

namespace {

// SDL, the window (as the player last left it, read from `settingsPath` into `settings`, when
// there is one) and a renderer: 0, or the exit code with the reason on stderr.
int openSdl(const AppOptions& options, const std::string& settingsPath, WindowSettings& settings, SDL_Window*& window,
            SDL_Renderer*& sdl) {
    // One source of clicks: a mouse stays a mouse, a finger a finger (see Window::handle).
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::cerr << "bowlful: cannot open the game window: " << SDL_GetError()
                  << "\n  (no display? start it on a desktop session, or use --script to play headless)\n";
        return kExitNoDisplay;
    }
    // Without a display SDL settles for a driver that draws nowhere; a game nobody can see
    // should stop, unless that driver was asked for by name (benchmarks, smoke runs).
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
        std::cerr << "bowlful: no display to open the game window on (is DISPLAY or WAYLAND_DISPLAY set?)\n"
                     "  start it on a desktop session, or use --script to play headless\n";
        SDL_Quit();
        return kExitNoDisplay;
    }
    // Gamepads are welcome, not needed.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        platform::Log::write(std::string("No gamepads: ") + SDL_GetError());
    // The window as the player last left it, unless the command line says the size.
    if (!settingsPath.empty()) {
        std::string warning;
        loadWindowSettings(settingsPath, settings, warning);
        if (!warning.empty()) std::cerr << "bowlful: " << warning << "\n";
    }
    if (options.sizeGiven || settingsPath.empty()) {
        settings.width = options.width;
        settings.height = options.height;
        settings.sizeRead = false;  // asked for: as it is
    }
    // A size remembered from a larger screen is shrunk to this one, in the game's shape.
    if (SDL_Rect usable; SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0 &&
                         (settings.width > usable.w || settings.height > usable.h) && settings.sizeRead) {
        const float k = std::min(static_cast<float>(usable.w) / settings.width, static_cast<float>(usable.h) / settings.height);
        settings.width = std::max(WindowSettings::kMinWidth, static_cast<int>(settings.width * k));
        settings.height = std::max(WindowSettings::kMinHeight, static_cast<int>(settings.height * k));
    }
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (settings.x && settings.y && onSomeDisplay(*settings.x, *settings.y)) {
        x = *settings.x;
        y = *settings.y;
    } else {
        settings.x = settings.y = std::nullopt;
    }
    window = SDL_CreateWindow("Bowlful", x, y, settings.width, settings.height,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::cerr << "bowlful: cannot open the game window: " << SDL_GetError() << "\n";
        SDL_Quit();
        return kExitNoDisplay;
    }
    SDL_SetWindowMinimumSize(window, 270, 480);
    setWindowIcon(window);
    sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!sdl) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl) {
        std::cerr << "bowlful: cannot draw in the game window: " << SDL_GetError() << "\n";
        SDL_DestroyWindow(window);
        SDL_Quit();
        return kExitNoDisplay;
    }
    if (settings.fullscreen && SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        settings.fullscreen = false;
    return 0;
}

void closeSdl(SDL_Window* window, SDL_Renderer* sdl) {
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    SDL_Quit();
}

}  // namespace

bool parsePictureSize(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    auto side = [](std::string_view s, int& v) {
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        return ec == std::errc() && end == s.data() + s.size() && v >= 16 && v <= 8192;
    };
    int w = 0, h = 0;
    if (!side(std::string_view(text).substr(0, x), w) || !side(std::string_view(text).substr(x + 1), h)) return false;
    width = w;
    height = h;
    return true;
}

void registerRenderCommands(Runner& runner) {
    runner.addCommand({"screenshot", "screenshot <path.png> [WIDTHxHEIGHT]", 1, 2, true, [&runner](const std::vector<std::string>& a) {
        int w = 1080, h = 1920;
        if (a.size() == 2 && !parsePictureSize(a[1], w, h))
            throw RunnerError("the size must be WIDTHxHEIGHT in pixels, 16 to 8192 each (like 540x960), not \"" + a[1] + "\"");
        std::string error;
        if (!saveScreenshot(runner.scene(), a[0], w, h, error)) throw RunnerError(error);
    }});
}

}  // namespace bowlful::app
