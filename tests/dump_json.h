#pragma once
// Reading the runner's dump in tests: the raw text of one field, and numbers out of a field.

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace bowlful::testing {

// The raw JSON text of `"key":...` in a dump: a scalar, or a bracketed array or object.
inline std::string field(const std::string& json, const std::string& key) {
    const std::string probe = "\"" + key + "\":";
    const size_t at = json.find(probe);
    if (at == std::string::npos) return "<missing " + key + ">";
    size_t i = at + probe.size(), depth = 0;
    bool inString = false;
    const size_t start = i;
    for (; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') ++depth;
        else if (c == ']' || c == '}') {
            if (depth == 0) break;
            if (--depth == 0) {
                ++i;
                break;
            }
        } else if (c == ',' && depth == 0) break;
    }
    return json.substr(start, i - start);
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
