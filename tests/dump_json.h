#pragma once
// Reading the runner's dump in tests: the text of one field by its path, and numbers out of a field.

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/Json.h"

namespace bowlful::testing {

// The JSON text of the value at `path` in a dump ("coins", "prefs.level", "bowls.3"), as the
// dump wrote it, read through the runner's own JSON reader: a path names exactly one field.
inline std::string field(const std::string& json, const std::string& path) {
    std::string why;
    const auto tree = parseJson(json, &why);
    if (!tree) return "<not JSON: " + why + ">";
    const Json* at = tree->at(path);
    if (!at) return "<missing " + path + ">";
    return json.substr(at->begin, at->end - at->begin);
}

inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// A dump's per-bowl list of points ("ballDrawn", "ballBodies"): [[[x,y],...],...].
using Point = std::vector<float>;
inline std::vector<std::vector<Point>> pointsPerBowl(const std::string& text) {
    std::vector<std::vector<Point>> bowls;
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '[') {
            ++depth;
            if (depth == 2) bowls.emplace_back();
            if (depth == 3) bowls.back().emplace_back();
        } else if (c == ']') {
            --depth;
        } else if (depth == 3 && (c == '-' || (c >= '0' && c <= '9'))) {
            char* end = nullptr;
            bowls.back().back().push_back(std::strtof(text.c_str() + i, &end));
            i = static_cast<size_t>(end - text.c_str()) - 1;
        }
    }
    return bowls;
}

}  // namespace bowlful::testing
