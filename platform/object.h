#pragma once
// The scene tree: objects with children and components, in the manner of the component
// engines mobile games are written in. A scene owns its objects; scripts keep plain
// non-owning pointers to objects of their own scene.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace platform {

class GameObject;
class Scene;

// What an object tells its own components about a change below it or in its scene, so a
// component that arranges the children keeps up without the engine knowing it.
enum class Notification {
    ChildAdded,          // a child joined: created, instantiated or moved here
    ChildRemoved,        // a child left: destroyed or moved elsewhere
    ChildActiveChanged,  // a child was switched on or off by its own flag
    LayoutDue,           // the end of a frame after Scene::markLayoutDirty: lay out now
};

// Anything attached to an object. Scripts override the lifecycle calls.
class Component {
public:
    virtual ~Component() = default;

    GameObject& gameObject() const { return *owner_; }

    // Called once when the object is first active in a live scene.
    virtual void Awake() {}
    // Called once before the first frame in which the object is active.
    virtual void Start() {}
    // Called every frame while the object is active.
    virtual void Update() {}
    // Called once when the object is destroyed (also when its scene is unloaded).
    virtual void OnDestroy() {}

    // Copy for cloning a template; components that cannot be cloned return nullptr.
    virtual std::unique_ptr<Component> clone() const { return nullptr; }

    // Called once the component has its object.
    virtual void onAttached() {}
    // Called when the owner's world position changed by moving it or an ancestor.
    virtual void onMoved() {}
    // Called when the owner becomes active or inactive in the hierarchy.
    virtual void onActiveChanged(bool /*activeInHierarchy*/) {}
    // Called with every notification its object receives (see Notification).
    virtual void onNotification(Notification /*what*/) {}
    // True while the component changes something on its own, frame by frame (a bob, a meter
    // filling, a slice of thinking): the game needs frames even with nothing else moving.
    virtual bool busy() const { return false; }

private:
    friend class GameObject;
    friend class Scene;
    friend class Engine;
    GameObject* owner_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
};

// A component with game behaviour: the scene calls its lifecycle (Awake, Start, Update,
// OnDestroy). Plain components (what is drawn, bodies) are not called every frame.
class Script : public Component {};

// Helper base that gives a copyable component its clone().
template <class Derived>
class CloneableComponent : public Component {
public:
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

// A child that scripts reach by its place among its parent's children, named once: the place
// and the name it is built under. Whoever builds the parent checks the two agree
// (GameObject::childIs), so children built in another order fail the build rather than show
// one where another belongs.
struct ChildSlot {
    int index;
    std::string_view name;
};

class GameObject {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    Scene& scene() const { return *scene_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // A short text scripts put on an object (the board keeps a ball's colour in it).
    std::string tag;

    // Width and height of the object's rectangle, centred on its position: what is drawn and
    // what a click hits.
    Vec2 size;

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    GameObject* parent() const { return parent_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    GameObject* child(int index) const;          // nullptr when out of range
    GameObject* find(std::string_view name) const;  // direct child by name, nullptr if none
    // This object or the first below it of that name, depth first; nullptr if none.
    GameObject* findInTree(std::string_view name);
    // Names from under the scene root down to this object: "Canvas/BottomBar/Undo".
    std::string path() const;
    GameObject* child(ChildSlot slot) const { return child(slot.index); }
    bool childIs(ChildSlot slot) const;  // a child stands at the slot's place under its name
    int siblingIndex() const;

    // Moves the object to the end of new parent's children, keeping its world position.
    void setParent(GameObject* newParent);

    Vec3 position() const;  // world position
    // What is under this object is drawn and hit this many times as large, about the object's
    // position (a panel made for the phone column, fitted to a screen of another size).
    float contentScale() const { return contentScale_; }
    void setContentScale(float scale);
    // How large this object's size and texts are drawn: its ancestors' content scales.
    float drawnScale() const;
    void setPosition(Vec3 world);
    Vec3 localPosition() const { return local_; }
    void setLocalPosition(Vec3 local);
    // For the physics step only: takes a body's position without teleporting the body back.
    void takePositionFromBody(Vec3 world);

    template <class T, class... Args>
    T& add(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        attach(std::move(owned));
        return ref;
    }

    // Attaches a component made elsewhere (a script chosen by name, say).
    template <class T>
    T& adopt(std::unique_ptr<T> owned) {
        T& ref = *owned;
        attach(std::move(owned));
        return ref;
    }

    template <class T>
    T* get() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }

    bool destroyed() const { return destroyed_; }
    // Expires when the object is destroyed; waits and queued work hold it to know.
    std::weak_ptr<const char> lifeToken() const { return life_; }

private:
    friend class Scene;
    friend class Engine;
    void attach(std::unique_ptr<Component> component);
    void notifyMoved();
    void notifyActive(bool wasActive);
    void notify(Notification what);
    std::unique_ptr<GameObject> detach(GameObject* child);

    Scene* scene_;
    std::string name_;
    bool active_ = true;
    bool destroyed_ = false;
    std::shared_ptr<const char> life_ = std::make_shared<const char>(0);
    GameObject* parent_ = nullptr;
    Vec3 local_;
    float contentScale_ = 1;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace platform
