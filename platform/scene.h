#pragma once
// Scenes, the scene registry and the frame loop.
//
// A scene is built by a registered builder function. Loading a scene (or reloading the active
// one) takes effect at the end of the current frame; everything of the old scene is destroyed
// except the one object kept across loads.

#include <functional>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/calendar.h"
#include "platform/object.h"

namespace platform {

class Physics;

// What a load asks the next scene to show. It travels with the load, and the scene keeps it
// for its scripts to read as they wake: a reload shows the same again, any other load starts
// from none, so nothing asked of one scene is left over for another.
struct SceneArgs {
    std::optional<Date> day;  // the day a board plays: its puzzle of the day
    // A practice board: it plays, and pays and records nothing (no coins, no statistics, no
    // level advance, no day won). The three below ask for one; each is plain text to the engine.
    bool practice = false;
    std::optional<int> level{};  // the level whose board a practice board deals
    std::string position{};      // a position it starts from instead of its deal (text form)
    std::string replay{};        // a move list it plays back by itself, taking no input meanwhile
    friend bool operator==(const SceneArgs&, const SceneArgs&) = default;
};

// A wait that resumes a script step on a later frame; it ends with its owner object.
struct Wait {
    std::weak_ptr<const char> owner;
    double resumeAt = 0;   // game time in seconds
    long long notBeforeFrame = 0;
    std::function<void()> resume;
};

class Scene {
public:
    explicit Scene(std::string name, SceneArgs args = {});
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    // What the load that made this scene asked it to show.
    const SceneArgs& args() const { return args_; }

    // The invisible root; scene-level objects are its children.
    GameObject& root() { return *root_; }
    GameObject* findPath(std::string_view path) const;  // "Canvas/Board/Bowl1", from the root

    // New object as the last child of parent (the root when parent is null).
    GameObject& create(std::string name, GameObject* parent = nullptr);
    // Copy of a template (its components and children) as the last child of parent.
    GameObject& instantiate(const GameObject& original, GameObject& parent);
    // Deferred destroy: the object leaves the tree now and is deleted at the end of the frame.
    void destroy(GameObject& object);
    void destroyChildren(GameObject& object);

    Physics& physics() { return *physics_; }

    // The rectangle of canvas points the scene is laid out in, from (0, 0) at its bottom-left;
    // a front end fits it to its output. {0, 0} until the scene says: the front end's own.
    Vec2 canvasSize() const { return canvasSize_; }
    void setCanvasSize(Vec2 size) { canvasSize_ = size; }

    // The interface element that has focus (the shop panel's first tab at start).
    GameObject* selected() const { return selected_; }
    void setSelected(GameObject* object) { selected_ = object; }

    // Every script of the scene in creation order (destroyed ones removed).
    const std::vector<Script*>& scripts() const { return scripts_; }

    // Something laid out changed: at the end of the frame every object hears LayoutDue.
    void markLayoutDirty() { layoutDirty_ = true; }
    void applyLayouts();

private:
    friend class GameObject;
    friend class Engine;
    void registerScript(Script* script);
    // Awake for every script of an active subtree that has not woken yet.
    void wake(GameObject& object);
    void unregisterObject(GameObject& object);
    void flushDestroyed();
    std::unique_ptr<GameObject> cloneTree(const GameObject& original);

    std::string name_;
    SceneArgs args_;
    std::unique_ptr<Physics> physics_;
    std::unique_ptr<GameObject> root_;
    std::vector<std::unique_ptr<GameObject>> graveyard_;
    std::vector<Script*> scripts_;
    GameObject* selected_ = nullptr;
    Vec2 canvasSize_;
    bool live_ = false;  // after the builder ran: new scripts wake at once
    bool layoutDirty_ = true;
    bool tearingDown_ = false;
};

using SceneBuilder = std::function<void(Scene&)>;

// Owns the active scene and runs frames. One engine is current at a time; scripts reach it
// through the free functions below.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current();
    static bool exists();

    void registerScene(const std::string& name, SceneBuilder builder);
    bool hasScene(const std::string& name) const;
    std::vector<std::string> sceneNames() const;

    // Loads at once (used at launch and by tests); scripts use requestLoad.
    void loadNow(const std::string& name, SceneArgs args = {});
    void requestLoad(const std::string& name, SceneArgs args = {});
    void requestReload();
    const std::string& pendingLoad() const { return pendingLoad_; }

    Scene* scene() { return scene_.get(); }
    const std::string& activeSceneName() const;

    // Tears the active scene down (and the kept object with it), leaving no scene: the game
    // closing, so what its scripts write on the way out reaches the store before a front end
    // looks for what is left unsaved.
    void unload();

    // Keeps this root-level object (and its children) across loads.
    void keepAcrossLoads(GameObject& object);

    // One frame of dt seconds: starts, ad events, physics, updates, waits, layout, end of frame.
    void tick(float dt);
    long long frameCount() const { return frame_; }
    double time() const { return time_; }

    void addWait(Wait wait);

    // The size in pixels of what the front end draws into ({0, 0} until it says: no window,
    // as in the headless runner). A scene may lay itself out for its shape.
    void setOutputSize(Vec2 pixels) { outputSize_ = pixels; }
    Vec2 outputSize() const { return outputSize_; }

    // Seconds of game time until the game next needs a frame: 0 while a body is awake,
    // something is drawn moving, a script is busy, a scene waits to load or start, or a wait
    // is due; kNothingDue when nothing is waited for at all. A front end may draw no frames
    // meanwhile (waking at once on input) and hand the time it slept to rest().
    static constexpr double kNothingDue = 1e9;
    double secondsToNextFrame() const;
    bool needsFrames() const { return secondsToNextFrame() <= 0; }
    // The front end ran no frames for `seconds` as nothing needed one: the clock moves on by
    // them at once (a wait begun now ends on time), the ad network's on the next tick, whose
    // frame step (Time::deltaTime, physics) stays the one given to it.
    void rest(double seconds) {
        time_ += std::max(0.0, seconds);
        restDebt_ += std::max(0.0, seconds);
    }

    // Hooks run once per frame at fixed points, for layers the engine does not know by name
    // (the ad layer drains its event queue here).
    void setFrameStartHook(std::function<void(float dt)> hook) { frameStartHook_ = std::move(hook); }
    // Seconds until such a layer next needs a frame (0: now), for secondsToNextFrame.
    void setNextDueHook(std::function<double()> hook) { nextDueHook_ = std::move(hook); }

private:
    void swapScene(const std::string& name, SceneArgs args);
    void wakeAll();
    void runStarts();
    void runWaits();

    std::map<std::string, SceneBuilder> builders_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<GameObject> kept_;
    GameObject* keptInScene_ = nullptr;
    std::string pendingLoad_;
    SceneArgs pendingArgs_;
    std::vector<Wait> waits_;
    std::function<void(float)> frameStartHook_;
    std::function<double()> nextDueHook_;
    double restDebt_ = 0;
    Vec2 outputSize_;
    long long frame_ = 0;
    double time_ = 0;
    float physicsDebt_ = 0;
    Engine* previous_ = nullptr;
};

// --- what scripts call -------------------------------------------------------------------

void loadScene(const std::string& name, SceneArgs args = {});
void reloadScene();
// True from a load or reload request until the end of the frame carries it out: the active
// scene is on its way out, and what it still hears (a late ad event) should change nothing.
bool sceneLoadPending();
const std::string& activeSceneName();
// The front end's output size in pixels ({0, 0} when unknown or without an engine).
Vec2 outputSize();
GameObject& instantiate(const GameObject& original, GameObject& parent);
void destroy(GameObject& object);
void destroyChildren(GameObject& object);
void keepAcrossLoads(GameObject& object);
// Resumes `step` after `seconds` of game time (0: on the next frame); ends with `owner`.
void waitSeconds(GameObject& owner, float seconds, std::function<void()> step);
// True the first time `what` is asked while the active scene lives (always without a scene):
// for a log line that several scripts of a scene, or one every frame, would each repeat.
bool firstInScene(const std::string& what);

}  // namespace platform
