#pragma once
// What the runner's topic files share: the registration of each topic's table, and the few
// helpers their commands have in common. Inside the runner only.

#include <string>
#include <vector>

#include "board/Board.h"
#include "platform/calendar.h"
#include "platform/scene.h"
#include "runner/runner.h"

namespace bowlful::runner {

using Args = Runner::Args;

// Wrong number or kind of words: the runner adds the command's usage to the message.
struct UsageError : RunnerError {
    using RunnerError::RunnerError;
};

// Each topic's commands (commands_<topic>.cpp).
void addScriptCommands(Runner& runner);    // help, echo, dump, expect
void addBoardCommands(Runner& runner);     // load, frames, settle, wait, solve, hint, position, play-solution, deal
void addInputCommands(Runner& runner);     // tap, drag, pointer, click, press-at
void addKeyCommands(Runner& runner);       // key, pad
void addSaveCommands(Runner& runner);      // set, get, disk
void addAdsCommands(Runner& runner);       // ad
void addDailyCommands(Runner& runner);     // today, daily
void addScreenCommands(Runner& runner);    // locate, window, texts
void addLanguageCommands(Runner& runner);  // set-language
void addSyncCommands(Runner& runner);      // sync
void addLinkCommands(Runner& runner);      // open

// The dump's "sync": the server, this device, the linked devices, the last result.
Json syncState(Runner& runner);

// The words from `from` on, joined by single blanks.
std::string joinWords(const std::vector<std::string>& args, size_t from);
// A text as a JSON string, for messages: "Level10".
std::string quoted(const std::string& s);

// A date from a script (outside input: checked), or a RunnerError that names the command.
platform::Date dateArg(const std::string& command, const std::string& word);

// The active scene's board, or a RunnerError.
Board& boardOf(platform::Scene& scene);
// The slot of bowl number `bowl` ("Bowl3"), or a RunnerError.
platform::GameObject& slotOf(Board& b, int bowl);

}  // namespace bowlful::runner
