/*
 * Parses the key and signature texts, then verifies two Ed25519 signatures: one over the trusted
 * comment and one over the file. check_signature does the parsing, the key id match and the first
 * verification for both public checks, so a comment is returned only after it has verified.
 * verify_minisign goes on to the file itself, hashing it first when the algorithm asks for that.
 * signed_version does no checking and should be given a comment that verify_trusted_comment
 * returned.
 */
#include "updates/minisign.h"

#include <openssl/evp.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/base64.h"
#include "updates/update_error.h"

namespace pelr::updates {

namespace {

constexpr std::size_t kKeyIdSize = 8;
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kSignatureSize = 64;
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

std::unexpected<Error> refuse(std::string_view why) {
  return fail(UpdateError::kSignature, "the update's signature is not valid: " + std::string(why));
}

// The lines of a text file, each without its line feed.
std::vector<std::string_view> lines_of(std::string_view text) {
  // The views point into the given text, so its owner must outlive them.
  std::vector<std::string_view> lines;
  // A closing line feed adds no empty last line: "a\nb\n" and "a\nb" both give two lines. The
  // exact line counts in check_signature depend on this.
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool ed25519_verify(std::string_view key, std::string_view message, std::string_view signature) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                  reinterpret_cast<const unsigned char*>(key.data()), key.size()),
      &EVP_PKEY_free);
  if (!pkey) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                  &EVP_MD_CTX_free);
  // The digest argument stays null because Ed25519 does its own hashing, and OpenSSL offers it
  // only through the one-shot EVP_DigestVerify.
  if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) {
    return false;
  }
  // OpenSSL answers 1 for a match and other values for a mismatch or an error, so comparing with 1
  // counts errors as failures.
  return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                          signature.size(), reinterpret_cast<const unsigned char*>(message.data()),
                          message.size()) == 1;
}

std::optional<std::string> blake2b_512(std::string_view data) {
  // The buffer starts at OpenSSL's largest digest size and is cut to the size actually written, 64
  // bytes for BLAKE2b-512.
  std::string digest(EVP_MAX_MD_SIZE, '\0');
  unsigned int size = 0;
  if (EVP_Digest(data.data(), data.size(), reinterpret_cast<unsigned char*>(digest.data()), &size,
                 EVP_blake2b512(), nullptr) != 1) {
    return std::nullopt;
  }
  digest.resize(size);
  return digest;
}

// A signature file whose key id and trusted comment have been checked.
struct CheckedSignature {
  std::string algorithm;
  std::string key;             // the raw Ed25519 public key
  std::string file_signature;  // over the file, or its BLAKE2b-512 for "ED"
  std::string trusted_comment;
};

Result<CheckedSignature> check_signature(std::string_view signature, std::string_view public_key) {
  const auto key_file = base::base64_decode(public_key);
  if (!key_file) return refuse("the public key is not base64");
  const auto key_lines = lines_of(*key_file);
  // The count is tested first, so the second line is read only when it exists.
  const auto key_record = key_lines.size() == 2 ? base::base64_decode(key_lines[1]) : std::nullopt;
  // The record must be exactly 2 + 8 + 32 = 42 bytes, which makes the fixed offsets used below
  // valid.
  if (!key_record || key_record->size() != 2 + kKeyIdSize + kKeySize ||
      !key_record->starts_with("Ed")) {
    return refuse("the public key is malformed");
  }

  const auto signature_file = base::base64_decode(signature);
  if (!signature_file) return refuse("it is not base64");
  const auto lines = lines_of(*signature_file);
  if (lines.size() != 4 || !lines[2].starts_with(kTrustedPrefix)) {
    return refuse("it is not a signature file");
  }
  const auto record = base::base64_decode(lines[1]);
  const auto global = base::base64_decode(lines[3]);
  // The record must be 2 + 8 + 64 = 74 bytes: the algorithm at 0, the key id at 2 and the
  // signature from 10 to the end.
  if (!record || record->size() != 2 + kKeyIdSize + kSignatureSize || !global ||
      global->size() != kSignatureSize) {
    return refuse("it is malformed");
  }
  const std::string_view key_id = std::string_view(*record).substr(2, kKeyIdSize);
  if (key_id != std::string_view(*key_record).substr(2, kKeyIdSize)) {
    return refuse("it was made with another key");
  }
  CheckedSignature checked{
      .algorithm = record->substr(0, 2),
      .key = key_record->substr(2 + kKeyIdSize),
      .file_signature = record->substr(2 + kKeyIdSize),
      .trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size())),
  };
  // The signed message is the 64 raw signature bytes followed directly by the comment text without
  // its prefix. This ties the comment to this file signature, so a comment taken from another
  // signature file does not verify.
  if (!ed25519_verify(checked.key, checked.file_signature + checked.trusted_comment, *global)) {
    return refuse("its trusted comment was altered");
  }
  return checked;
}

}  // namespace

Result<void> verify_minisign(std::string_view file, std::string_view signature,
                             std::string_view public_key) {
  auto checked = check_signature(signature, public_key);
  if (!checked) return fail(std::move(checked.error()));
  // Declared outside the branch because the view passed to the last verification points into it.
  std::optional<std::string> hashed;
  if (checked->algorithm == "ED") {
    hashed = blake2b_512(file);
    if (!hashed) return refuse("the file could not be hashed");
  } else if (checked->algorithm != "Ed") {
    // The two spellings differ only in case, so the comparison must stay case-sensitive.
    return refuse("its algorithm is unknown");
  }
  if (!ed25519_verify(checked->key, hashed ? std::string_view(*hashed) : file,
                      checked->file_signature)) {
    return refuse("it does not match the file");
  }
  return {};
}

Result<std::string> verify_trusted_comment(std::string_view signature,
                                           std::string_view public_key) {
  auto checked = check_signature(signature, public_key);
  if (!checked) return fail(std::move(checked.error()));
  return std::move(checked->trusted_comment);
}

std::optional<std::string> signed_version(std::string_view trusted_comment) {
  constexpr std::string_view kField = "version:";
  std::optional<std::string> version;
  while (true) {
    const auto tab = trusted_comment.find('\t');
    const std::string_view field = trusted_comment.substr(0, tab);
    // The name must open the field: "file:a\tversion:0.2.0" gives "0.2.0", while "file:version:1"
    // gives nothing. A bare "version:" counts as naming an empty version.
    if (field.starts_with(kField)) {
      if (version) return std::nullopt;
      version = std::string(field.substr(kField.size()));
    }
    // The last field has no tab after it, so the answer is given only once every field has been
    // seen and a late duplicate is still caught.
    if (tab == std::string_view::npos) return version;
    trusted_comment.remove_prefix(tab + 1);
  }
}

}  // namespace pelr::updates
