// Links that deal a board, opened as the page and the desktop open them.
#include <ostream>

#include "profile/Links.h"
#include "runner/commands.h"
#include "scenes/BoardScene.h"

namespace bowlful::runner {

namespace {

// Prints what it opened; a link the game refuses is this line's error, and nothing is loaded.
void openLink(Runner& r, const Args& a) {
    const links::Parsed parsed = links::parse(joinWords(a, 0), platform::Today::date());
    if (!parsed.link) throw RunnerError("open: " + parsed.refusal.text());
    const links::Opening o = links::plan(*parsed.link);
    links::putLevelInPlay(o);
    r.open(o.scene, o.args);
    // A replay's moves are checked on the board's own deal, which is there now.
    if (const Board* b = activeBoard(r.scene()); b && b->snapshot().replay.starts_with("refused: "))
        throw RunnerError("open: " + links::Refusal{kReplayRefusedNotice, {b->snapshot().replay.substr(9)}}.text());
    r.out() << "open: " << o.what << "\n";
}

constexpr Runner::Row kCommands[] = {
    {"open", "open <link>", 1, Runner::kAnyCount, false, openLink},
};

}  // namespace

void addLinkCommands(Runner& runner) { runner.addCommands(kCommands); }

}  // namespace bowlful::runner
