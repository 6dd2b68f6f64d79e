/*
 * Makes random secrets and codes, hashes them, and brings typed codes back to the form that was
 * hashed. startSecrets must succeed before the rest is used. A code goes out through grouped and
 * returns through normalCode, which has to undo the grouping exactly, because hashOf gives a
 * different hash for any other spelling.
 */
#include "server/Secrets.h"

#include <sodium.h>

#include <cctype>
#include <vector>

namespace bowlful::server {

bool startSecrets() { return sodium_init() >= 0; }

std::string randomHex(std::size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    randombytes_buf(raw.data(), raw.size());
    // sodium_bin2hex also writes a closing NUL, dropped below: 32 bytes need 65 characters and
    // return 64.
    std::string hex(bytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
    hex.pop_back();
    sodium_memzero(raw.data(), raw.size());
    return hex;
}

std::string randomCode(std::size_t length) {
    std::string code;
    // randombytes_uniform picks each of the 32 symbols equally often, 5 bits a character.
    for (std::size_t i = 0; i < length; ++i) code += kCodeAlphabet[randombytes_uniform(static_cast<std::uint32_t>(kCodeAlphabet.size()))];
    return code;
}

std::string hashOf(std::string_view text) {
    unsigned char h[crypto_generichash_BYTES];
    crypto_generichash(h, sizeof h, reinterpret_cast<const unsigned char*>(text.data()), text.size(), nullptr, 0);
    char hex[crypto_generichash_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, h, sizeof h);
    return hex;
}

bool sameHash(std::string_view a, std::string_view b) {
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::optional<std::string> normalCode(std::string_view typed, std::size_t length) {
    // Leaves room for separators: a grouped 26-character code has 6 dashes, 32 in all against a
    // limit of 52.
    if (typed.size() > length * 2) return std::nullopt;
    std::string code;
    for (char c : typed) {
        if (c == '-' || c == ' ') continue;
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (c == 'O') c = '0';
        if (c == 'I' || c == 'L') c = '1';
        if (kCodeAlphabet.find(c) == std::string_view::npos) return std::nullopt;
        code += c;
    }
    if (code.size() != length) return std::nullopt;
    return code;
}

std::string grouped(const std::string& code) {
    std::string out;
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (i && i % 4 == 0) out += '-';
        out += code[i];
    }
    return out;
}

}  // namespace bowlful::server
