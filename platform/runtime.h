#pragma once
// Engine services a script reads or triggers: the frame's time, touches, the debug log,
// the shared random generator, and the device hooks (sound, vibration, particles, animation,
// web address). Headless, every hook is recorded so tests can read what happened; a front
// end adds a listener to present it.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Generator.h"
#include "platform/types.h"

namespace platform {

// --- time and input ---
struct Time {
    static float deltaTime();  // elapsed seconds of the current frame
    static void setDeltaTime(float dt);
};

struct Input {
    static int touchCount();  // fingers on the screen right now
    static void setTouchCount(int n);
};

// --- debug log ---
// Every line is kept in memory (dumps and tests read them) and handed to the sink, which the
// front end chooses: a log file, the terminal, or nothing. Without a choice lines go to stderr.
struct Log {
    using Sink = std::function<void(const std::string& line)>;
    static void write(const std::string& line);
    static const std::vector<std::string>& lines();
    static void clear();
    static void setSink(Sink sink);      // null: lines stay in memory only
    static void setEcho(bool toStderr);  // shorthand: the stderr sink, or none
    static void dropOldest(std::size_t n);  // the first n lines (all when there are fewer)
};

// --- random ---
// xorshift128 with the state seeded by a fixed integer recurrence; ranges reduce by modulo
// of the unsigned draw. Written out here so a level number deals the same board everywhere.
// One generator per thread: the game has only its main thread, and tools that deal many
// levels at once get a generator each.
class Random {
public:
    using State = bowlful::Xorshift128::State;
    static State state();
    static void setState(const State& s);
    static void initState(int seed);
    // Uniform integer in [minInclusive, maxExclusive); returns minInclusive for an empty range.
    static int range(int minInclusive, int maxExclusive);
    static std::uint32_t next();
};

// --- device hooks ---
// What a hook asks of the front end. Each kind has one name, the one dumps show.
enum class HookKind {
    Sound,        // "sound": play a clip
    Vibrate,      // "vibrate": shake the device
    Particles,    // "particles": an effect where it stands
    AnimPlay,     // "anim.play": an animation plays a state
    AnimTrigger,  // "anim.trigger": an animation is triggered
    Url,          // "url": open a web address in the player's browser
    Notice,       // "notice": a short message to the player over the scene
    SaveDownload, // "save.download": hand the player a copy of the save as a file
    SaveAdd,      // "save.add": let the player pick a save file to merge into this one
    Share,        // "share": hand a text the player shares to the system's share or clipboard
};
const char* hookName(HookKind kind);

struct HookEvent {
    HookKind kind;
    std::string detail;  // clip, effect, state, trigger, address or message
    Vec3 at;             // where, for particles
};

struct Hooks {
    static void emit(HookEvent event);
    static const std::vector<HookEvent>& recorded();
    static void clearRecorded();
    static void dropOldest(std::size_t n);  // the first n records (all when there are fewer)
    static int count(HookKind kind);
    // A front end presents hooks through this listener (null headless).
    static void setListener(std::function<void(const HookEvent&)> listener);
};

struct Device {
    static void Vibrate();
};

struct Application {
    // Opens a web address in the player's browser (through the front end; headless records).
    static void OpenURL(const std::string& url);
    // The player asked for the save as a file, or to add one: the front end does it its way.
    static void DownloadSave();
    static void AddSave();
    // Hands `text` to the player's share sheet or clipboard, as the front end has one; the
    // front end tells the player how it went.
    static void Share(const std::string& text);
    // Where the game's page is found on the web, for links that open a board there: the page
    // sets its own address; elsewhere (or for "" or an address over 2048 characters, logged) it
    // is kDefaultPageAddress. A new host starts with that.
    static const std::string& pageAddress();
    static void setPageAddress(std::string address);
};

// The address of the game's published page.
inline constexpr const char* kDefaultPageAddress = "https://bowlful.games/play/";

}  // namespace platform
