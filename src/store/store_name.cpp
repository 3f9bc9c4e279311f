/*
 * Accepts or refuses a store name by decoding it one UTF-8 character at a time, the first under a
 * stricter rule than the rest, and stops at the first offender.
 */
#include "store/store_name.h"

#include <string>

#include "base/debug_quote.h"
#include "base/unicode.h"
#include "store/errors.h"

namespace pelr::store {

namespace {

// Explicit ranges keep the test to ASCII, so an accented letter is refused.
bool is_ascii_letter(char32_t c) {
  return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}

bool is_ascii_digit(char32_t c) {
  return c >= U'0' && c <= U'9';
}

}  // namespace

Result<void> validate_store_name(std::string_view name) {
  if (name.empty()) return fail(EventStoreError::kInvalidStoreName, "Store name cannot be empty");
  base::DecodedChar first = base::decode_utf8_at(name, 0);
  if (first.value != U'_' && !is_ascii_letter(first.value)) {
    return fail(EventStoreError::kInvalidStoreName,
                "Store name must start with a letter or underscore, got: " +
                    base::debug_quote_char(first.value));
  }
  // Starts after the first character, so "a1" passes while "1a" has already failed above.
  for (std::size_t pos = first.size; pos < name.size();) {
    base::DecodedChar c = base::decode_utf8_at(name, pos);
    if (c.value != U'_' && !is_ascii_letter(c.value) && !is_ascii_digit(c.value)) {
      return fail(EventStoreError::kInvalidStoreName,
                  "Store name may only contain letters, digits, and underscores, got: " +
                      base::debug_quote_char(c.value));
    }
    pos += c.size;
  }
  return {};
}

}  // namespace pelr::store
