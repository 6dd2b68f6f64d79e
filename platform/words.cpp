/*
 * Turns English texts into the active language's and parses .po text into catalogues. Both `tr`
 * overloads look up a pattern through `g_active`, fall back to the English when there is none, and
 * then fill the "{}" marks. Separately, readCatalogue walks its text line by line, growing one
 * entry at a time and keeping it only when it proves whole. The active catalogue is held by
 * pointer, not copied, so it must outlive its use here.
 */
#include "platform/words.h"

#include <set>
#include <utility>

#include "platform/runtime.h"

namespace platform {

namespace {

// Not owned; null means English. lookUp hands out views into this catalogue's strings, so it must
// not be changed or freed while a `tr` call runs.
const Catalogue* g_active = nullptr;
// Texts the active language was found without, each logged once until the language changes.
std::set<std::string, std::less<>> g_reportedMissing;

// Bytes from 0x80 up count as letters, so any UTF-8 text beyond ASCII is looked up, while "+200"
// is not. The loop variable is unsigned because a signed char would never reach 0x80.
bool hasLetter(std::string_view s) {
    for (unsigned char c : s)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80) return true;
    return false;
}

// Steps past both characters of each mark: "{}{}" counts 2, and a lone "{" counts nothing.
int countMarks(std::string_view s) {
    int n = 0;
    for (size_t at = s.find("{}"); at != std::string_view::npos; at = s.find("{}", at + 2)) ++n;
    return n;
}

// Marks take arguments by position. With too few arguments the later marks stay as written ("{} of
// {}" with "3" gives "3 of {}"), and surplus arguments are ignored. Inserted text is not scanned
// again, so a "{}" inside an argument is shown literally.
std::string fill(std::string_view pattern, const std::string_view* args, size_t count) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{' && i + 1 < pattern.size() && pattern[i + 1] == '}' && next < count) {
            out += args[next++];
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// Returns a view into the same characters, valid only as long as they are. Dropping '\r' lets
// files with CRLF line ends parse like the others.
std::string_view trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// A .po string: "..." with C escapes. False when it is not one.
bool unquote(std::string_view s, std::string& out, std::string& why) {
    // The size test keeps a single quote character from passing as both the opening and the
    // closing one. `out` is appended to, never cleared, so continuation lines can join; after a
    // failure it may hold part of the text, and the caller must discard the entry.
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') {
        why = "a text must stand in double quotes";
        return false;
    }
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            why = "a double quote inside a text must be written \\\"";
            return false;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash right before the closing quote would otherwise take that quote as its
        // escaped character: in the four characters "a\" the backslash is at 2, and 2 + 2 reaches
        // the size.
        if (i + 2 >= s.size()) {
            why = "the text ends in a lone backslash";
            return false;
        }
        switch (const char e = s[++i]) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            default: why = std::string("unknown escape \\") + e; return false;
        }
    }
    return true;
}

// The value of one "Field: value" line of the header entry.
std::string headerField(std::string_view header, std::string_view field) {
    for (size_t from = 0; from < header.size();) {
        const size_t end = std::min(header.find('\n', from), header.size());
        const std::string_view line = header.substr(from, end - from);
        // The colon must directly follow the name, so asking for "Language" does not match a
        // "Language-Team:" line. The comparison is case-sensitive and the first match wins.
        if (line.size() > field.size() && line.substr(0, field.size()) == field && line[field.size()] == ':')
            return std::string(trimmed(line.substr(field.size() + 1)));
        from = end + 1;
    }
    return "";
}

// The active language's pattern for `english`; English itself when it has none.
std::string_view lookUp(std::string_view english) {
    if (!g_active || !hasLetter(english)) return english;
    if (const auto it = g_active->texts.find(std::string(english)); it != g_active->texts.end()) return it->second;
    // insert reports true only for a text not yet in the set, which limits the log to one line per
    // text however often a label is redrawn.
    if (g_reportedMissing.insert(std::string(english)).second)
        Log::write("Language " + g_active->code + " has no text for \"" + std::string(english) + "\"; it shows in English");
    return english;
}

}  // namespace

std::string tr(std::string_view english, std::initializer_list<std::string_view> args) {
    return fill(lookUp(english), args.begin(), args.size());
}

std::string tr(std::string_view english, const std::vector<std::string>& args) {
    const std::vector<std::string_view> views(args.begin(), args.end());
    return fill(lookUp(english), views.data(), views.size());
}

const Catalogue* activeCatalogue() { return g_active; }

void setActiveCatalogue(const Catalogue* catalogue) {
    g_active = catalogue;
    // Texts the previous language lacked must be reportable again for the new one. Strings already
    // returned by `tr` do not change; labels have to be said again.
    g_reportedMissing.clear();
}

Catalogue readCatalogue(std::string_view poText, std::string_view source) {
    Catalogue out;
    // The entry being read: its fields as they grow, and where it began.
    struct Entry {
        std::string id, str;
        // Points into this same entry's `id` or `str`; null when a quoted line has nothing to
        // continue.
        std::string* field = nullptr;  // the field a continuation line adds to
        bool hasId = false, hasStr = false, fuzzy = false, broken = false;
        int line = 0;
    } e;
    int lineNo = 0;
    const auto complain = [&](int line, const std::string& why) {
        Log::write(std::string(source) + ":" + std::to_string(line) + ": " + why + "; that entry is left out");
    };
    // Closes the current entry: stores it when whole, then resets all its state. Calling it with
    // nothing read is harmless, so every possible boundary may call it. When a msgid occurs twice,
    // the later usable entry replaces the earlier.
    const auto finish = [&] {
        if (!e.broken && e.hasId && !e.hasStr) complain(e.line, "a msgid has no msgstr");
        if (!e.broken && e.hasId && e.hasStr) {
            // An empty msgid is the header. It is tested before the fuzzy flag, so a header marked
            // fuzzy still supplies the code and name.
            if (e.id.empty()) {
                out.code = headerField(e.str, "Language");
                out.name = headerField(e.str, "X-Language-Name");
            } else if (!e.fuzzy && !e.str.empty()) {
                // fill pairs marks with arguments by position, so a differing count would lose a
                // value or show a bare "{}". "Level {}" translated without a mark compares 1 with
                // 0 and is left out, so the English shows.
                if (countMarks(e.id) != countMarks(e.str))
                    complain(e.line, "the translation of \"" + e.id + "\" has " + std::to_string(countMarks(e.str)) +
                                         " {} marks, the English " + std::to_string(countMarks(e.id)));
                else
                    out.texts[e.id] = e.str;
            }
        }
        e = Entry{};
    };
    // With `<=` the position just past a final newline is read as one more empty line; `from` then
    // becomes size + 1 and ends the loop.
    for (size_t from = 0; from <= poText.size();) {
        const size_t end = std::min(poText.find('\n', from), poText.size());
        const std::string_view line = trimmed(poText.substr(from, end - from));
        from = end + 1;
        ++lineNo;
        if (line.empty()) {
            finish();
            continue;
        }
        if (line.front() == '#') {
            // Must come before the fuzzy test, since finish would wipe a flag that belongs to the
            // entry about to start.
            if (e.hasStr) finish();  // comments open the next entry
            if (line.substr(0, 2) == "#," && line.find("fuzzy") != std::string_view::npos) e.fuzzy = true;
            continue;
        }
        const auto keyword = [&](std::string_view word) {
            // The blank after the word is required, so "msgid_plural" and "msgstr[0]" are not
            // taken for msgid and msgstr; they end up in the last branch and break the entry.
            return line.size() > word.size() && line.substr(0, word.size()) == word &&
                   (line[word.size()] == ' ' || line[word.size()] == '\t');
        };
        std::string_view rest;
        std::string* field = nullptr;
        if (keyword("msgid")) {
            if (e.hasId) finish();
            e.hasId = true;
            e.line = lineNo;
            field = &e.id;
            rest = trimmed(line.substr(5));
        } else if (keyword("msgstr")) {
            if (!e.hasId || e.hasStr) {
                if (!e.broken) complain(lineNo, e.hasStr ? "a second msgstr" : "a msgstr with no msgid before it");
                e.broken = true;
                continue;
            }
            e.hasStr = true;
            field = &e.str;
            rest = trimmed(line.substr(6));
        } else if (line.front() == '"' && e.field) {
            field = e.field;
            rest = line;
        } else {
            if (!e.hasId) e.line = lineNo;
            if (!e.broken) complain(lineNo, "\"" + std::string(line.substr(0, 40)) + "\" is not a line of a .po file");
            e.broken = true;
            e.hasId = true;  // what follows up to the next msgid belongs to the broken entry
            e.field = nullptr;
            continue;
        }
        std::string why;
        if (!unquote(rest, *field, why)) {
            // `broken` holds the log to one complaint per entry. Clearing `field` sends later
            // quoted lines to the last branch, where they are skipped silently.
            if (!e.broken) complain(lineNo, why);
            e.broken = true;
            e.field = nullptr;
            continue;
        }
        // Lets the next quoted line add to the same text: msgid "" followed by "Hello " and
        // "world" yields "Hello world".
        e.field = field;
    }
    // Text that does not end in a newline or blank line leaves its last entry open until here.
    finish();
    return out;
}

}  // namespace platform
