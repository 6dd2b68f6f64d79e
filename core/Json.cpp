/*
 * Builds, prints and reads trees of Json nodes. The small constructors make single nodes, write()
 * walks a tree recursively into one string, and field() and at() look values up. Parser goes the
 * other way: value() picks a reader by the first character, array() and object() call it again for
 * their contents, and all of them advance the shared offset i_. A failure records its reason
 * through fail() and unwinds as false up to document(), which turns reason and offset into the
 * error text.
 */
#include "core/Json.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace bowlful {

namespace {

// to_chars gives the shortest text that reads back to the same value in the given type. That is
// why float has its own overload: 0.1f prints as 0.1, while widened to double it would print as
// 0.10000000149011612.
template <class Float>
Json real(Float v) {
    if (!std::isfinite(v)) return jnull();  // JSON has no infinities
    // The shortest form of a double needs at most 24 characters, so the result is used without
    // checking for a full buffer.
    char buf[40];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    Json j;
    j.kind = Json::Kind::Number;
    j.text.assign(buf, res.ptr);
    return j;
}

// Bytes of the well-formed UTF-8 sequence at s[i], or 0 when it is not one.
size_t utf8Length(std::string_view s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    size_t n;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    // C0 and C1 could only begin overlong forms, and 80 to BF are continuation bytes, so these
    // fall through to 0. So does ASCII, which both callers handle before they ask.
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;  // no overlong forms
        if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        // After F0 a second byte below 90 would be an overlong form of a value under U+10000;
        // after F4 one above 8F would pass U+10FFFF.
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // Must come before the continuation bytes are read, since a cut sequence would index past the
    // view.
    if (i + n > s.size()) return 0;
    if (b(i + 1) < lo || b(i + 1) > hi) return 0;
    for (size_t k = 2; k < n; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
    return n;
}

void writeString(std::string_view s, std::string& out) {
    static const char* hex = "0123456789abcdef";
    out += '"';
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            // Text from the store may hold any bytes; the output stays valid UTF-8.
            const size_t n = utf8Length(s, i);
            if (n == 0) {
                // Only one byte is skipped, so reading resumes at the next: E2 82 followed by A
                // gives two replacement escapes and then A.
                out += "\\ufffd";
                ++i;
            } else {
                out.append(s.substr(i, n));
                i += n;
            }
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
    out += '"';
}

void write(const Json& j, std::string& out) {
    switch (j.kind) {
        case Json::Kind::Null: out += "null"; break;
        case Json::Kind::Bool: out += j.flag ? "true" : "false"; break;
        // Goes out unquoted and unescaped, so text must already be a JSON number, as jnum, real
        // and the parser leave it.
        case Json::Kind::Number: out += j.text; break;
        case Json::Kind::String: writeString(j.text, out); break;
        case Json::Kind::Array:
            out += '[';
            for (size_t i = 0; i < j.items.size(); ++i) {
                if (i) out += ',';
                write(j.items[i], out);
            }
            out += ']';
            break;
        case Json::Kind::Object:
            out += '{';
            // Fields keep the order in which they were added, so the same building steps give the
            // same text.
            for (size_t i = 0; i < j.fields.size(); ++i) {
                if (i) out += ',';
                writeString(j.fields[i].first, out);
                out += ':';
                write(j.fields[i].second, out);
            }
            out += '}';
            break;
    }
}

}  // namespace

std::string toText(const Json& j) {
    std::string s;
    write(j, s);
    return s;
}

Json jnull() { return {}; }

Json jbool(bool b) {
    Json j;
    j.kind = Json::Kind::Bool;
    j.flag = b;
    return j;
}

Json jnum(long long v) {
    Json j;
    j.kind = Json::Kind::Number;
    // Kept as digits, not as a double, so large 64-bit values lose nothing.
    j.text = std::to_string(v);
    return j;
}

Json jreal(double v) { return real(v); }
Json jreal(float v) { return real(v); }

Json jstr(std::string s) {
    Json j;
    j.kind = Json::Kind::String;
    j.text = std::move(s);
    return j;
}

Json jarr() {
    Json j;
    j.kind = Json::Kind::Array;
    return j;
}

Json jobj() {
    Json j;
    j.kind = Json::Kind::Object;
    return j;
}

// Takes the first match in order. set() does not look for an existing name, so in a tree built in
// code a later field of the same name stays hidden. The pointer leads into this tree and lasts
// only while its fields are left alone.
const Json* Json::field(std::string_view key) const {
    for (const auto& [k, v] : fields)
        if (k == key) return &v;
    return nullptr;
}

// Takes one part per round: "bowls.3.0" finds the field bowls, then item 3, then its item 0. Every
// dot separates, so a field whose name contains one can't be reached this way.
const Json* Json::at(std::string_view path) const {
    const Json* here = this;
    while (here) {
        const size_t dot = path.find('.');
        const std::string_view part = path.substr(0, dot);
        if (here->kind == Kind::Object) {
            here = here->field(part);
        } else if (here->kind == Kind::Array) {
            size_t i = 0;
            const auto [stop, ec] = std::from_chars(part.data(), part.data() + part.size(), i);
            // The whole part has to be a number within the array: "3x", "-1" and an empty part all
            // give nullptr, while "03" counts as 3.
            here = ec == std::errc() && stop == part.data() + part.size() && !part.empty() && i < here->items.size()
                       ? &here->items[i]
                       : nullptr;
        } else {
            here = nullptr;
        }
        if (dot == std::string_view::npos) break;
        path.remove_prefix(dot + 1);
    }
    return here;
}

namespace {

// A recursive descent over one JSON text; each value remembers where it lay.
class Parser {
public:
    explicit Parser(std::string_view text) : s_(text) {}

    std::optional<Json> document(std::string* error) {
        if (s_.size() > kJsonMaxBytes) {
            if (error)
                *error = "a text of " + std::to_string(s_.size()) + " bytes; at most " + std::to_string(kJsonMaxBytes) +
                         " are read";
            return std::nullopt;
        }
        Json j;
        // value() skips blanks before the value only, so those after it are skipped here before
        // the end is tested.
        const bool ok = value(j, 0) && (space(), i_ == s_.size() || fail("text after the value"));
        if (ok) return j;
        if (error) *error = why_.empty() ? "unexpected text at offset " + std::to_string(i_) : why_ + " at offset " + std::to_string(i_);
        return std::nullopt;
    }

private:
    void space() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t')) ++i_;
    }
    bool fail(const char* why) {
        why_ = why;
        return false;
    }
    bool literal(std::string_view word) {
        // A longer word such as nullx passes here; the x then fails in the caller, which expects a
        // separator, a closing bracket or the end.
        if (s_.substr(i_, word.size()) != word) return fail("unknown word");
        i_ += word.size();
        return true;
    }

    // `depth`: the arrays and objects around the value.
    bool value(Json& j, int depth) {
        space();
        // Set after the blanks, so [begin, end) covers the value alone. namedOnce() relies on it
        // to point at an object's start.
        j.begin = i_;
        if (i_ >= s_.size()) return fail("a value is missing");
        bool ok = false;
        switch (s_[i_]) {
            case 'n': ok = literal("null"); break;
            // The comma expression sets both members and yields true. For false, flag keeps its
            // default and the expression ends in a plain true, or ok would come out false.
            case 't': ok = literal("true") && (j.kind = Json::Kind::Bool, j.flag = true); break;
            case 'f': ok = literal("false") && (j.kind = Json::Kind::Bool, true); break;
            case '"': j.kind = Json::Kind::String; ok = string(j.text); break;
            case '[':
            case '{':
                // The recursion is bounded here, so no text can run the stack out.
                if (depth >= kJsonMaxDepth) return fail("arrays and objects nested more than 200 deep");
                // The outermost array or object has depth 0, so the 200th level has depth 199 and
                // is read, and the 201st is refused.
                ok = s_[i_] == '[' ? array(j, depth) : object(j, depth);
                break;
            default: ok = number(j); break;
        }
        j.end = i_;
        return ok;
    }

    // Checks the grammar and keeps the characters without converting them, so no digits are lost
    // and no number is too large to read.
    bool number(Json& j) {
        const size_t from = i_;
        if (i_ < s_.size() && s_[i_] == '-') ++i_;
        const auto digit = [&](size_t at) { return at < s_.size() && s_[at] >= '0' && s_[at] <= '9'; };
        const auto digits = [&] {
            const size_t at = i_;
            while (digit(i_)) ++i_;
            return i_ > at;
        };
        // "0", "-0" and "0.5" pass; "01" and "-01" stop here.
        if (digit(i_) && s_[i_] == '0' && digit(i_ + 1)) return fail("a number with a leading zero");
        if (!digits()) return fail("not a value");
        // The step past the dot happens only when there is one; "1." then fails for want of
        // digits.
        if (i_ < s_.size() && s_[i_] == '.' && (++i_, !digits())) return fail("a number without its fraction");
        if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            ++i_;
            if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
            if (!digits()) return fail("a number without its exponent");
        }
        j.kind = Json::Kind::Number;
        j.text = std::string(s_.substr(from, i_ - from));
        return true;
    }

    // Expects a code point up to U+10FFFF that is no surrogate, which string() ensures. U+20AC
    // takes the three-byte branch and becomes E2 82 AC.
    static void appendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | cp >> 6);
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | cp >> 12);
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | cp >> 18);
            out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    bool hex4(unsigned& cp) {
        if (i_ + 4 > s_.size()) return fail("a cut escape");
        const auto [end, ec] = std::from_chars(s_.data() + i_, s_.data() + i_ + 4, cp, 16);
        // from_chars stops quietly at the first character that is no hex digit, so "12G4" is
        // caught only by comparing the end.
        if (ec != std::errc() || end != s_.data() + i_ + 4) return fail("a bad escape");
        i_ += 4;
        return true;
    }

    // Entered with i_ on the opening quote and left, on success, just past the closing one.
    // Escapes are decoded on the way, so out holds the characters meant, not those written.
    bool string(std::string& out) {
        ++i_;  // the opening quote
        while (i_ < s_.size()) {
            const char c = s_[i_++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return fail("a control character in a string");
            if (static_cast<unsigned char>(c) >= 0x80) {
                const size_t n = utf8Length(s_, i_ - 1);
                // Steps back so that the reported offset is that of the bad byte.
                if (n == 0) return --i_, fail("a string that is not UTF-8");
                out.append(s_.substr(i_ - 1, n));
                // The first byte was passed when c was read.
                i_ += n - 1;
                continue;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            // Leaves the loop, so a text ending in a backslash is reported as an unclosed string.
            if (i_ >= s_.size()) break;
            switch (const char e = s_[i_++]) {
                case '"': case '\\': case '/': out += e; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    unsigned cp = 0;
                    if (!hex4(cp)) return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF && s_.substr(i_, 2) == "\\u") {
                        i_ += 2;
                        unsigned low = 0;
                        if (!hex4(low)) return false;
                        if (low < 0xDC00 || low > 0xDFFF) return fail("a lone surrogate");
                        // Each half carries ten bits: D83D DE00 gives 10000 + F400 + 200 = 1F600,
                        // all in hex.
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
                        return fail("a lone surrogate");
                    }
                    appendUtf8(out, cp);
                    break;
                }
                default: return fail("a bad escape");
            }
        }
        return fail("a string without its closing quote");
    }

    bool array(Json& j, int depth) {
        j.kind = Json::Kind::Array;
        ++i_;
        space();
        if (i_ < s_.size() && s_[i_] == ']') return ++i_, true;
        for (;;) {
            // The item is added empty and filled in place; nothing else is added to this array
            // until value() returns, so the reference holds. After a comma a value is required, so
            // "[1,]" fails.
            if (!value(j.add({}), depth + 1)) return false;
            space();
            if (i_ < s_.size() && s_[i_] == ',') {
                ++i_;
                continue;
            }
            if (i_ < s_.size() && s_[i_] == ']') return ++i_, true;
            return fail("an array without its closing bracket");
        }
    }

    bool object(Json& j, int depth) {
        j.kind = Json::Kind::Object;
        ++i_;
        space();
        if (i_ < s_.size() && s_[i_] == '}') return ++i_, true;
        for (;;) {
            space();
            std::string key;
            // If string() failed it has already set a more exact reason, which must not be
            // overwritten; an empty why_ means no name was there at all.
            if (i_ >= s_.size() || s_[i_] != '"' || !string(key)) return why_.empty() ? fail("a field without its name") : false;
            space();
            if (i_ >= s_.size() || s_[i_] != ':') return fail("a field without its colon");
            ++i_;
            if (!value(j.set(std::move(key), {}), depth + 1)) return false;
            space();
            if (i_ < s_.size() && s_[i_] == ',') {
                ++i_;
                continue;
            }
            if (i_ < s_.size() && s_[i_] == '}') return ++i_, namedOnce(j);
            return fail("an object without its closing brace");
        }
    }

    // Readers differ on which of two fields of one name counts: such an object is refused.
    bool namedOnce(const Json& object) {
        std::vector<std::string_view> names;
        names.reserve(object.fields.size());
        for (const auto& field : object.fields) names.push_back(field.first);
        std::sort(names.begin(), names.end());
        if (std::adjacent_find(names.begin(), names.end()) == names.end()) return true;
        // Moves the reported offset back to the object's opening brace.
        i_ = object.begin;
        return fail("an object with a field named twice");
    }

    std::string_view s_;
    size_t i_ = 0;
    std::string why_;
};

}  // namespace

std::optional<Json> parseJson(std::string_view text, std::string* error) { return Parser(text).document(error); }

}  // namespace bowlful
