#include "profile/SaveKeys.h"

#include <string_view>

#include "profile/Keys.h"
#include "profile/LevelRouting.h"

namespace bowlful {

namespace {

enum class Kind { Unknown, Int, Float, Text };

// Digits only, no sign or leading zero: the catalogue index after a purchase prefix.
bool isIndex(std::string_view s) {
    if (s.empty() || s.size() > 4 || (s.size() > 1 && s[0] == '0')) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// A level number in decimal, as the per-level keys end: 1 to kLastLevel, no sign or leading zero.
bool isLevelNumber(std::string_view s) {
    if (s.empty() || s.size() > 10 || s[0] == '0') return false;
    long long n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    return n <= kLastLevel;
}

Kind kindOf(const std::string& key) {
    using namespace keys;
    // Every fixed key the game keeps is a whole number but these.
    if (key == kScore) return Kind::Float;
    if (key == kStrBall || key == kIsTheme || key == kLanguage || key == kDailyDays || key == kDailyLastWon ||
        key == kReplica)
        return Kind::Text;
    for (const char* k : kFixedKeys)
        if (key == k) return Kind::Int;
    for (const char* k : kStatisticsKeys)
        if (key == k) return Kind::Int;
    for (std::string_view prefix : {kBestMoves, kInPar})
        if (key.starts_with(prefix) && isLevelNumber(std::string_view(key).substr(prefix.size()))) return Kind::Int;
    for (std::string_view prefix : {kItemIsPurchased, kBowlIsPurchased, kThemeIsPurchased})
        if (key.starts_with(prefix) && isIndex(std::string_view(key).substr(prefix.size()))) return Kind::Int;
    return Kind::Unknown;
}

const char* nameOf(Kind k) {
    switch (k) {
    case Kind::Int: return "a whole number";
    case Kind::Float: return "a number";
    case Kind::Text: return "text";
    default: return "a value";
    }
}

}  // namespace

std::string checkSavedEntry(const std::string& key, const platform::PrefStore::Value& value) {
    const Kind want = kindOf(key);
    if (want == Kind::Unknown) return "";
    const Kind held = std::holds_alternative<int>(value)     ? Kind::Int
                      : std::holds_alternative<float>(value) ? Kind::Float
                                                             : Kind::Text;
    if (held == want) return "";
    return "\"" + key + "\" holds " + nameOf(held) + " where the game keeps " + nameOf(want);
}

}  // namespace bowlful
