// The store: a preference written or read as the game keeps it, and a disk that fills up.
#include <limits>
#include <ostream>

#include "platform/prefs.h"
#include "platform/storage_faults.h"
#include "profile/Game.h"
#include "profile/Keys.h"
#include "profile/StoredValues.h"
#include "runner/commands.h"
#include "runner/state.h"

namespace bowlful::runner {

namespace {

using platform::PlayerPrefs;

void set(Runner&, const Args& a) {
    if (a.size() < 2) Runner::expectArgs(a, 3, 3);
    const std::string& key = a[0];
    if (key.empty()) throw RunnerError("the key is empty");
    const std::string& type = a[1];
    if (type == "int") {
        Runner::expectArgs(a, 3, 3);
        const int v = Runner::toInt(a[2], "the value", std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        PlayerPrefs::SetInt(key, v);
        // The wallet holds the balance in memory: it reads the new one as it reads the store
        // when it wakes, so a value beyond 0 .. the ceiling is healed there, with a log line.
        if (key == keys::kCoins && Game::Instance) Game::Instance->Coins = storedCoins();
    } else if (type == "float") {
        Runner::expectArgs(a, 3, 3);
        PlayerPrefs::SetFloat(key, Runner::toFloat(a[2], "the value", -3.4e38f, 3.4e38f));
    } else if (type == "text") {
        PlayerPrefs::SetString(key, joinWords(a, 2));
    } else {
        throw RunnerError("unknown value type " + quoted(type) + " (int, float, text)");
    }
}

void get(Runner& r, const Args& a) { r.out() << toText(prefValue(a[0])) << "\n"; }

void disk(Runner&, const Args& a) {
    if (a[0] != "full" && a[0] != "ok") throw RunnerError("disk takes full or ok, not " + quoted(a[0]));
    if (PlayerPrefs::store().path().empty()) throw RunnerError("the preferences live in memory; disk needs --prefs FILE");
    platform::storage_faults::failWrites(a[0] == "full");
}

constexpr Runner::Row kCommands[] = {
    {"set", "set <key> int|float|text <value>", 0, Runner::kAnyCount, false, set},
    {"get", "get <key>", 1, 1, false, get},
    {"disk", "disk full|ok", 1, 1, false, disk},
};

}  // namespace

void addSaveCommands(Runner& runner) { runner.addCommands(kCommands); }

}  // namespace bowlful::runner
