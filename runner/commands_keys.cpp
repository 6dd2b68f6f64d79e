// The game's keys and a gamepad's buttons, by name, pressing what the window's keys and a pad
// press (scenes/GameKeys.h). Both take the player to the keys: the focus ring shows, and the
// guides follow it.
#include <cctype>
#include <ostream>

#include "scenes/GameKeys.h"
#include "platform/focus.h"
#include "runner/commands.h"

namespace bowlful::runner {

namespace {

void press(Runner& r, const std::string& command, const std::string& name, KeyPress key) {
    platform::setLastInput(platform::InputKind::Keys);
    const std::string why = pressGameKey(r.scene(), key);
    if (!why.empty()) r.out() << command << " " << name << ": " << why << "\n";
}

void key(Runner& r, const Args& a) {
    const auto k = gameKeyNamed(a[0]);
    if (!k) throw RunnerError("no game key \"" + a[0] + "\" (" + gameKeyNames() + ")");
    press(r, "key", a[0], *k);
}

// Letters and digits as the keyboard types them, one key each (a code into the sync section).
void type(Runner& r, const Args& a) {
    for (const char c : a[0]) {
        const unsigned char u = static_cast<unsigned char>(c);
        KeyPress k{GameKey::Type, 0, static_cast<char>(std::toupper(u))};
        if (std::isdigit(u)) k = {GameKey::Bowl, c == '0' ? 10 : c - '0'};
        else if (!std::isalpha(u)) throw RunnerError("type takes letters and digits, not " + quoted(std::string(1, c)));
        press(r, "type", std::string(1, c), k);
    }
}

void pad(Runner& r, const Args& a) {
    const auto k = padButtonNamed(a[0]);
    if (!k) throw RunnerError("no gamepad button \"" + a[0] + "\" (" + padButtonNames() + ")");
    press(r, "pad", a[0], *k);
}

constexpr Runner::Row kCommands[] = {
    {"key", "key <escape|ctrl+z|backspace|r|h|up|down|left|right|enter|space|tab|shift+tab|0-9>", 1, 1, true, key},
    {"type", "type <letters and digits>", 1, 1, true, type},
    {"pad", "pad <a|b|x|y|start|up|down|left|right>", 1, 1, true, pad},
};

}  // namespace

void addKeyCommands(Runner& runner) { runner.addCommands(kCommands); }

}  // namespace bowlful::runner
