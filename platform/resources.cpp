/*
 * Keeps sprite descriptions in one map from name to an ordered list of owned objects. Registering
 * a name replaces whatever it held, and lookups hand out raw pointers that last until that name is
 * registered again or the registry is cleared.
 */
#include "platform/resources.h"

#include <map>

namespace platform {

namespace {
// Each resource is a list of objects; a single sprite is a list of one.
std::map<std::string, std::vector<std::unique_ptr<Sprite>>>& registry() {
    static std::map<std::string, std::vector<std::unique_ptr<Sprite>>> r;
    return r;
}
}  // namespace

void Resources::add(Sprite sprite) {
    // Looked up before the move below, which may empty sprite.name.
    auto& list = registry()[sprite.name];
    list.clear();
    list.push_back(std::make_unique<Sprite>(std::move(sprite)));
}

void Resources::addSheet(const std::string& name, std::vector<Sprite> sprites) {
    auto& list = registry()[name];
    list.clear();
    // The sheet's own object goes first, so three sprites make a list of four and the first sprite
    // sits at index 1.
    list.push_back(std::make_unique<Sprite>(Sprite{name, SpriteKind::Sheet, {}, {}, 0}));
    for (auto& s : sprites) list.push_back(std::make_unique<Sprite>(std::move(s)));
}

const Sprite* Resources::sprite(const std::string& name) {
    auto it = registry().find(name);
    if (it == registry().end() || it->second.empty()) return nullptr;
    return it->second.front().get();
}

std::vector<const Sprite*> Resources::loadAll(const std::string& name) {
    std::vector<const Sprite*> out;
    auto it = registry().find(name);
    if (it == registry().end()) return out;
    for (const auto& s : it->second) out.push_back(s.get());
    return out;
}

bool Resources::has(const std::string& name) { return registry().count(name) > 0; }
void Resources::clear() { registry().clear(); }

}  // namespace platform
