#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace pelr::updates {

// Checks a minisign signature of `file` against a minisign public key, with
// OpenSSL's Ed25519:
//   - `public_key`: the base64 text of the two-line public-key file (a comment
//     line, then base64 of "Ed" + 8-byte key id + 32-byte key);
//   - `signature`: the base64 text of the four-line signature file (a comment
//     line; base64 of algorithm + key id + 64-byte signature; the trusted
//     comment line; base64 of the 64-byte global signature over the signature
//     and the trusted comment).
// The algorithm "ED" signs the BLAKE2b-512 hash of the file, "Ed" the file
// itself. The key ids must match, and both signatures must verify. Fails with
// UpdateError::kSignature. Pure; any thread.
Result<void> verify_minisign(std::string_view file, std::string_view signature,
                             std::string_view public_key);

// The trusted comment of `signature` (without "trusted comment: "), once the
// key ids match and the global signature over it verifies: what the signer
// vouched for besides the file, readable before the file is at hand. Fails
// as verify_minisign does. Pure; any thread.
Result<std::string> verify_trusted_comment(std::string_view signature, std::string_view public_key);

// The version a trusted comment names: the text after "version:" in its one
// field of that name (fields are separated by tabs, as in
// "timestamp:0\tfile:pellarion\tversion:0.2.0"). None when no field or more
// than one names a version. Pure.
std::optional<std::string> signed_version(std::string_view trusted_comment);

}  // namespace pelr::updates
