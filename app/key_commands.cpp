/*
 * Adds the "key" and "pad" commands to a script runner. Both turn a name into a game key and press
 * it on the harness's current scene through pressGameKey(), so they differ only in the names they
 * accept.
 */
#include "app/key_commands.h"

#include <ostream>

#include "app/runner.h"
#include "common/GameKeys.h"
#include "platform/focus.h"

namespace bowlful::app {

void registerKeyCommands(Runner& runner) {
    // Both take the player to the keys: the focus ring shows, and the guides follow it.
    runner.addCommand({"key", "key <escape|ctrl+z|backspace|r|h|up|down|left|right|enter|space|tab|shift+tab|0-9>", 1, 1, true,
                       [&runner](const std::vector<std::string>& a) {
        const auto key = gameKeyNamed(a[0]);
        if (!key) throw RunnerError("no game key \"" + a[0] + "\" (" + gameKeyNames() + ")");
        // Set after the name is checked, so an unknown key changes nothing, and before the press,
        // so the scene handles it as keyboard input.
        platform::setLastInput(platform::InputKind::Keys);
        const std::string why = pressGameKey(runner.harness().scene(), *key);
        // A press that comes back with a reason is printed, not thrown.
        if (!why.empty()) runner.out() << "key " << a[0] << ": " << why << "\n";
    }});
    runner.addCommand({"pad", "pad <a|b|x|y|start|up|down|left|right>", 1, 1, true, [&runner](const std::vector<std::string>& a) {
        const auto key = padButtonNamed(a[0]);
        if (!key) throw RunnerError("no gamepad button \"" + a[0] + "\" (" + padButtonNames() + ")");
        platform::setLastInput(platform::InputKind::Keys);
        const std::string why = pressGameKey(runner.harness().scene(), *key);
        if (!why.empty()) runner.out() << "pad " << a[0] << ": " << why << "\n";
    }});
}

}  // namespace bowlful::app
