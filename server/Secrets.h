#pragma once
// The service's secrets, all from libsodium's random generator: a device's secret (32 bytes,
// hex), pairing codes (8 characters) and recovery codes (128 bits, 26 characters), and the
// hash the store keeps of each. The secrets are 128 to 256 random bits, not passwords, so a
// plain BLAKE2b-256 (crypto_generichash) is the hash: nothing to stretch, nothing to salt.

#include <optional>
#include <string>
#include <string_view>

namespace bowlful::server {

// Crockford's base32 less its look-alikes' places: no I, L, O, U.
inline constexpr std::string_view kCodeAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
inline constexpr std::size_t kPairingCodeLength = 8;
inline constexpr std::size_t kRecoveryCodeLength = 26;  // 130 bits of 5: the 128 asked for

// Call once before anything else; false when libsodium cannot start.
bool startSecrets();
std::string randomHex(std::size_t bytes);
std::string randomCode(std::size_t length);
// BLAKE2b-256 of the text, lowercase hex.
std::string hashOf(std::string_view text);
// Two hashes of the same length compared in time that does not depend on where they differ.
bool sameHash(std::string_view a, std::string_view b);
// A code as a player types it: any case, with dashes or spaces, O for 0 and I or L for 1;
// nothing when it holds another character or is not `length` long.
std::optional<std::string> normalCode(std::string_view typed, std::size_t length);
// A code grouped by four for reading aloud: "K7QM-2ZXD".
std::string grouped(const std::string& code);

}  // namespace bowlful::server
