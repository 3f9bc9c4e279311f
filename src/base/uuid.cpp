#include "base/uuid.h"

#include <fmt/format.h>
#include <openssl/sha.h>
#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "base/debug_quote.h"
#include "base/unicode.h"

namespace pelr {
namespace {

constexpr std::string_view kUrnPrefix = "urn:uuid:";
constexpr std::array<std::size_t, 5> kGroupLengths = {8, 4, 4, 4, 12};

// Each byte's value as a hexadecimal digit, or 0xFF.
constexpr std::array<std::uint8_t, 256> kHexValues = [] {
  std::array<std::uint8_t, 256> values{};
  values.fill(0xFF);
  for (int c = '0'; c <= '9'; ++c) values[static_cast<std::size_t>(c)] = c - '0';
  for (int c = 'a'; c <= 'f'; ++c) values[static_cast<std::size_t>(c)] = c - 'a' + 10;
  for (int c = 'A'; c <= 'F'; ++c) values[static_cast<std::size_t>(c)] = c - 'A' + 10;
  return values;
}();

int hex_value(char c) {
  const std::uint8_t value = kHexValues[static_cast<unsigned char>(c)];
  return value == 0xFF ? -1 : value;
}

Uuid with_version(Uuid::Bytes bytes, int version) {
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | (version << 4));
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // variant 1 (RFC 9562)
  return Uuid(bytes);
}

// The value of a text known to hold exactly 32 hexadecimal digits, with or
// without hyphens between them.
Uuid from_checked_hex(std::string_view text) {
  Uuid::Bytes bytes{};
  std::size_t nibble = 0;
  for (char c : text) {
    if (c == '-') continue;
    bytes[nibble / 2] |= static_cast<std::uint8_t>(hex_value(c) << (nibble % 2 == 0 ? 4 : 0));
    ++nibble;
  }
  return Uuid(bytes);
}

}  // namespace

Uuid Uuid::new_v4() {
  Bytes bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      std::abort();
    }
    filled += static_cast<std::size_t>(got);
  }
  return with_version(bytes, 4);
}

Uuid Uuid::new_v5(const Uuid& name_space, std::string_view name) {
  std::string input(name_space.bytes_.begin(), name_space.bytes_.end());
  input += name;
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(input.data()), input.size(), digest);
  Bytes bytes{};
  std::memcpy(bytes.data(), digest, bytes.size());
  return with_version(bytes, 5);
}

namespace {

// The value of the hyphenated form with every other character a hexadecimal
// digit, or nothing for any other text. Every stored id has that form and is
// read once per row of every listing and several times per event replayed,
// so it is read in one pass before the checks that name what is wrong.
std::optional<Uuid> parse_plain_hyphenated(std::string_view text) {
  if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' ||
      text[23] != '-') {
    return std::nullopt;
  }
  // Where each byte's two digits begin.
  static constexpr std::array<std::uint8_t, 16> kDigitPairs = {0,  2,  4,  6,  9,  11, 14, 16,
                                                               19, 21, 24, 26, 28, 30, 32, 34};
  Uuid::Bytes bytes{};
  std::uint8_t seen = 0;  // every digit's value ORed: 0xFF marks a non-digit
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint8_t high = kHexValues[static_cast<unsigned char>(text[kDigitPairs[i]])];
    const std::uint8_t low = kHexValues[static_cast<unsigned char>(text[kDigitPairs[i] + 1u])];
    seen |= high | low;
    bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  if (seen > 0x0F) return std::nullopt;
  return Uuid(bytes);
}

}  // namespace

Result<Uuid> Uuid::parse(std::string_view text) {
  if (std::optional<Uuid> plain = parse_plain_hyphenated(text)) return *plain;
  // Take off the wrapper of the braced and the URN forms; both wrap the
  // hyphenated form only.
  std::string_view body = text;
  std::size_t body_offset = 0;
  bool wrapped = false;
  if (body.size() >= 2 && body.front() == '{' && body.back() == '}') {
    body = body.substr(1, body.size() - 2);
    body_offset = 1;
    wrapped = true;
  } else if (body.starts_with(kUrnPrefix)) {
    body = body.substr(kUrnPrefix.size());
    body_offset = kUrnPrefix.size();
    wrapped = true;
  }

  for (std::size_t pos = 0; pos < body.size();) {
    const base::DecodedChar d = base::decode_utf8_at(body, pos);
    if (body[pos] != '-' && hex_value(body[pos]) < 0) {
      // Positions count characters from 1, as a reader of the text would.
      const std::size_t at = base::count_chars(text.substr(0, body_offset + pos)) + 1;
      return fail(UuidError::kInvalidCharacter,
                  fmt::format("invalid character: expected a hexadecimal digit or `-`, found {} "
                              "at {}",
                              base::debug_quote_char(d.value), at));
    }
    pos += d.size;
  }

  const std::size_t group_count = std::ranges::count(body, '-') + 1;
  if (group_count == 1 && !wrapped) {
    if (body.size() != 32) {
      return fail(UuidError::kInvalidLength,
                  fmt::format("invalid length: expected 36 characters with hyphens or 32 "
                              "hexadecimal digits without, found {}",
                              body.size()));
    }
    return from_checked_hex(body);
  }
  if (group_count != kGroupLengths.size()) {
    return fail(UuidError::kInvalidGroupCount,
                fmt::format("invalid group count: expected 5 groups of digits joined by `-`, "
                            "found {}",
                            group_count));
  }
  std::size_t start = 0;
  for (std::size_t i = 0; i < kGroupLengths.size(); ++i) {
    const std::size_t end = std::min(body.find('-', start), body.size());
    if (end - start != kGroupLengths[i]) {
      return fail(UuidError::kInvalidGroupLength,
                  fmt::format("invalid group length in group {}: expected {} digits, found {}",
                              i + 1, kGroupLengths[i], end - start));
    }
    start = end + 1;
  }
  return from_checked_hex(body);
}

std::string Uuid::to_string() const {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kDigits[bytes_[i] >> 4];
    out += kDigits[bytes_[i] & 0x0F];
  }
  return out;
}

}  // namespace pelr

std::size_t std::hash<pelr::Uuid>::operator()(const pelr::Uuid& id) const noexcept {
  // Random and SHA-1 ids are already uniform; folding the two halves keeps
  // every bit in play for the few ids that are not (nil, hand-made ones).
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  std::memcpy(&high, id.bytes().data(), 8);
  std::memcpy(&low, id.bytes().data() + 8, 8);
  return static_cast<std::size_t>(high ^ (low * 0x9E3779B97F4A7C15ULL));
}
