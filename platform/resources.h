#pragma once
// Sprite resources by name. A sprite carries a description of its look that a front end
// renders (the art is generated, not loaded from files). A sheet is a resource with several
// objects: element 0 is the sheet itself, elements 1.. its sprites, in order.

#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {

enum class SpriteKind {
    Flat,        // a rounded rectangle in `fill`
    Ball,        // a glossy ball in `fill`, with optional symbol `variant` (0: none)
    Bowl,        // a bowl in `fill` with rim `accent`, style `variant`
    Background,  // a vertical gradient from `fill` to `accent`, pattern `variant`
    Icon,        // a pictogram `variant` in `fill` (see app/art for the list)
    Sheet,       // the sheet object itself
};

struct Sprite {
    std::string name;
    SpriteKind kind = SpriteKind::Flat;
    Color fill;
    Color accent;
    int variant = 0;
};

class Resources {
public:
    // Registers a single sprite resource.
    static void add(Sprite sprite);
    // Registers a sheet: its own object and its sprites.
    static void addSheet(const std::string& name, std::vector<Sprite> sprites);
    static const Sprite* sprite(const std::string& name);  // nullptr when absent
    // All objects of a resource in order; empty when absent. A single sprite is a list of one.
    static std::vector<const Sprite*> loadAll(const std::string& name);
    static bool has(const std::string& name);
    static void clear();
};

}  // namespace platform
