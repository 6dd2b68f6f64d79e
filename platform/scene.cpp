/*
 * Runs a game as one live tree of objects at a time. Scene owns the tree, the list of its scripts
 * and the objects waiting to be freed; Engine owns the current scene, the clock, the timed waits
 * and the switch from scene to scene. A tick runs Start calls, physics steps, Update calls, due
 * waits, layout and the freeing of destroyed objects, in that order, and swaps the scene last if a
 * load was requested. Scripts act through the free functions at the end, which reach the running
 * engine or the object's own scene. Destroying and requesting a load only queue the final step, so
 * a script can do either to its own object or scene and still return normally.
 */
#include "platform/scene.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/motion.h"
#include "platform/physics.h"
#include "platform/runtime.h"

namespace platform {

namespace {

// A scene's searches can peak at tens of MiB (the hint solver on the largest boards); the C
// library keeps what is freed for later, so a long session's resident size would climb to its
// highest peak and stay there. Between scenes nothing of the old one is left: hand it back.
void returnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Scene

Scene::Scene(std::string name, SceneArgs args)
    : name_(std::move(name)),
      args_(std::move(args)),
      physics_(std::make_unique<Physics>()),
      root_(std::make_unique<GameObject>(*this, "")) {}

Scene::~Scene() {
    tearingDown_ = true;
    // Every script hears OnDestroy once, in creation order, before anything is freed.
    for (Script* s : scripts_)
        if (s && s->awoken_) s->OnDestroy();
    // Objects destroyed but not yet flushed were still listed in scripts_, so the loop above
    // reached their scripts too. Freeing both sets here, in the destructor's body, means physics_
    // still exists while components go.
    graveyard_.clear();
    root_.reset();
}

// Takes one name per step: "a/b" looks for "a" from the root, then "b" from what that found. A
// step that finds nothing ends the walk with null, and an empty path gives null too, since the
// root itself is never an answer.
GameObject* Scene::findPath(std::string_view path) const {
    GameObject* at = root_.get();
    while (at && !path.empty()) {
        const auto slash = path.find('/');
        at = at->find(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return at == root_.get() ? nullptr : at;
}

// A null parent means the root. The new object is linked before the parent is notified, so a
// handler already finds it among the children; the parent owns it and the caller gets only a
// reference.
GameObject& Scene::create(std::string name, GameObject* parent) {
    GameObject* p = parent ? parent : root_.get();
    auto owned = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& ref = *owned;
    ref.parent_ = p;
    p->children_.push_back(std::move(owned));
    p->notify(Notification::ChildAdded);
    return ref;
}

// Copies a single object's own fields, not its components or children; instantiate adds those once
// the copy has its place in the tree.
std::unique_ptr<GameObject> Scene::cloneTree(const GameObject& original) {
    auto copy = std::make_unique<GameObject>(*this, original.name_);
    copy->tag = original.tag;
    copy->size = original.size;
    copy->active_ = original.active_;
    copy->local_ = original.local_;
    return copy;
}

GameObject& Scene::instantiate(const GameObject& original, GameObject& parent) {
    // Link each copy into the tree before its components attach, so bodies start where the
    // copy stands.
    auto build = [this](auto& self, const GameObject& from, GameObject& into) -> GameObject& {
        auto owned = cloneTree(from);
        GameObject& ref = *owned;
        ref.parent_ = &into;
        into.children_.push_back(std::move(owned));
        for (const auto& c : from.components_)
            if (auto cc = c->clone()) ref.attach(std::move(cc));
        for (const auto& ch : from.children_) self(self, *ch, ref);
        return ref;
    };
    GameObject& copy = build(build, original, parent);
    parent.notify(Notification::ChildAdded);
    // In a live scene the copy wakes before the caller sees it. While a scene is still being
    // built, its registered scripts are left for wakeAll.
    if (live_ && copy.activeInHierarchy()) wake(copy);
    return copy;
}

// Parents wake before their children, and an inactive object stops the walk for everything below
// it. awoken_ is set before the call, so an Awake that leads back here cannot run twice.
void Scene::wake(GameObject& object) {
    if (!object.active_) return;
    for (auto& c : object.components_)
        if (auto* s = dynamic_cast<Script*>(c.get()); s && !s->awoken_) {
            s->awoken_ = true;
            s->Awake();
        }
    for (auto& ch : object.children_) wake(*ch);
}

// Takes the object out of the tree at once but keeps it in memory until flushDestroyed, so a
// script may destroy its own object and go on running. The root, an object without a parent and
// one already destroyed are ignored.
void Scene::destroy(GameObject& object) {
    if (object.destroyed_ || &object == root_.get() || !object.parent_) return;
    auto mark = [](auto& self, GameObject& o) -> void {
        o.destroyed_ = true;
        // Ends the object's life token, so runWaits drops the waits it owns instead of resuming
        // them.
        o.life_.reset();
        for (auto& ch : o.children_) self(self, *ch);
    };
    mark(mark, object);
    if (selected_ && (selected_ == &object)) selected_ = nullptr;
    auto owned = object.parent_->detach(&object);
    if (owned) graveyard_.push_back(std::move(owned));
    // Bodies leave the world at once so nothing collides with a destroyed ball.
    auto disable = [](auto& self, GameObject& o) -> void {
        for (auto& c : o.components_) c->onActiveChanged(false);
        for (auto& ch : o.children_) self(self, *ch);
    };
    disable(disable, object);
}

// Counts down by itself: destroy detaches each child immediately, so childCount falls on every
// pass.
void Scene::destroyChildren(GameObject& object) {
    while (object.childCount() > 0) destroy(*object.child(object.childCount() - 1));
}

// A script added to a live scene wakes here, but its Start waits for runStarts. One added during
// the build is only listed, and wakeAll wakes it when the tree is complete.
void Scene::registerScript(Script* script) {
    scripts_.push_back(script);
    if (live_ && script->gameObject().activeInHierarchy() && !script->awoken_) {
        script->awoken_ = true;
        script->Awake();
    }
}

void Scene::unregisterObject(GameObject& object) {
    for (auto& c : object.components_)
        if (auto* s = dynamic_cast<Script*>(c.get())) {
            if (s->awoken_) s->OnDestroy();
            // The slot is nulled, not erased, so positions in the list hold while OnDestroy
            // handlers run; flushDestroyed closes the gaps afterwards.
            std::replace(scripts_.begin(), scripts_.end(), s, static_cast<Script*>(nullptr));
        }
    for (auto& ch : object.children_) unregisterObject(*ch);
}

void Scene::flushDestroyed() {
    if (graveyard_.empty()) return;
    // Taken out first because an OnDestroy may destroy more objects: those land in the emptied
    // graveyard and wait for the next flush. Every script in this batch is told before any object
    // of it is freed.
    auto dead = std::move(graveyard_);
    graveyard_.clear();
    for (auto& o : dead) unregisterObject(*o);
    dead.clear();
    std::erase(scripts_, nullptr);
}

void Scene::applyLayouts() {
    if (!layoutDirty_) return;
    // Cleared before the walk, so a handler that marks the layout dirty again gets a pass on the
    // next call and the mark is not lost.
    layoutDirty_ = false;
    auto visit = [](auto& self, GameObject& o) -> void {
        o.notify(Notification::LayoutDue);
        for (auto& ch : o.children_) self(self, *ch);
    };
    visit(visit, *root_);
}

// ---------------------------------------------------------------------------------------
// Engine

namespace {
Engine* g_current = nullptr;
}

// Engines nest: the newest is current and hands back to the one before it when destroyed, so they
// must end in reverse order of creation.
Engine::Engine() : previous_(g_current) { g_current = this; }

Engine::~Engine() {
    // Runs while this engine is still current, so an OnDestroy can still use the free functions.
    unload();
    g_current = previous_;
}

void Engine::unload() {
    // The scene goes first: its scripts may still talk to the kept object.
    keptInScene_ = nullptr;
    scene_.reset();
    kept_.reset();
    waits_.clear();
}

Engine& Engine::current() {
    if (!g_current) throw std::logic_error("no engine is running");
    return *g_current;
}

bool Engine::exists() { return g_current != nullptr; }

void Engine::registerScene(const std::string& name, SceneBuilder builder) {
    builders_[name] = std::move(builder);
}

bool Engine::hasScene(const std::string& name) const { return builders_.count(name) > 0; }

std::vector<std::string> Engine::sceneNames() const {
    std::vector<std::string> names;
    for (const auto& [n, b] : builders_) names.push_back(n);
    return names;
}

// Swaps on the spot and frees the current scene, so it must not be called from that scene's own
// scripts; they go through requestLoad. A load requested earlier is dropped, or the next tick
// would replace this scene with it.
void Engine::loadNow(const std::string& name, SceneArgs args) {
    if (!hasScene(name)) throw std::invalid_argument("unknown scene \"" + name + "\"");
    pendingLoad_.clear();
    pendingArgs_ = {};
    swapScene(name, std::move(args));
}

// Only notes the request; tick carries it out at its end. The last valid request wins, and an
// unknown name leaves an earlier one standing.
void Engine::requestLoad(const std::string& name, SceneArgs args) {
    if (!hasScene(name)) {
        Log::write("Scene \"" + name + "\" is not in the game; staying on the current scene");
        return;
    }
    pendingLoad_ = name;
    pendingArgs_ = std::move(args);
}

void Engine::requestReload() {
    if (!scene_) return;
    pendingLoad_ = scene_->name();
    pendingArgs_ = scene_->args();
}

const std::string& Engine::activeSceneName() const {
    static const std::string none;
    return scene_ ? scene_->name() : none;
}

// Accepts only a direct child of the root, because swapScene detaches it from there. There is one
// slot, so a later call replaces the earlier choice.
void Engine::keepAcrossLoads(GameObject& object) {
    if (!scene_ || object.parent() != &scene_->root()) return;
    keptInScene_ = &object;
}

void Engine::swapScene(const std::string& name, SceneArgs args) {
    // The kept object leaves the old tree before the old scene is torn down.
    if (keptInScene_ && scene_ && !keptInScene_->destroyed()) {
        kept_ = scene_->root().detach(keptInScene_);
        // Without this the old scene's destructor would send OnDestroy to scripts that live on.
        // They keep their awoken_ and started_ marks, so they are not woken or started again in
        // the next scene.
        auto unhook = [this](auto& self, GameObject& o) -> void {
            for (auto& c : o.components_)
                if (auto* s = dynamic_cast<Script*>(c.get()))
                    std::replace(scene_->scripts_.begin(), scene_->scripts_.end(), s,
                                 static_cast<Script*>(nullptr));
            for (auto& ch : o.children_) self(self, *ch);
        };
        if (kept_) unhook(unhook, *kept_);
    }
    keptInScene_ = nullptr;
    scene_.reset();
    returnFreedMemory();
    // Waits end with their objects: only the kept object's survive the load.
    std::erase_if(waits_, [](const Wait& w) { return w.owner.expired(); });
    physicsDebt_ = 0;

    scene_ = std::make_unique<Scene>(name, std::move(args));
    if (kept_) {
        // Listed before the builder runs, so the kept object's scripts come ahead of the new
        // scene's in every pass over the list.
        auto rehome = [this](auto& self, GameObject& o) -> void {
            o.scene_ = scene_.get();
            for (auto& c : o.components_)
                if (auto* s = dynamic_cast<Script*>(c.get())) scene_->scripts_.push_back(s);
            for (auto& ch : o.children_) self(self, *ch);
        };
        rehome(rehome, *kept_);
        kept_->parent_ = &scene_->root();
        // Keeps the object marked, so it also survives the next load without another call.
        keptInScene_ = kept_.get();
        scene_->root().children_.push_back(std::move(kept_));
    }
    // live_ is still false here, so no script wakes until the builder has finished the whole tree;
    // an Awake can then find objects built after its own.
    builders_.at(name)(*scene_);
    scene_->live_ = true;
    wakeAll();
    scene_->applyLayouts();
}

void Engine::wakeAll() {
    // Index loop: an Awake may create further scripts (or load another scene later).
    for (size_t i = 0; i < scene_->scripts_.size(); ++i) {
        Script* s = scene_->scripts_[i];
        if (s && !s->awoken_ && s->gameObject().activeInHierarchy()) {
            s->awoken_ = true;
            s->Awake();
        }
    }
}

// A script whose object is inactive stays unstarted and is tried again each tick. The size is read
// on every pass, so an awake script added by a Start is started in the same run.
void Engine::runStarts() {
    for (size_t i = 0; i < scene_->scripts_.size(); ++i) {
        Script* s = scene_->scripts_[i];
        if (s && s->awoken_ && !s->started_ && s->gameObject().activeInHierarchy()) {
            s->started_ = true;
            s->Start();
        }
    }
}

void Engine::addWait(Wait wait) { waits_.push_back(std::move(wait)); }

// Due waits are moved out before any is resumed, because a step may add a wait and so reallocate
// waits_. The owner is checked again just before resuming, since an earlier step may have
// destroyed it.
void Engine::runWaits() {
    if (waits_.empty()) return;
    std::vector<Wait> due;
    for (auto it = waits_.begin(); it != waits_.end();) {
        if (it->owner.expired()) {
            it = waits_.erase(it);
        } else if (time_ + 1e-9 >= it->resumeAt && frame_ >= it->notBeforeFrame) {
            due.push_back(std::move(*it));
            it = waits_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& w : due)
        if (!w.owner.expired()) w.resume();
}

// Zero means a frame is needed now, and kNothingDue that nothing is scheduled. Otherwise the
// nearest deadline counts: at time 12.0, a wait due at 12.5 and a hook answering 3 give 0.5.
double Engine::secondsToNextFrame() const {
    if (!scene_) return kNothingDue;
    if (!pendingLoad_.empty() || scene_->layoutDirty_ || scene_->physics().awake() || moving(*scene_)) return 0;
    for (const Script* s : scene_->scripts_)
        if (s && s->gameObject().activeInHierarchy() && (!s->started_ || s->busy())) return 0;
    double next = nextDueHook_ ? std::max(0.0, nextDueHook_()) : kNothingDue;
    for (const Wait& w : waits_) {
        if (w.owner.expired()) continue;
        next = std::min(next, std::max(0.0, w.resumeAt - time_));
    }
    return next;
}

// The clock moves by dt alone, while the hook hears the rest as well: after a 2 s rest and a dt of
// 0.016, it is told 2.016.
void Engine::tick(float dt) {
    if (!scene_) return;
    ++frame_;
    // The time the front end rested is on the clock already; the ad network hears of it now.
    const double rested = restDebt_;
    restDebt_ = 0;
    time_ += dt;
    Time::setDeltaTime(dt);

    runStarts();
    if (frameStartHook_) frameStartHook_(static_cast<float>(dt + rested));

    physicsDebt_ += dt;
    // Physics moves in whole fixed steps and carries the remainder: a dt of 2.5 steps runs two and
    // leaves half a step for the next tick. The small tolerance keeps float rounding from delaying
    // a step that is due.
    while (physicsDebt_ >= kPhysicsStep - 1e-6f) {
        scene_->physics().step();
        physicsDebt_ -= kPhysicsStep;
    }

    // The count is fixed before the loop, so scripts added by an Update are first updated next
    // tick, after their Start.
    const size_t n = scene_->scripts_.size();
    for (size_t i = 0; i < n && i < scene_->scripts_.size(); ++i) {
        Script* s = scene_->scripts_[i];
        if (s && s->started_ && s->gameObject().activeInHierarchy()) s->Update();
    }
    runWaits();
    scene_->applyLayouts();
    scene_->flushDestroyed();
    if (!pendingLoad_.empty()) {
        // Request and arguments are taken out first, because the new scene's builder or an Awake
        // may request another load; that one then stays pending for the next tick.
        const std::string next = std::move(pendingLoad_);
        SceneArgs args = std::exchange(pendingArgs_, {});
        pendingLoad_.clear();
        swapScene(next, std::move(args));
    }
}

// ---------------------------------------------------------------------------------------
// What scripts call

void loadScene(const std::string& name, SceneArgs args) { Engine::current().requestLoad(name, std::move(args)); }
void reloadScene() { Engine::current().requestReload(); }
bool sceneLoadPending() { return Engine::exists() && !Engine::current().pendingLoad().empty(); }
const std::string& activeSceneName() { return Engine::current().activeSceneName(); }
Vec2 outputSize() { return Engine::exists() ? Engine::current().outputSize() : Vec2{}; }

GameObject& instantiate(const GameObject& original, GameObject& parent) {
    return parent.scene().instantiate(original, parent);
}

void destroy(GameObject& object) { object.scene().destroy(object); }
void destroyChildren(GameObject& object) { object.scene().destroyChildren(object); }
void keepAcrossLoads(GameObject& object) { Engine::current().keepAcrossLoads(object); }

// The step runs on a later frame even with no delay: asked for in frame 10 with 0 seconds, it runs
// in frame 11. It is dropped if the owner is destroyed first.
void waitSeconds(GameObject& owner, float seconds, std::function<void()> step) {
    Engine& e = Engine::current();
    e.addWait({owner.lifeToken(), e.time() + seconds, e.frameCount() + 1, std::move(step)});
}

// True the first time a text is given in a scene, false on repeats, and true again after a load.
// Scenes are told apart by the ownership of the root's life token, since a new root could reuse
// the old one's address. With no scene the answer is true and nothing is remembered.
bool firstInScene(const std::string& what) {
    static std::weak_ptr<const char> scene;
    static std::set<std::string> reported;
    if (!Engine::exists() || !Engine::current().scene()) return true;
    auto token = Engine::current().scene()->root().lifeToken();
    const bool same = !scene.expired() && !scene.owner_before(token) && !token.owner_before(scene);
    if (!same) {
        scene = token;
        reported.clear();
    }
    return reported.insert(what).second;
}

}  // namespace platform
