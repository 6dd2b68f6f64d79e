// The script's own commands: what the runner knows, what it says, and the state it checks.
#include <ostream>

#include "runner/commands.h"
#include "runner/state.h"

namespace bowlful::runner {

namespace {

void help(Runner& r, const Args&) {
    for (const auto& [name, row] : r.commands()) r.out() << row.usage << "\n";
}

void echo(Runner& r, const Args& a) { r.out() << joinWords(a, 0) << "\n"; }

void dump(Runner& r, const Args&) { r.out() << r.dump() << "\n"; }

void expect(Runner& r, const Args& a) {
    if (a.size() < 2) Runner::expectArgs(a, 2, 2);
    // The state as dump would print it, without taking the log from the next dump.
    const Json state = r.state();
    const std::string& path = a[0];
    const Json* at = state.at(path);
    // Under prefs, a key the store does not hold reads as null.
    static const Json none;
    if (!at && path.rfind("prefs.", 0) == 0 && path.find('.', 6) == std::string::npos) at = &none;
    if (!at) throw RunnerError("expect: the state has no field " + quoted(path));
    const std::string got = toText(*at);
    const std::string want = joinWords(a, 1);
    const bool same = got == want || (at->kind == Json::Kind::String && at->text == want);
    if (!same) throw RunnerError("expect " + path + ": is " + got + ", not " + want);
}

constexpr Runner::Row kCommands[] = {
    {"help", "help", 0, 0, false, help},
    {"echo", "echo <text...>", 0, Runner::kAnyCount, false, echo},
    {"dump", "dump", 0, 0, true, dump},
    {"expect", "expect <field[.field|.index...]> <value...>", 0, Runner::kAnyCount, true, expect},
};

}  // namespace

void addScriptCommands(Runner& runner) { runner.addCommands(kCommands); }

}  // namespace bowlful::runner
