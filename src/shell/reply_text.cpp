#include "shell/reply_text.h"

#include <cstdint>
#include <cstring>

#include "shell/ipc_message.h"
#include "shell/narrow_json.h"

namespace pelr::shell {

namespace {

struct ReplyScan {
  bool valid = true;
  std::size_t wide = 0;  // characters above U+007F
};

constexpr std::uint64_t every_byte_is(std::uint8_t b) {
  return 0x0101010101010101ULL * b;
}

// Eight bytes that are all ASCII and none of them NUL: the common case of a
// listing, skipped a word at a time.
bool plain_reply_word(const unsigned char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  const bool ascii = (word & every_byte_is(0x80)) == 0;
  const bool has_nul = ((word - every_byte_is(0x01)) & ~word & every_byte_is(0x80)) != 0;
  return ascii && !has_nul;
}

// The bytes a UTF-8 sequence may continue with after its lead `lead`, and how
// many continuation bytes follow; 0 for a byte that cannot lead one (a
// continuation byte, an overlong lead, past U+10FFFF). The narrower ranges of
// the second byte refuse overlong forms, surrogates and code points past
// U+10FFFF, as g_utf8_validate does.
struct ReplyLead {
  int continuations;
  unsigned char second_low;
  unsigned char second_high;
};

ReplyLead reply_lead_of(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {1, 0x80, 0xBF};
  if (lead == 0xE0) return {2, 0xA0, 0xBF};
  if (lead == 0xED) return {2, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {2, 0x80, 0xBF};
  if (lead == 0xF0) return {3, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {3, 0x80, 0xBF};
  if (lead == 0xF4) return {3, 0x80, 0x8F};
  return {0, 0, 0};
}

ReplyScan scan_reply(std::string_view text) {
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = at + text.size();
  ReplyScan result;
  while (at != end) {
    while (end - at >= 8 && plain_reply_word(at)) at += 8;
    if (at == end) break;
    const unsigned char byte = *at;
    if (byte == 0) return {false, 0};
    if (byte < 0x80) {
      ++at;
      continue;
    }
    const ReplyLead lead = reply_lead_of(byte);
    if (lead.continuations == 0 || end - at <= lead.continuations || at[1] < lead.second_low ||
        at[1] > lead.second_high) {
      return {false, 0};
    }
    for (int i = 2; i <= lead.continuations; ++i) {
      if ((at[i] & 0xC0) != 0x80) return {false, 0};
    }
    if (leads_wide(static_cast<char>(byte))) ++result.wide;
    at += lead.continuations + 1;
  }
  return result;
}

std::string checked_reply(std::string_view opening, std::string_view body,
                          std::string_view closing) {
  const ReplyScan found = scan_reply(body);
  if (!found.valid) return error_envelope("the command's result is not valid JSON");
  const std::size_t size = opening.size() + body.size() + closing.size();
  const bool narrow = narrowing_pays(found.wide, size);
  // Sized once: growing would copy a listing of megabytes into a block twice
  // its size.
  std::string out;
  out.reserve(size + (narrow ? found.wide * 10 : 0));
  out += opening;
  if (narrow) {
    append_narrowed(out, body);
  } else {
    out += body;
  }
  out += closing;
  return out;
}

}  // namespace

std::string reply_text(std::string_view envelope) {
  return checked_reply({}, envelope, {});
}

std::string ok_reply_text(std::string_view value_json) {
  return checked_reply(kOkOpening, value_json, kOkClosing);
}

std::optional<ListingCutter> ok_reply_cutter(std::string_view value_json, PartSizes sizes) {
  const ReplyScan found = scan_reply(value_json);
  if (!found.valid) return std::nullopt;
  ListingCutter cutter(value_json, sizes, narrowing_pays(found.wide, value_json.size()));
  if (!cutter.is_listing()) return std::nullopt;
  return cutter;
}

}  // namespace pelr::shell
