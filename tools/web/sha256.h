// SHA-256 (FIPS 180-4) and the base64 form (RFC 4648) that a Content-Security-Policy hash
// source carries: the web edition allows its pages' own inline style sheet and script by
// their digests, so that no other script or style can run on them. Pure functions. Written
// here, beside the assets it digests, rather than taken from a library: it digests only those
// two fixed texts, and the programs need no library beyond curses and SQLite.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velt::tool {

using Sha256Digest = std::array<uint8_t, 32>;

Sha256Digest Sha256(std::string_view bytes);

// Base64 with padding, the standard alphabet.
std::string Base64(std::string_view bytes);

// The policy's hash source of `text` as it stands between its tags: "'sha256-BASE64'".
std::string CspHashSource(std::string_view text);

}  // namespace velt::tool
