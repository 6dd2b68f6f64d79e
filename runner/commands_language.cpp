// The language the game speaks, picked as the settings pick it.
#include <algorithm>
#include <ostream>

#include "platform/languages.h"
#include "platform/prefs.h"
#include "runner/commands.h"

namespace bowlful::runner {

namespace {

// Kept in the store and spoken at once ("" follows the system again).
void setLanguage(Runner& r, const Args& a) {
    const auto& all = platform::languages();
    if (!a[0].empty() && std::none_of(all.begin(), all.end(), [&](const platform::Language& l) { return l.code == a[0]; })) {
        std::string codes;
        for (const platform::Language& l : all) codes += (codes.empty() ? "" : " ") + l.code;
        throw RunnerError("no language " + quoted(a[0]) + "; the game speaks " + codes);
    }
    platform::PlayerPrefs::SetString(platform::kLanguageKey, a[0]);
    platform::useLanguage(a[0]);
    r.out() << "language: " << platform::currentLanguage().code << "\n";
}

constexpr Runner::Row kCommands[] = {
    {"set-language", "set-language <code>", 1, 1, false, setLanguage},
};

}  // namespace

void addLanguageCommands(Runner& runner) { runner.addCommands(kCommands); }

}  // namespace bowlful::runner
