#pragma once
// JSON as the game writes and reads it: a small tree the runner's dump is built as and printed
// from, read back by a path ("prefs.level", "bowls.3.0") for `expect` and by the tests. One
// module, so the dump is written one way and read one way; the standard library only, so any
// host (the runner, a service) can use it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bowlful {

struct Json {
    enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
    bool flag = false;
    std::string text;  // a number's digits, or a string's characters
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> fields;
    // Where a parsed value lay in its text, [begin, end); for a tree built in code, 0 and 0.
    std::size_t begin = 0, end = 0;

    Json& add(Json v) {
        items.push_back(std::move(v));
        return items.back();
    }
    Json& set(std::string key, Json v) {
        fields.emplace_back(std::move(key), std::move(v));
        return fields.back().second;
    }
    // A direct field of an object, or nullptr.
    const Json* field(std::string_view key) const;
    // The value at a path of field names and array indices joined by dots ("bowls.3.0"), or
    // nullptr when the tree has nothing there. A path names only what it says: "level" is the
    // top-level field, "prefs.level" the one under prefs.
    const Json* at(std::string_view path) const;
};

Json jnull();
Json jbool(bool b);
Json jnum(long long v);
Json jreal(double v);
Json jreal(float v);
Json jstr(std::string s);
Json jarr();
Json jobj();

// Compact JSON text; strings stay valid UTF-8 whatever bytes they hold (a byte that is not
// part of a UTF-8 sequence is written as U+FFFD).
std::string toText(const Json& j);

// What the reader takes at most: a dump is a few kilobytes and nests a few levels; a text from
// outside beyond these is refused before it can cost much memory or stack.
inline constexpr std::size_t kJsonMaxBytes = std::size_t{1} << 20;
inline constexpr int kJsonMaxDepth = 200;  // arrays and objects one inside another

// The tree of a JSON text (RFC 8259, strictly: UTF-8, no leading zeros, no trailing commas, no
// lone surrogates, no field named twice in one object), each value with its place in the
// text; nothing and `error` filled when the text is not one such value or is beyond the
// bounds above.
std::optional<Json> parseJson(std::string_view text, std::string* error = nullptr);

}  // namespace bowlful
