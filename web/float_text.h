#pragma once
// Shortest round-trip text for float and double, and the reverse, with the exact results of
// the standard library's std::to_chars / std::from_chars (plain overloads). The web build's
// standard library (emscripten's libc++ 13) lacks them; web/std_compat.h puts these in their
// place there, and a native test holds them to the standard library's output.

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>

namespace bowlful::web {

struct TextResult {
    char* ptr;
    std::errc ec;
};
struct ParseResult {
    const char* ptr;
    std::errc ec;
};

namespace detail {

template <class F>
F parseExact(const char* text) {
    if constexpr (sizeof(F) == sizeof(float)) return std::strtof(text, nullptr);
    else return std::strtod(text, nullptr);
}

// The shortest digits that read back as v (v finite, > 0): digits[0..n) and the power of ten
// of the first digit. Correctly rounded digits are tried first at each length; near a power of
// two, where the rounding interval is lopsided, the neighbour one unit away can read back when
// the nearest does not.
template <class F>
int shortestDigits(F v, char* digits, int& exponent) {
    constexpr int kMax = sizeof(F) == sizeof(float) ? 9 : 17;
    char buf[48];
    for (int n = 1; n <= kMax; ++n) {
        std::snprintf(buf, sizeof buf, "%.*e", n - 1, static_cast<double>(v));
        if (parseExact<F>(buf) == v) {
            int k = 0;
            for (const char* p = buf; *p && *p != 'e'; ++p)
                if (*p != '.') digits[k++] = *p;
            exponent = std::atoi(std::strchr(buf, 'e') + 1);
            return k;
        }
        // The neighbours of the rounded digits, one unit in the last place either way.
        int k = 0;
        for (const char* p = buf; *p && *p != 'e'; ++p)
            if (*p != '.') digits[k++] = *p;
        const int e = std::atoi(std::strchr(buf, 'e') + 1);
        for (int step : {-1, 1}) {
            char cand[24];
            std::memcpy(cand, digits, static_cast<size_t>(k));
            int i = k - 1;
            const int ce = e;
            if (step > 0) {
                while (i >= 0 && cand[i] == '9') cand[i--] = '0';
                if (i < 0) continue;  // 99..9 + 1 needs a digit more: the next length tries it
                ++cand[i];
            } else {
                while (i >= 0 && cand[i] == '0') cand[i--] = '9';
                if (i < 0) continue;
                --cand[i];
                if (cand[0] == '0') continue;  // fell to fewer digits: the shorter length was tried
            }
            char text[48];
            std::snprintf(text, sizeof text, "%c.%.*se%d", cand[0], k - 1, cand + 1, ce);
            if (parseExact<F>(text) == v) {
                std::memcpy(digits, cand, static_cast<size_t>(k));
                exponent = ce;
                return k;
            }
        }
    }
    return 0;  // not reached: kMax digits always read back
}

}  // namespace detail

// Like std::to_chars(first, last, v): fixed or scientific, whichever the shortest digits
// print shorter in (fixed on a tie); a whole number prints exactly, as printf("%.0f") would.
template <class F>
TextResult shortestText(char* first, char* last, F v) {
    char out[400];
    int len = 0;
    if (std::signbit(v)) out[len++] = '-';
    if (std::isnan(v) || std::isinf(v)) {
        const char* word = std::isnan(v) ? "nan" : "inf";
        std::memcpy(out + len, word, 3);
        len += 3;
    } else if (v == 0) {
        out[len++] = '0';
    } else {
        const F a = std::fabs(v);
        char d[24];
        int e = 0;
        const int n = detail::shortestDigits(a, d, e);
        // The power of ten of the last digit, and the exponent range that prints fixed.
        const int last10 = e - (n - 1);
        const int lower = n == 1 ? -3 : -(n + 3), upper = n == 1 ? 4 : 5;
        if (last10 < lower || last10 > upper) {
            out[len++] = d[0];
            if (n > 1) {
                out[len++] = '.';
                std::memcpy(out + len, d + 1, static_cast<size_t>(n - 1));
                len += n - 1;
            }
            len += std::snprintf(out + len, sizeof out - static_cast<size_t>(len), "e%c%02d", e < 0 ? '-' : '+',
                                 e < 0 ? -e : e);
        } else if (last10 > 0) {
            len += std::snprintf(out + len, sizeof out - static_cast<size_t>(len), "%.0f", static_cast<double>(a));
        } else if (e >= 0) {
            std::memcpy(out + len, d, static_cast<size_t>(e + 1));
            len += e + 1;
            if (n > e + 1) {
                out[len++] = '.';
                std::memcpy(out + len, d + e + 1, static_cast<size_t>(n - e - 1));
                len += n - e - 1;
            }
        } else {
            out[len++] = '0';
            out[len++] = '.';
            for (int z = 0; z < -e - 1; ++z) out[len++] = '0';
            std::memcpy(out + len, d, static_cast<size_t>(n));
            len += n;
        }
    }
    if (last - first < len) return {last, std::errc::value_too_large};
    std::memcpy(first, out, static_cast<size_t>(len));
    return {first + len, std::errc()};
}

// Like std::from_chars(first, last, v) in the general format: an optional '-', digits with an
// optional point and exponent, or inf / infinity / nan / nan(...). No blanks, no '+', no hex.
// Out of range (overflow, or non-zero digits that fall to zero) leaves v alone.
template <class F>
ParseResult parseText(const char* first, const char* last, F& v) {
    const char* p = first;
    const bool negative = p < last && *p == '-';
    if (negative) ++p;
    auto word = [&](std::string_view w) {
        if (static_cast<size_t>(last - p) < w.size()) return false;
        for (size_t i = 0; i < w.size(); ++i)
            if ((p[i] | 0x20) != w[i]) return false;
        return true;
    };
    if (word("inf")) {
        p += word("infinity") ? 8 : 3;
        v = negative ? -INFINITY : INFINITY;
        return {p, std::errc()};
    }
    if (word("nan")) {
        p += 3;
        if (p < last && *p == '(') {
            const char* q = p + 1;
            while (q < last && (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_')) ++q;
            if (q < last && *q == ')') p = q + 1;
        }
        v = negative ? -NAN : NAN;
        return {p, std::errc()};
    }
    bool nonZero = false;
    int digits = 0;
    auto isDigit = [&](const char* c) { return c < last && *c >= '0' && *c <= '9'; };
    while (isDigit(p)) { nonZero |= *p != '0'; ++p; ++digits; }
    if (p < last && *p == '.') {
        ++p;
        while (isDigit(p)) { nonZero |= *p != '0'; ++p; ++digits; }
    }
    if (digits == 0) return {first, std::errc::invalid_argument};
    if (p < last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q < last && (*q == '+' || *q == '-')) ++q;
        if (isDigit(q)) {
            while (isDigit(q)) ++q;
            p = q;
        }
    }
    // strtod wants a terminated copy: the matched text only, so nothing past `last` is read.
    char small[128];
    const size_t n = static_cast<size_t>(p - first);
    char* text = n < sizeof small ? small : static_cast<char*>(std::malloc(n + 1));
    if (!text) return {first, std::errc::not_enough_memory};
    std::memcpy(text, first, n);
    text[n] = '\0';
    errno = 0;
    const F r = detail::parseExact<F>(text);
    const bool range = errno == ERANGE && (std::isinf(r) || (r == 0 && nonZero));
    if (text != small) std::free(text);
    if (range) return {p, std::errc::result_out_of_range};
    v = r;
    return {p, std::errc()};
}

}  // namespace bowlful::web
