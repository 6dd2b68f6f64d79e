#include "profile/StoredValues.h"

#include <cmath>
#include <string>

#include "platform/languages.h"
#include "platform/prefs.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "profile/Game.h"
#include "profile/Keys.h"
#include "profile/LevelRouting.h"
#include "profile/Statistics.h"

namespace bowlful {

namespace {

// Several scripts read the same key in a scene (the shop panel every frame): one line per scene,
// key and bad value is enough.
void report(const std::string& key, const std::string& stored, const std::string& read) {
    if (!platform::firstInScene("stored " + key + "=" + stored)) return;
    platform::Log::write("Stored \"" + key + "\" " + stored + " is outside what the game can hold; read as " +
                         read);
}

int storedInt(const std::string& key, int fallback, int min, int max) {
    const int v = platform::PlayerPrefs::GetInt(key, fallback);
    const int sane = v < min ? min : v > max ? max : v;
    if (sane != v) report(key, std::to_string(v), std::to_string(sane));
    return sane;
}

}  // namespace

int storedIntWithin(const char* key, int fallback, int min, int max) { return storedInt(key, fallback, min, max); }

void reportStoredValue(const char* key, const std::string& stored, const std::string& read) { report(key, stored, read); }

int storedLevel() { return storedInt(keys::kLevel, keys::kLevelDefault, 1, kLastLevel); }

int storedLevelCurrent() { return storedInt(keys::kLevelCurrent, keys::kLevelCurrentDefault, 1, kLastLevel); }

float storedScore() {
    const float v = platform::PlayerPrefs::GetFloat(keys::kScore, keys::kScoreDefault);
    // Below 1 by the largest amount a float can: the meter is as full as it gets without a gift.
    const float below1 = std::nextafter(1.0f, 0.0f);
    const float sane = !std::isfinite(v) || v < 0 ? 0.0f : v > below1 ? below1 : v;
    // Compared by bits' meaning: -0 is 0, and NaN is never equal to its healed value.
    if (!(sane == v)) report(keys::kScore, std::to_string(v), std::to_string(sane));
    return sane;
}

int storedCoins() { return storedInt(keys::kCoins, keys::kCoinsDefault, 0, Game::kCoinCeiling); }

int storedRewardPending() {
    return storedInt(keys::kRewardPending, keys::kRewardPendingDefault, 0, Game::kCoinCeiling);
}

int storedCount(const std::string& key) { return storedInt(key, keys::kCountDefault, 0, Statistics::kCountCeiling); }

std::optional<int> storedBestMoves(int level) {
    const std::string key = keys::indexed(keys::kBestMoves, level);
    // A best of another type is no best: the import refuses one, and a read would make it 1.
    const auto held = platform::PlayerPrefs::store().value(key);
    if (!held) return std::nullopt;
    if (const auto* text = std::get_if<std::string>(&*held)) {
        report(key, "\"" + *text + "\"", "no best");
        return std::nullopt;
    }
    if (const auto* number = std::get_if<float>(&*held)) {
        report(key, std::to_string(*number), "no best");
        return std::nullopt;
    }
    return storedInt(key, 1, 1, Statistics::kCountCeiling);
}

bool storedFlag(const std::string& key) { return storedInt(key, 0, 0, 1) == 1; }

bool storedSwitchOn(const char* key) { return platform::PlayerPrefs::GetInt(key, keys::kSwitchDefault) == 1; }

std::optional<bool> storedReducedMotion() {
    const int v = platform::PlayerPrefs::GetInt(keys::kIsReducedMotion, keys::kIsReducedMotionDefault);
    if (v == 0 || v == 1) return v == 1;
    if (v != keys::kIsReducedMotionDefault) report(keys::kIsReducedMotion, std::to_string(v), "following the system");
    return std::nullopt;
}

std::string storedLanguage() {
    const std::string code = platform::PlayerPrefs::GetString(keys::kLanguage, keys::kLanguageDefault);
    if (code.empty() || platform::findLanguage(code)) return code;
    report(keys::kLanguage, "\"" + code + "\"", "following the system");
    return keys::kLanguageDefault;
}

}  // namespace bowlful
