/*
 * Turns text from outside into a board to play, in steps that each trust the one before. parse
 * checks the text and returns either a Link or a Refusal; plan reads the save and works out the
 * scene and its arguments; open writes the level in play, if there is one, and loads the scene.
 * openAddress runs these in order and logs the result. linkText goes the other way, from a Link
 * back to text. plan repeats none of the checks in parse, so a Link built by hand must already
 * keep its rules.
 */
#include "profile/Links.h"

#include <algorithm>
#include <cctype>

#include "core/BoardState.h"
#include "core/MoveList.h"
#include "core/Solver.h"
#include "platform/runtime.h"
#include "platform/prefs.h"
#include "platform/words.h"
#include "profile/Daily.h"
#include "profile/Keys.h"
#include "profile/LevelRouting.h"
#include "profile/StoredValues.h"

namespace bowlful::links {

namespace {

using platform::Date;

// The smallest and largest boards a position plays on: the large boards, whose bowls all take
// any colour and whose scene has no entry check of its own.
constexpr int kFewestBowls = 8;
constexpr int kMostBowls = 15;

// What of an outside text a refusal quotes: enough to recognise it.
std::string quote(std::string_view text) {
    constexpr std::size_t kQuoted = 40;
    return text.size() <= kQuoted ? std::string(text) : std::string(text.substr(0, kQuoted)) + "...";
}

// Refusal keeps the pointer and not a copy of the words, so they must outlive the result; the
// callers here pass literals. Only the args own their text.
Parsed refuse(const char* words, std::vector<std::string> args = {}) { return {std::nullopt, {words, std::move(args)}}; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%20" and the like as the characters they stand for; nothing when an escape is broken.
std::optional<std::string> unescape(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // A digit missing at the end of the text counts as -1, so "%" and "%4" are refused like
        // "%zz". For "%5E" hi is 5 and lo is 14, and 5 * 16 + 14 = 94 is the code of ^. A "+" is
        // left as it is and does not become a blank.
        const int hi = i + 1 < s.size() ? hexValue(s[i + 1]) : -1, lo = i + 2 < s.size() ? hexValue(s[i + 2]) : -1;
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        // Passes the two digits; the loop's own step passes the "%". What was decoded is not read
        // again, so "%2541" gives "%41".
        i += 2;
    }
    return out;
}

// False for an empty text: "level=" is refused, and a replay with nothing before its ~ falls
// through to the position check, which refuses it for its bowl count.
bool allDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The link's own part: after the address's "#", after a bowlful: scheme, or the text alone.
std::string_view fragmentOf(std::string_view s) {
    // The first "#" wins over the scheme, and what stands before it is dropped unread. The result
    // is a view into the caller's text, so it lives no longer than that text.
    if (const auto hash = s.find('#'); hash != std::string_view::npos) return s.substr(hash + 1);
    constexpr std::string_view kScheme = "bowlful:";
    if (s.size() >= kScheme.size() && std::equal(kScheme.begin(), kScheme.end(), s.begin(), [](char a, char b) {
            return a == std::tolower(static_cast<unsigned char>(b));
        })) {
        s.remove_prefix(kScheme.size());
        while (s.starts_with('/')) s.remove_prefix(1);
        // A desktop may hand the address over with a slash of its own at the end.
        if (s.ends_with('/')) s.remove_suffix(1);
    }
    return s;
}

// As in checkLevel and checkPosition, nothing returned means the text passed, and a returned
// Parsed is the refusal to hand on. The out parameter is written only on success.
std::optional<Parsed> checkDay(std::string_view text, const Date& today, Date& day) {
    std::string error;
    const auto d = platform::parseDate(text, error);
    if (!d) return refuse(platform::english("There is no daily puzzle on {}"), {quote(text)});
    if (*d > today) return refuse(platform::english("The daily puzzle of {} is not out yet"), {platform::dateText(*d)});
    day = *d;
    return std::nullopt;
}

std::optional<Parsed> checkLevel(std::string_view text, int& level) {
    const std::string range = std::to_string(kLastLevel);
    if (!allDigits(text)) return refuse(platform::english("There is no level {}: levels go from 1 to {}"), {quote(text), range});
    // Leading zeros are dropped before the digits are counted, so "0012" is level 12. For "000"
    // nothing is found, min turns npos into the text's size, and the empty rest leaves n at 0,
    // which the range test refuses.
    const std::string_view digits = text.substr(std::min(text.find_first_not_of('0'), text.size()));
    // More digits than the last level has are out of range whatever they say.
    long long n = digits.size() > range.size() ? kLastLevel + 1LL : 0;
    // At most ten digits are summed, so n stays within 9,999,999,999 and cannot overflow a long
    // long. A longer number skips the loop and keeps kLastLevel + 1, just out of range.
    if (digits.size() <= range.size())
        for (char c : digits) n = n * 10 + (c - '0');
    if (n < 1 || n > kLastLevel) return refuse(platform::english("There is no level {}: levels go from 1 to {}"), {quote(text), range});
    level = static_cast<int>(n);
    return std::nullopt;
}

// Slashes separate the bowls, so seven of them make eight bowls, and an empty text counts as one.
// plan picks the scene with this same count, so it matches what checkPosition accepted.
int bowlsOf(std::string_view position) { return static_cast<int>(std::count(position.begin(), position.end(), '/')) + 1; }

// The cheap checks come first: the bowl count, then the text itself, and the solver only for a
// text that parsed. Eight bowls are parsed with five colours, fifteen with twelve.
std::optional<Parsed> checkPosition(const std::string& text, bool proveWinnable) {
    const int bowls = bowlsOf(text);
    if (sceneForBowls(bowls).empty())
        return refuse(platform::english("This position is damaged: {}"), {"it has " + std::to_string(bowls) + " bowls; a board has " +
                                                       std::to_string(kFewestBowls) + " to " + std::to_string(kMostBowls)});
    const ParsedPosition parsed = parsePosition(text, bowls, bowls - 3);
    if (!parsed.state) return refuse(platform::english("This position is damaged: {}"), {parsed.error});
    if (!proveWinnable) return std::nullopt;
    switch (solveAny(parsed.state->position, kPositionCheckStates).outcome) {
        case SolveOutcome::Solved: return std::nullopt;
        case SolveOutcome::Unsolvable: return refuse(platform::english("This position cannot be won"));
        // The search ended without an answer, so the position may still be winnable; it is refused
        // all the same, since only a proven one is dealt.
        case SolveOutcome::Unknown: return refuse(platform::english("This position could not be proven winnable"));
    }
    return std::nullopt;
}

std::string escape(std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : s) {
        // A plain char may be negative, which isalnum does not accept and which would make the
        // shift below index outside kHex. A blank, 0x20, becomes "%20". The slashes and plus signs
        // of positions and move lists stay readable.
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/' || c == '+') {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

std::string boardText(const Link& link) {
    if (link.day) return platform::dateText(*link.day);
    if (link.level > 0) return std::to_string(link.level);
    return link.position;
}

}  // namespace

std::string Refusal::text() const {
    std::string out;
    std::size_t next = 0;
    // Marks are filled from left to right. A mark with no argument left stays as "{}", and surplus
    // arguments are ignored. Inserted text is not scanned again, so a "{}" quoted from a link
    // cannot take the next argument.
    for (const char* c = words; *c; ++c) {
        if (c[0] == '{' && c[1] == '}' && next < args.size()) {
            out += args[next++];
            ++c;
        } else {
            out += *c;
        }
    }
    return out;
}

std::string sceneForBowls(int bowls) {
    if (bowls < kFewestBowls || bowls > kMostBowls) return {};
    // Scene numbers run one below the bowl count: 8 bowls give "Level7" and 15 give "Level14".
    return "Level" + std::to_string(bowls - 1);
}

Parsed parse(std::string_view address, const Date& today) {
    // Comes before any other work, so the length of the text bounds all that follows; surrounding
    // blanks count towards it.
    if (address.size() > kMaxLinkLength) return refuse(platform::english("This link is too long"));
    while (!address.empty() && std::isspace(static_cast<unsigned char>(address.front()))) address.remove_prefix(1);
    while (!address.empty() && std::isspace(static_cast<unsigned char>(address.back()))) address.remove_suffix(1);
    const std::string_view fragment = fragmentOf(address);
    const auto eq = fragment.find('=');
    if (eq == std::string_view::npos) return refuse(platform::english("This link is not one the game opens"));
    const std::string_view key = fragment.substr(0, eq);
    // Only the value is unescaped; the key must be written plainly and in lower case. A further
    // "=" stays part of the value.
    const auto value = unescape(fragment.substr(eq + 1));
    if (!value) return refuse(platform::english("This link is damaged: {}"), {"a % that is not followed by two hex digits"});

    Link link;
    if (key == "daily") {
        link.kind = Kind::Daily;
        // checkDay writes through a reference, so the optional must hold a Date before it is
        // dereferenced.
        link.day.emplace();
        if (auto r = checkDay(*value, today, *link.day)) return *r;
    } else if (key == "level") {
        link.kind = Kind::Level;
        if (auto r = checkLevel(*value, link.level)) return *r;
    } else if (key == "position") {
        link.kind = Kind::Position;
        link.position = *value;
        if (auto r = checkPosition(link.position, true)) return *r;
    } else if (key == "replay") {
        link.kind = Kind::Replay;
        // The value is already unescaped here, so a ~ written as "%7E" counts as a separator too.
        const auto tilde = value->find('~');
        if (tilde == std::string::npos || value->find('~', tilde + 1) != std::string::npos)
            return refuse(platform::english("This replay is damaged: {}"), {"it is BOARD~MOVES, with one ~"});
        const std::string board = value->substr(0, tilde);
        link.moves = value->substr(tilde + 1);
        // Dashes at the fifth and eighth places mark a date such as "2027-01-04". A ten-digit
        // level like "1000000000" has none and goes on to the level check.
        if (board.size() == 10 && board[4] == '-' && board[7] == '-') {
            link.day.emplace();
            if (auto r = checkDay(board, today, *link.day)) return *r;
        } else if (allDigits(board)) {
            if (auto r = checkLevel(board, link.level)) return *r;
        } else {
            link.position = board;
            // The replay shows whether it wins; the position must only be one a board takes.
            if (auto r = checkPosition(link.position, false)) return *r;
        }
        std::string error;
        // The list is parsed only to check it; the link keeps the text, which plan passes on to
        // the board.
        const auto list = moves::parse(link.moves, error);
        if (!list) return refuse(platform::english("This replay is damaged: {}"), {error});
        if (list->empty()) return refuse(platform::english("This replay is damaged: {}"), {"it has no moves"});
    } else {
        return refuse(platform::english("This link is not one the game opens"));
    }
    return {std::move(link), {}};
}

std::string linkText(const Link& link) {
    switch (link.kind) {
        case Kind::Daily: return "#daily=" + boardText(link);
        case Kind::Level: return "#level=" + boardText(link);
        case Kind::Position: return "#position=" + escape(link.position);
        case Kind::Replay: return "#replay=" + escape(boardText(link)) + "~" + escape(link.moves);
    }
    return {};
}

Opening plan(const Link& link) {
    Opening o;
    switch (link.kind) {
        case Kind::Daily: {
            const Date today = platform::Today::date();
            const std::string day = platform::dateText(*link.day);
            o.scene = daily::sceneFor(*link.day);
            o.args.day = link.day;
            // Today's puzzle opens as itself even when it is already won; for any other day
            // daily::playable decides from the stored record.
            if (*link.day == today || daily::playable(daily::stored(), *link.day, today)) {
                o.what = "the daily puzzle of " + day;
            } else {
                o.args.practice = true;
                o.what = "the daily puzzle of " + day + " as practice";
            }
            return o;
        }
        case Kind::Level:
            o.scene = sceneForLevel(link.level);
            // A reached level travels through the save: levelInPlay is written by putLevelInPlay
            // and args stays empty. A level beyond it travels in args as practice, so the stored
            // level in play is untouched.
            if (link.level <= storedLevel()) {
                o.levelInPlay = link.level;
                o.what = "level " + std::to_string(link.level);
            } else {
                o.args.practice = true;
                o.args.level = link.level;
                o.what = "level " + std::to_string(link.level) + " as practice (the highest reached is " +
                         std::to_string(storedLevel()) + ")";
            }
            return o;
        case Kind::Position:
            o.scene = sceneForBowls(bowlsOf(link.position));
            o.args.practice = true;
            o.args.position = link.position;
            o.what = "a position on " + o.scene + " as practice";
            return o;
        case Kind::Replay: {
            o.args.practice = true;
            o.args.replay = link.moves;
            std::string error;
            // Parsed again just to count the steps for the description; a list that does not parse
            // counts as 0.
            const std::size_t steps = moves::parse(link.moves, error).value_or(moves::MoveList{}).size();
            if (link.day) {
                o.scene = daily::sceneFor(*link.day);
                o.args.day = link.day;
                o.what = "a replay of the daily puzzle of " + platform::dateText(*link.day);
            } else if (link.level > 0) {
                o.scene = sceneForLevel(link.level);
                o.args.level = link.level;
                o.what = "a replay of level " + std::to_string(link.level);
            } else {
                o.scene = sceneForBowls(bowlsOf(link.position));
                o.args.position = link.position;
                o.what = "a replay of a position on " + o.scene;
            }
            o.what += " (" + std::to_string(steps) + " steps)";
            return o;
        }
    }
    return o;
}

void putLevelInPlay(const Opening& opening) {
    if (opening.levelInPlay) platform::PlayerPrefs::SetInt(keys::kLevelCurrent, *opening.levelInPlay);
}

void open(const Opening& opening) {
    // Written before the load is asked for, so the new scene finds the level already stored.
    putLevelInPlay(opening);
    platform::loadScene(opening.scene, opening.args);
}

std::optional<Refusal> openAddress(std::string_view address) {
    const Parsed parsed = parse(address, platform::Today::date());
    if (!parsed.link) {
        platform::Log::write("The link is refused: " + parsed.refusal.text());
        return parsed.refusal;
    }
    const Opening opening = plan(*parsed.link);
    platform::Log::write("Opening a link: " + opening.what);
    open(opening);
    return std::nullopt;
}

}  // namespace bowlful::links
