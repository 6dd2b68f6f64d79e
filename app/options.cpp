#include "app/options.h"

#include <charconv>

namespace bowlful::app {

namespace {

using Fill = platform::ads::NetworkSettings::Fill;

Fill parseFill(const std::string& word) {
    if (word == "always") return Fill::Always;
    if (word == "never") return Fill::Never;
    if (word == "sometimes") return Fill::Sometimes;
    if (word == "manual") return Fill::Manual;
    throw OptionsError("--ads takes always, never, sometimes or manual, not \"" + word + "\"");
}

int parseSide(std::string_view text, const std::string& whole) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < 100 || v > 8192)
        throw OptionsError("--size takes WIDTHxHEIGHT in pixels (100 to 8192 each), not \"" + whole + "\"");
    return v;
}

}  // namespace

AppOptions parseOptions(const std::vector<std::string>& args) {
    AppOptions o;
    bool scriptGiven = false, prefsGiven = false, sizeGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](bool& given) -> const std::string& {
            if (given) throw OptionsError(a + " is given twice");
            given = true;
            if (i + 1 >= args.size()) throw OptionsError(a + " needs a value");
            return args[++i];
        };
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--script") {
            o.scriptPath = value(scriptGiven);
            if (o.scriptPath.empty()) throw OptionsError("--script needs a file name, or - for standard input");
        } else if (a == "--prefs") {
            o.prefsPath = value(prefsGiven);
            if (o.prefsPath.empty()) throw OptionsError("--prefs needs a file name");
        } else if (a == "--ads") {
            o.adFill = parseFill(value(o.adFillGiven));
        } else if (a == "--size") {
            const std::string& s = value(sizeGiven);
            const auto x = s.find('x');
            if (x == std::string::npos) throw OptionsError("--size takes WIDTHxHEIGHT, not \"" + s + "\"");
            o.width = parseSide(std::string_view(s).substr(0, x), s);
            o.height = parseSide(std::string_view(s).substr(x + 1), s);
            o.sizeGiven = true;
        } else {
            throw OptionsError("unknown argument \"" + a + "\"");
        }
    }
    // A script drives ad events itself unless told otherwise; the window shows ads that fill.
    if (!o.adFillGiven) o.adFill = o.scriptPath.empty() ? Fill::Always : Fill::Manual;
    return o;
}

std::string usageText() {
    return "usage: bowlful [--prefs FILE] [--ads MODE] [--size WxH]\n"
           "       bowlful --script FILE|- [--prefs FILE] [--ads MODE]\n"
           "\n"
           "  (no --script)    open the game window at the entry scene\n"
           "  --script FILE    run the commands in FILE headless (- reads standard input)\n"
           "  --prefs FILE     keep preferences in FILE (default: the user's data folder for\n"
           "                   the window, memory only for a script)\n"
           "  --ads MODE       always | never | sometimes | manual: how the simulated ad network\n"
           "                   fills requests (default: manual for a script, always for the window)\n"
           "  --size WxH       window size in pixels (default: as the window was last closed,\n"
           "                   else 540x960)\n"
           "  --help           this text\n"
           "\n"
           "Keys in the window: Esc closes the panel on top, Ctrl+Z or Backspace undoes, R retries,\n"
           "H shows a hint, F11 switches fullscreen, Ctrl+Q quits.\n"
           "\n"
           "Exit codes: 0 done, 1 a script line failed, 2 bad command line or unreadable script,\n"
           "3 the preference file cannot be used, 4 no display for the window.\n";
}

}  // namespace bowlful::app
