// The page: the window's game in the browser's canvas, one pass per displayed frame, its save
// in the browser's storage, and the automation runner callable from the page's JavaScript.
//
// Before main runs, web/page.js has taken this tab's lock on the save (a second tab of the game
// is refused there) and loaded the save folder from IndexedDB. After every pass in which the
// store committed, the folder goes back to IndexedDB: the store's own count of commits says
// so, since the file's time has whole seconds and its size often stays the same.

#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "app/options.h"
#include "app/render.h"
#include "app/runner.h"
#include "app/save_session.h"
#include "app/window.h"
#include "board/BoardSpeech.h"
#include "platform/harness.h"
#include "platform/host.h"
#include "platform/languages.h"
#include "platform/motion.h"
#include "platform/prefs.h"
#include "platform/save_file.h"
#include "platform/runtime.h"
#include "platform/words.h"
#include "profile/Links.h"
#include "profile/Replica.h"
#include "profile/SaveKeys.h"
#include "scenes/BoardScene.h"
#include "scenes/Skins.h"
#include "scenes/ButtonWords.h"
#include "scenes/Ui.h"
#include "web/page_sync.h"

namespace {

using namespace bowlful::app;

// The folder page.js mounts on IndexedDB.
constexpr const char* kSavePath = "/save/prefs.sqlite3";

// The page's one game: it lives as long as the tab.
struct Page {
    std::unique_ptr<platform::Host> host;
    std::unique_ptr<platform::Harness> hands;  // the runner's taps and frames, on the same game
    std::unique_ptr<Runner> runner;
    std::unique_ptr<WindowGame> window;
    std::ostringstream out, err;
    std::string lastOut, lastErr;
    std::uint64_t syncedCommits = 0;  // the store's commit count at the last write-back
    // What the screen reader's copy of the page last had: the board read out, the buttons.
    const platform::Scene* spokenScene = nullptr;
    std::optional<bowlful::Board::Snapshot> spoken;
    std::string mirroredButtons;
    std::string spokenLanguage;  // the code <html lang> was given
    const platform::Scene* mirroredScene = nullptr;
    int passesSinceMirror = 0;
};
Page* g_page = nullptr;

// On the page, over the canvas.
void showOnPage(const std::string& text) {
    EM_ASM({ Module.bowlfulProblem(UTF8ToString($0)); }, text.c_str());
}

// On the page, and in the console.
void showProblem(const std::string& text) {
    std::cerr << "bowlful: " << text << "\n";
    showOnPage(text);
}

// A mark on the page's timeline (the browser's performance panel, bench/web_bench.py --load).
void mark(const char* what) {
    EM_ASM({ performance.mark(UTF8ToString($0)); }, what);
}

void requestSync() {
    EM_ASM({ Module.bowlfulSync(); });
}

// The store committed since the last look: the folder goes to IndexedDB.
void syncIfCommitted(Page& page) {
    const std::uint64_t commits = page.host->prefs().commitCount();
    if (commits == page.syncedCommits) return;
    page.syncedCommits = commits;
    requestSync();
}

// At rest (nothing on screen would change) the page asks the browser for no frames: it sleeps
// until input (page.js wakes it on any) or until the game has something due, looking at the
// clock at least this often all the same.
constexpr double kRestWakeSeconds = 1.0;

void restUntilDue(double seconds) {
    emscripten_pause_main_loop();
    EM_ASM({ Module.bowlfulRest($0); }, std::min(seconds, kRestWakeSeconds) * 1000);
}

// A pass's time for making new pictures, the rest of a pass being short: well under the 12 ms
// that a phone at a quarter of this machine's speed turns into a 50 ms task. The first
// board's pictures come in over a few passes.
constexpr double kNewPictureSeconds = 0.006;

constexpr int kMirrorEveryPasses = 6;  // drawn passes between looks at the buttons (0.1 s at 60 Hz)

// The canvas in words, for screen readers: what changed on the board goes to the page's live
// region, and the buttons the player could press now to its hidden buttons (page.js).
void sayOnPage(Page& page, bool resting) {
    if (const std::string& code = platform::currentLanguage().code; code != page.spokenLanguage) {
        page.spokenLanguage = code;
        EM_ASM({ Module.bowlfulLanguage(UTF8ToString($0)); }, code.c_str());
    }
    platform::Scene* scene = page.host->engine().scene();
    if (scene != page.spokenScene) {
        page.spokenScene = scene;
        page.spoken.reset();
    }
    if (!scene) return;
    if (const bowlful::Board* board = bowlful::activeBoard(*scene)) {
        bowlful::Board::Snapshot now = board->snapshot();
        const bowlful::BallWords words{bowlful::ballColourNames(now.ballSheet), bowlful::ballSymbolNames()};
        const std::string said = bowlful::sayChange(page.spoken ? &*page.spoken : nullptr, now, words);
        page.spoken = std::move(now);
        if (!said.empty()) EM_ASM({ Module.bowlfulSay(UTF8ToString($0)); }, said.c_str());
    }
    // The buttons change seldom, and a tenth of a second late is soon enough for them; before
    // the page rests they are brought up to date.
    if (++page.passesSinceMirror < kMirrorEveryPasses && page.spokenScene == page.mirroredScene && !resting) return;
    page.passesSinceMirror = 0;
    page.mirroredScene = scene;
    std::string buttons;  // a line per button: its path, a tab, its words
    for (const platform::GameObject* o : bowlful::ui::pressableButtons(*scene))
        buttons += o->path() + "\t" + bowlful::ui::buttonWords(*o) + "\n";
    if (buttons == page.mirroredButtons) return;
    page.mirroredButtons = buttons;
    EM_ASM({ Module.bowlfulButtons(UTF8ToString($0)); }, buttons.c_str());
}

// The browser's prefers-reduced-motion, kept in Module.bowlfulReducedMotion as it changes (a
// player may turn it on in the system's settings while the tab is open).
void watchReducedMotion() {
    EM_ASM({
        const query = window.matchMedia ? window.matchMedia('(prefers-reduced-motion: reduce)') : null;
        Module.bowlfulReducedMotion = query && query.matches ? 1 : 0;
        if (query && query.addEventListener)
            query.addEventListener('change', function(e) { Module.bowlfulReducedMotion = e.matches ? 1 : 0; });
    });
}

void onFrame() {
    platform::ReducedMotion::setSystemWish(EM_ASM_INT({ return Module.bowlfulReducedMotion | 0; }) != 0);
    if (!g_page->window->frame()) {  // the player quit (Ctrl+Q): the page says so, not a frozen picture
        emscripten_cancel_main_loop();
        showProblem(platform::tr("The game was closed. Reload the page to play again."));
        return;
    }
    static bool drawn = false;
    if (!drawn && !g_page->window->shown()) {
        // The first picture's pieces are still coming in: what they sent to WebGL goes to the
        // GPU now, rather than all at once in the pass that shows them.
        EM_ASM({ if (typeof GLctx !== "undefined" && GLctx) GLctx.flush(); });
    } else if (!drawn) {  // for the bench: when the player first sees the game, from the page's start
        drawn = true;
        emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);  // from now on, one pass a displayed frame
        mark("first frame");
        EM_ASM({
            Module.bowlfulFirstFrame = performance.now();
            setTimeout(Module.bowlfulStarted, 0);  // after this frame is on screen
        });
    }
    bowlful::web::tickPageSync();
    syncIfCommitted(*g_page);
    const double rest = g_page->window->restingFor();
    sayOnPage(*g_page, rest > 0);
    if (rest > 0) restUntilDue(rest);
}

// The save as a file the player carries to the desktop and back: the same file as the
// desktop's --export-save makes, and a file picked merged in as its --merge-save does.
constexpr const char* kDownloadPath = "/tmp/bowlful-save.sqlite3";  // the page's memory, not IndexedDB
// Where page.js puts a picked file, under its own name: the merge is told that name, so its
// words are the desktop's for `bowlful --merge-save NAME` in the file's folder.
constexpr const char* kPickedFolder = "/tmp/picked";
constexpr const char* kCannotDownloadNotice = platform::english("The save cannot be downloaded: {}");
constexpr const char* kAddedNotice = platform::english("Added {} to the save: {}");
constexpr const char* kNotAddedNotice = platform::english("{}; the save was left as it was");

// Over the game, and read out by screen readers (the notice is drawn on the canvas only).
void tell(const std::string& text) {
    platform::Hooks::emit({platform::HookKind::Notice, text, {}});
    EM_ASM({ Module.bowlfulSay(UTF8ToString($0)); }, text.c_str());
}

void carrySave(platform::HookKind asked) {
    if (asked == platform::HookKind::SaveAdd) {
        EM_ASM({ Module.bowlfulPickSave(UTF8ToString($0)); }, kPickedFolder);  // bowlful_add_save follows
        return;
    }
    std::string error;
    if (!platform::exportSave(kSavePath, kDownloadPath, bowlful::checkSavedEntry, platform::ExistingFile::Replace,
                              error)) {
        tell(platform::tr(kCannotDownloadNotice, {error}));
        return;
    }
    EM_ASM({ Module.bowlfulDownloadSave(UTF8ToString($0)); }, kDownloadPath);
}

}  // namespace

extern "C" void bowlful_keep_audio_runtime();  // web/library.js

// The runner inside the page, on the very game the player sees: page.js wraps these as
// Module.runScript(text) -> {code, out, err}.
extern "C" {
EMSCRIPTEN_KEEPALIVE int bowlful_run(const char* script) {
    if (!g_page) return 2;
    g_page->out.str("");
    g_page->err.str("");
    std::istringstream in(script ? script : "");
    const int code = g_page->runner->run(in, "<page>");
    g_page->lastOut = g_page->out.str();
    g_page->lastErr = g_page->err.str();
    syncIfCommitted(*g_page);
    EM_ASM({ Module.bowlfulWake(); });  // the script may have changed what the page shows
    return code;
}
// page.js: a hidden button pressed, as the runner's click presses the game's button at `path`.
// Returns 0 when pressed, 1 when it cannot be pressed now.
EMSCRIPTEN_KEEPALIVE int bowlful_press(const char* path) {
    platform::GameObject* o = g_page && path ? g_page->hands->find(path) : nullptr;
    const bool pressed = o && g_page->hands->press(*o);
    if (g_page) syncIfCommitted(*g_page);
    EM_ASM({ Module.bowlfulWake(); });
    return pressed ? 0 : 1;
}
// page.js: input came, or the rest is over.
// page.js: the file the player picked, written into kPickedFolder as `name`, to merge into the save.
EMSCRIPTEN_KEEPALIVE void bowlful_add_save(const char* name) {
    if (!g_page || !name || ::chdir(kPickedFolder) != 0) return;
    const std::string path = name;
    std::string error;
    platform::SaveChange done;
    bowlful::replica::Gained gained;
    const bool merged = platform::mergeSaveInPlay(
        g_page->host->prefs(), path, bowlful::checkSavedEntry,
        [&gained](platform::PrefStore& into, const platform::PrefStore& incoming, std::string& why) {
            return bowlful::mergeIntoPlaying(into, incoming, gained, why);
        },
        done, error);
    ::unlink(name);
    ::chdir("/");
    if (merged) {
        platform::Log::write("Merged " + path + " into the save: " + bowlful::gainedText(gained) +
                             "; the save as it was is kept in " + done.backupPath);
        tell(platform::tr(kAddedNotice, {path, bowlful::gainedText(gained)}));
    } else {
        platform::Log::write("The save was not merged: " + error);
        tell(platform::tr(kNotAddedNotice, {error}));
    }
    syncIfCommitted(*g_page);
    requestSync();  // the backup beside the save goes to IndexedDB too
    EM_ASM({ Module.bowlfulWake(); });
}
// page.js: the page's address at the start and at each change of its "#": the link's board,
// or the refusal told over the game. An address with no link of the game's changes nothing.
EMSCRIPTEN_KEEPALIVE void bowlful_open(const char* address) {
    if (!g_page || !address || std::string_view(address).find('=') == std::string_view::npos) return;
    if (const auto refused = bowlful::links::openAddress(address)) tell(platform::tr(refused->words, refused->args));
    EM_ASM({ Module.bowlfulWake(); });
}
// page.js: how the card's Share went: 0 shared, 1 copied to the clipboard, 2 neither could be done.
EMSCRIPTEN_KEEPALIVE void bowlful_shared(int how) {
    static constexpr const char* kSaid[] = {platform::english("Shared"), platform::english("Copied to the clipboard"),
                                            platform::english("The result could not be shared or copied")};
    if (!g_page || how < 0 || how > 2) return;
    tell(platform::tr(kSaid[how]));
    EM_ASM({ Module.bowlfulWake(); });
}
EMSCRIPTEN_KEEPALIVE void bowlful_resume() { emscripten_resume_main_loop(); }
EMSCRIPTEN_KEEPALIVE const char* bowlful_output() { return g_page ? g_page->lastOut.c_str() : ""; }
EMSCRIPTEN_KEEPALIVE const char* bowlful_errors() { return g_page ? g_page->lastErr.c_str() : ""; }

// Where an object of the active scene shows on the page, in CSS pixels from the canvas's
// top-left corner: "x y", or "" when there is no such object. `what` is a path from the scene
// root ("Canvas/PanelLevelCompleted/Card/NextButton") or a name found anywhere ("Bowl3").
// Browser tests click and touch there, as a player would.
EMSCRIPTEN_KEEPALIVE const char* bowlful_locate(const char* what) {
    static std::string answer;
    answer.clear();
    platform::Scene* scene = g_page ? g_page->host->engine().scene() : nullptr;
    const std::string name = what ? what : "";
    if (!scene || name.empty()) return "";
    platform::GameObject* o = name.find('/') != std::string::npos ? scene->findPath(name) : scene->root().findInTree(name);
    if (!o) return "";
    double w = 0, h = 0;
    emscripten_get_element_css_size("#canvas", &w, &h);
    const platform::Vec3 at = o->position();
    const SDL_FPoint p = View::fit(static_cast<int>(w), static_cast<int>(h), scene).toScreen({at.x, at.y});
    answer = std::to_string(p.x) + " " + std::to_string(p.y);
    return answer.c_str();
}
}

namespace {

// The start, in four steps of its own, each a task of the browser's, so none holds the page
// for long (a phone's browser counts a long task as a frozen page): the save, then the game's
// scenes and runner, then the window, then the game in it, and the game's frames after that.
Page g_starting;
std::string g_startNotice;  // what the save had to say, said once the first scene is up

void startGame(void*) {
    Page& page = g_starting;
    page.window->start();
    mark("game in the window");
    g_page = &page;
    bowlful::web::startPageSync(page.host->prefs());
    emscripten_set_main_loop(onFrame, 0, false);
    // Until the first picture is whole, passes follow one another as tasks of their own
    // without waiting for the display's next frame: nothing is shown meanwhile.
    emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
    EM_ASM({ Module.bowlfulOpenAddress(); });
}

void openWindow(void*) {
    Page& page = g_starting;
    int code = 0;
    AppOptions options;
    options.soundOnFirstPress = true;  // page.js makes the browser's sound on that press
    page.window = WindowGame::open(options, *page.host, g_startNotice, code);
    mark("window open");
    if (!page.window) {
        showProblem(platform::tr("The game cannot draw in this browser (no canvas or WebGL)."));
        return;
    }
    // A phone's browser counts a task over 50 ms as a frozen page; at a quarter of a desktop's
    // speed the first board's pictures alone would be one.
    page.window->budgetNewPictures(kNewPictureSeconds);
    page.window->carrySavesWith(carrySave);
    emscripten_async_call(startGame, nullptr, 0);
}

void setUpGame(void*) {
    Page& page = g_starting;
    watchReducedMotion();
    // A shared day's link opens this very page (its address without the part after "#").
    platform::Application::setPageAddress(emscripten_run_script_string("location.href.split('#')[0]"));
    page.hands = std::make_unique<platform::Harness>(*page.host);
    bowlful::registerGameScenes(page.host->engine());
    // The runner takes the network's fill as it finds it, and the window's overlay presents
    // the ads: the runner first, so the overlay is the presenter that stays.
    platform::ads::network().fill = AppOptions{}.adFill;
    page.runner = std::make_unique<Runner>(*page.hands, page.out, page.err);
    page.runner->setEntryScene(bowlful::kEntryScene);
    mark("game set up");
    emscripten_async_call(openWindow, nullptr, 0);
}

}  // namespace

int main() {
    mark("main");
    bowlful_keep_audio_runtime();
    // The game's debug log goes to the browser's console only on a page opened with ?verbose.
    platform::Log::setEcho(EM_ASM_INT({ return Module.bowlfulVerbose ? 1 : 0; }) != 0);
    struct stat before{};
    const bool hadSave = ::stat(kSavePath, &before) == 0 && S_ISREG(before.st_mode);
    // The browser's storage can hand back a folder where the save file belongs (written by
    // something other than this game): it goes aside like a damaged save, or the page would
    // stop on every load.
    OpenedSave save = openSave(kSavePath, std::cerr, NotAFile::SetAside);
    if (!save.store) {
        showOnPage("your progress cannot be kept in this browser: " + save.why);
        return 1;
    }
    // Whatever opening did to the folder (a fresh file, a damaged one moved aside) is kept; a
    // sound save opens without a write, and is not copied back for nothing.
    if (!hadSave || save.setAside) requestSync();
    g_starting.host = std::make_unique<platform::Host>(std::move(save.store));
    g_startNotice = save.notice;
    mark("save open");
    emscripten_async_call(setUpGame, nullptr, 0);
    return 0;
}
