/*
 * Keeps a tree in which each object owns its children and components and points back to its parent
 * without owning it. World positions and the active state are not stored: they are worked out on
 * demand by walking up the parents, so a change high in the tree shows below it at once.
 * Components learn of such changes through callbacks sent down the tree, while changes among
 * children are announced to the parent's own components. Code that changes the active state
 * therefore reads it first and passes the old value to notifyActive, which compares it with the
 * new one.
 */
#include "platform/object.h"

#include <algorithm>

#include "platform/scene.h"

namespace platform {

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    // Only this object's own destroyed flag counts here; the walk above tests just the active
    // flags of the ancestors.
    return !destroyed_;
}

void GameObject::SetActive(bool active) {
    if (active_ == active) return;
    // Must be read before the flag flips, or notifyActive would have nothing to compare with.
    const bool was = activeInHierarchy();
    active_ = active;
    if (parent_) parent_->notify(Notification::ChildActiveChanged);
    notifyActive(was);
}

void GameObject::notifyActive(bool wasActive) {
    const bool now = activeInHierarchy();
    // Switching an object on under an inactive parent gives false both before and after, so no
    // component hears of it.
    if (now == wasActive) return;
    // This object and every descendant not switched off by its own flag change with it.
    auto visit = [now](auto& self, GameObject& o) -> void {
        for (auto& c : o.components_) c->onActiveChanged(now);
        for (auto& ch : o.children_)
            if (ch->active_) self(self, *ch);
    };
    visit(visit, *this);
    if (now && scene_->live_) scene_->wake(*this);  // first time active: scripts wake now
}

GameObject* GameObject::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)].get();
}

bool GameObject::childIs(ChildSlot slot) const {
    const GameObject* c = child(slot.index);
    return c && c->name() == slot.name;
}

GameObject* GameObject::find(std::string_view name) const {
    for (const auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

GameObject* GameObject::findInTree(std::string_view name) {
    if (name_ == name) return this;
    for (const auto& c : children_)
        if (GameObject* found = c->findInTree(name)) return found;
    return nullptr;
}

std::string GameObject::path() const {
    std::string p = name_;
    // Stops short of the root, whose name is left out unless the path is asked of the root itself.
    for (const GameObject* up = parent_; up && up->parent_; up = up->parent_) p = up->name_ + "/" + p;
    return p;
}

int GameObject::siblingIndex() const {
    if (!parent_) return 0;
    const auto& sib = parent_->children_;
    for (size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) return static_cast<int>(i);
    return -1;
}

std::unique_ptr<GameObject> GameObject::detach(GameObject* child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const auto& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    // Ownership moves out before the erase, which would otherwise destroy the child.
    auto owned = std::move(*it);
    children_.erase(it);
    owned->parent_ = nullptr;
    notify(Notification::ChildRemoved);
    return owned;
}

void GameObject::setParent(GameObject* newParent) {
    if (!newParent || !parent_) return;
    const Vec3 world = position();
    const bool was = activeInHierarchy();
    auto owned = parent_->detach(this);
    if (!owned) return;
    parent_ = newParent;
    newParent->children_.push_back(std::move(owned));
    newParent->notify(Notification::ChildAdded);
    const Vec3 pw = newParent->position();
    // Read after parent_ is set, since the scale comes from the new ancestors. The world position
    // stays the same, so local_ is written without notifyMoved.
    const float k = drawnScale();
    local_ = {(world.x - pw.x) / k, (world.y - pw.y) / k, world.z - pw.z};
    notifyActive(was);
}

// Works outwards from the local offset, scaling x and y at each ancestor but only adding z. With a
// parent at x 100 and content scale 2, local x 100 gives 100 + 2 * 100 = 300; setPosition reverses
// this as (300 - 100) / 2 = 100.
Vec3 GameObject::position() const {
    Vec3 p = local_;
    for (const GameObject* o = parent_; o; o = o->parent_) {
        p.x = o->local_.x + o->contentScale_ * p.x;
        p.y = o->local_.y + o->contentScale_ * p.y;
        p.z += o->local_.z;
    }
    return p;
}

// The object's own content scale is left out, as it applies only to what is below it.
float GameObject::drawnScale() const {
    float k = 1;
    for (const GameObject* o = parent_; o; o = o->parent_) k *= o->contentScale_;
    return k;
}

void GameObject::setContentScale(float scale) {
    // Written as a negated test so that NaN is refused along with zero and negatives; positions
    // are divided by these scales.
    if (!(scale > 0) || scale == contentScale_) return;
    contentScale_ = scale;
    // Everything under it is drawn somewhere else now.
    for (const auto& c : children_) c->notifyMoved();
}

void GameObject::setPosition(Vec3 world) {
    Vec3 pw = parent_ ? parent_->position() : Vec3{};
    const float k = drawnScale();
    setLocalPosition({(world.x - pw.x) / k, (world.y - pw.y) / k, world.z - pw.z});
}

void GameObject::setLocalPosition(Vec3 local) {
    if (local == local_) return;
    local_ = local;
    notifyMoved();
}

void GameObject::takePositionFromBody(Vec3 world) {
    Vec3 pw = parent_ ? parent_->position() : Vec3{};
    const float k = drawnScale();
    // Skips setLocalPosition, so no onMoved runs on this object or its descendants.
    local_ = {(world.x - pw.x) / k, (world.y - pw.y) / k, world.z - pw.z};
}

void GameObject::notify(Notification what) {
    // Index loop: a component may add another while it hears the news.
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->onNotification(what);
}

void GameObject::notifyMoved() {
    for (auto& c : components_) c->onMoved();
    for (auto& ch : children_) ch->notifyMoved();
}

void GameObject::attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    // The owner is set and the component stored before onAttached, so the callback can already use
    // gameObject() and find itself there. Scripts are registered with the scene only after that.
    c->owner_ = this;
    components_.push_back(std::move(component));
    c->onAttached();
    if (auto* s = dynamic_cast<Script*>(c)) scene_->registerScript(s);
}

}  // namespace platform
