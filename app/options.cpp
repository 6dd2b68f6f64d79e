/*
 * Turns the words of the command line into one AppOptions, or throws an OptionsError whose message
 * names what was wrong. A single pass over the words recognises each option, takes its value from
 * the same word or the next one, and checks that value on the spot. Rules that join several
 * options are checked after the pass, so the words may come in whatever order. The advertising
 * default is settled last, because it depends on whether a script was named. The usage text is
 * plain prose that nothing ties to the parser, so a new option has to be added in both places.
 */
#include "app/options.h"

#include <charconv>
#include <optional>

#include "profile/Sync.h"

namespace bowlful::app {

namespace {

using Fill = platform::ads::NetworkSettings::Fill;

// The match is exact and case-sensitive, and an empty word from "--ads=" is refused like an
// unknown one instead of falling back to a default.
Fill parseFill(const std::string& word) {
    if (word == "always") return Fill::Always;
    if (word == "never") return Fill::Never;
    if (word == "sometimes") return Fill::Sometimes;
    if (word == "manual") return Fill::Manual;
    throw OptionsError("--ads takes always, never, sometimes or manual, not \"" + word + "\"");
}

// Reads one side of a size; `whole` is the entire value, passed along only so that the error can
// quote what the player typed.
int parseSide(std::string_view text, const std::string& whole) {
    int v = 0;
    // from_chars skips no spaces and takes no plus sign, and it reports overflow through `ec`. It
    // also stops quietly at the first non-digit, hence the test of `end`: for "800x600x2" the
    // second side is "600x2", reading stops after 600, and the size is refused.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < 100 || v > 8192)
        throw OptionsError("--size takes WIDTHxHEIGHT in pixels (100 to 8192 each), not \"" + whole + "\"");
    return v;
}

// An address the game's links come in: the page's (http, https) or the menu entry's scheme.
bool looksLikeLink(const std::string& word) {
    // Only the start of the word is compared, case-sensitively; the rest of the address is not
    // examined here.
    for (const char* scheme : {"bowlful:", "https://", "http://"})
        if (word.starts_with(scheme)) return true;
    return false;
}

}  // namespace

AppOptions parseOptions(const std::vector<std::string>& args) {
    AppOptions o;
    // These catch repeated options, and scriptGiven and linkGiven also feed the combination checks
    // after the loop.
    bool scriptGiven = false, prefsGiven = false, sizeGiven = false, saveGiven = false, linkGiven = false;
    // One save action per run: repeating the same flag is refused just as mixing two different
    // ones is.
    auto saveAction = [&](const std::string& flag, AppOptions::SaveAction action) {
        if (o.saveAction != AppOptions::SaveAction::None)
            throw OptionsError(flag + " cannot go with another of --export-save, --import-save, --merge-save, --reset-save");
        o.saveAction = action;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        // "--name=value" is "--name value", as GNU tools take it; "--" ends the options, and
        // the game takes no other words, so whatever follows it is refused.
        std::string a = args[i];
        // Stays unset when the word had no equals sign, which differs from "--prefs=", where it
        // holds an empty string.
        std::optional<std::string> joined;
        if (a == "--") {
            if (i + 1 < args.size()) throw UnknownOption(args[i + 1], UnknownOption::Kind::Argument);
            break;
        }
        if (const auto eq = a.find('='); a.starts_with("--") && eq != std::string::npos) {
            joined = a.substr(eq + 1);
            a.resize(eq);
        }
        // Fetches the current option's value and marks it as given. When it uses the next word it
        // advances `i`, so the loop does not read that word again as an option; the word is taken
        // even if it starts with a dash. An empty value is returned as it is, and callers that
        // need text check for it.
        auto value = [&](bool& given) -> std::string {
            if (given) throw OptionsError(a + " is given twice");
            given = true;
            if (joined) return *joined;
            if (i + 1 >= args.size()) throw OptionsError(a + " needs a value");
            return args[++i];
        };
        // A switch refuses a value: "--force=no" must not pass for "--force".
        auto noValue = [&] {
            if (joined) throw OptionsError(a + " takes no value, not \"" + *joined + "\"");
        };
        if (a == "--help" || a == "-h") {
            noValue();
            o.help = true;
        } else if (a == "--version") {
            noValue();
            o.version = true;
        } else if (a == "--verbose" || a == "-v") {
            noValue();
            o.verbose = true;
        } else if (a == "--export-save" || a == "--import-save" || a == "--merge-save") {
            // The action is claimed before the file name is read, so a second save flag is
            // reported as a conflict and not as a missing or repeated value.
            saveAction(a, a == "--export-save"   ? AppOptions::SaveAction::Export
                          : a == "--import-save" ? AppOptions::SaveAction::Import
                                                 : AppOptions::SaveAction::Merge);
            o.saveFile = value(saveGiven);
            if (o.saveFile.empty()) throw OptionsError(a + " needs a file name");
        } else if (a == "--force") {
            // Whether an export goes with it is not asked yet, since --export-save may still
            // follow.
            if (o.force) throw OptionsError("--force is given twice");
            noValue();
            o.force = true;
        } else if (a == "--reset-save") {
            noValue();
            saveAction(a, AppOptions::SaveAction::Reset);
        } else if (a == "--script") {
            o.scriptPath = value(scriptGiven);
            if (o.scriptPath.empty()) throw OptionsError("--script needs a file name, or - for standard input");
        } else if (a == "--prefs") {
            o.prefsPath = value(prefsGiven);
            if (o.prefsPath.empty()) throw OptionsError("--prefs needs a file name");
        } else if (a == "--ads") {
            // The flag lives in the options themselves: value() sets it, and the default at the
            // end is applied only while it is false.
            o.adFill = parseFill(value(o.adFillGiven));
        } else if (a == "--sync-server") {
            // The optional itself records an earlier use, so a copy of that fact is enough for
            // value(). "off" is stored as a present but empty string, which keeps it distinct from
            // the option not being given and makes a second --sync-server after "off" an error
            // too.
            bool given = o.syncServer.has_value();
            std::string url = value(given);
            if (url != "off" && !sync::serverAddress(url))
                throw OptionsError("--sync-server takes http://HOST[:PORT] or https://..., or off, not \"" + url + "\"");
            o.syncServer = url == "off" ? std::string() : url;
        } else if (a == "--open") {
            o.link = value(linkGiven);
            if (o.link.empty()) throw OptionsError("--open needs a link");
        } else if (looksLikeLink(args[i]) && !joined) {
            // The flag is shared with --open, so a bare link and an --open link cannot both be
            // given, in either order.
            if (linkGiven) throw OptionsError("one link at a time, not \"" + args[i] + "\" too");
            linkGiven = true;
            o.link = args[i];
        } else if (a == "--size") {
            // Kept in a named string because the views passed to parseSide point into it. For
            // "800x600" the x is at index 3, giving "800" and "600"; for "800x" the second view is
            // empty and parseSide refuses it.
            const std::string s = value(sizeGiven);
            const auto x = s.find('x');
            if (x == std::string::npos) throw OptionsError("--size takes WIDTHxHEIGHT, not \"" + s + "\"");
            o.width = parseSide(std::string_view(s).substr(0, x), s);
            o.height = parseSide(std::string_view(s).substr(x + 1), s);
            o.sizeGiven = true;
        } else {
            // Quotes the word as typed, so "--foo=1" is shown whole and not as "--foo".
            throw UnknownOption(args[i], args[i].starts_with("-") ? UnknownOption::Kind::Option
                                                                  : UnknownOption::Kind::Argument);
        }
    }
    // With no save action at all, --force is refused here as well.
    if (o.force && o.saveAction != AppOptions::SaveAction::Export)
        throw OptionsError("--force only goes with --export-save");
    if (o.saveAction != AppOptions::SaveAction::None && scriptGiven)
        throw OptionsError("a save is exported, imported, merged or reset on its own, not with --script");
    // linkGiven covers both ways of giving a link.
    if (linkGiven && (scriptGiven || o.saveAction != AppOptions::SaveAction::None))
        throw OptionsError("a link opens in the window; a script opens one with its open command");
    // A script drives ad events itself unless told otherwise; the window shows ads that fill.
    if (!o.adFillGiven) o.adFill = o.scriptPath.empty() ? Fill::Always : Fill::Manual;
    // help and version are only flags at this point; a bad word elsewhere on the line has already
    // thrown, even beside --help.
    return o;
}

// BOWLFUL_VERSION must be defined by the build as a string literal.
const char* versionText() { return BOWLFUL_VERSION; }

// The adjacent literals join into one string, so every line needs its own newline at the end. The
// 540x960 stated here repeats the defaults in AppOptions and must change with them.
std::string usageText() {
    return "usage: bowlful [--prefs FILE] [--ads MODE] [--size WxH] [--sync-server URL] [--verbose] [LINK]\n"
           "       bowlful --script FILE|- [--prefs FILE] [--ads MODE] [--sync-server URL] [--verbose]\n"
           "       bowlful --export-save FILE [--force] [--prefs FILE]\n"
           "       bowlful --import-save FILE | --merge-save FILE | --reset-save [--prefs FILE]\n"
           "       bowlful --help | --version\n"
           "\n"
           "  (no --script)       open the game window at the entry scene\n"
           "  --script FILE       run the commands in FILE headless (- reads standard input)\n"
           "  --prefs FILE        keep the save (preferences) in FILE (default: the user's data\n"
           "                      folder for the window and the save commands, memory only for a\n"
           "                      script)\n"
           "  --ads MODE          always | never | sometimes | manual: how the simulated ad network\n"
           "                      fills requests (default: manual for a script, always for the window)\n"
           "  --size WxH          window size in pixels (default: as the window was last closed,\n"
           "                      else 540x960)\n"
           "  LINK, --open LINK   open the board of a link: https://.../#daily=2027-01-04, #level=N,\n"
           "                      #position=..., #replay=BOARD~MOVES, or bowlful://level=N\n"
           "  --sync-server URL   carry the progress to and from the sync server at URL\n"
           "                      (bowlful-server; remembered beside the save; off stops it)\n"
           "  --verbose, -v       also print the debug log on stderr (the window always writes it to\n"
           "                      the log file)\n"
           "  --export-save FILE  copy the save into FILE (a backup to keep or to move to another\n"
           "                      computer); never onto the save itself, a folder or a device\n"
           "  --force             let --export-save replace an existing FILE\n"
           "  --import-save FILE  replace the save with the one in FILE, once FILE is checked; the\n"
           "                      save it replaces is kept as a backup beside it\n"
           "  --merge-save FILE   add the progress in FILE (another copy of this player's save) to\n"
           "                      the save: coins, items, levels, bests and days won of both, each\n"
           "                      counted once; checked as for --import-save, with the same backup\n"
           "  --reset-save        start the game afresh; the old save is kept as a backup beside it\n"
           "  --help, -h          this text\n"
           "  --version           the game's version\n"
           "A value may also follow its option after an equals sign (--prefs=FILE); -- ends the\n"
           "options.\n"
           "\n"
           "Keys in the window: Esc closes the panel on top, Ctrl+Z or Backspace undoes, R retries,\n"
           "H shows a hint, F11 switches fullscreen, Ctrl+Q quits.\n"
           "\n"
           "Files: the save is $XDG_DATA_HOME/bowlful/prefs.sqlite3 (~/.local/share/bowlful/...),\n"
           "the window's debug log $XDG_STATE_HOME/bowlful/bowlful.log (~/.local/state/bowlful/...).\n"
           "\n"
           "Exit codes: 0 done, 1 a script line failed (or an unexpected error), 2 bad command line\n"
           "or unreadable script, 3 the save cannot be used (held by a running game, unwritable, a\n"
           "file to import or a place to export to that is refused), 4 no display for the window,\n"
           "5 progress that could not be saved by the end (the disk refused it). 5 wins over 1 when\n"
           "both happen (both are said on stderr): a lost save matters more than a stopped script.\n";
}

}  // namespace bowlful::app
