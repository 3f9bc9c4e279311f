#pragma once

// The rules for a store name. The name is placed inside double-quoted
// identifiers of the SQL text ("{name}_streams", "{name}_events"), so it is
// held to the characters of a plain identifier. Checked per character (Unicode
// scalar value), in this order:
//
//   empty                              "Store name cannot be empty"
//   first not "_" or an ASCII letter   "Store name must start with a letter or underscore, got: {}"
//   a later one not "_", an ASCII      "Store name may only contain letters, digits, and
//   letter or digit                     underscores, got: {}"
//
// {} is the offending character alone between single quotes, escaped like
// base::debug_quote_char ('1', '-', ' ', 'é', '\n'). Bytes that are not UTF-8
// count as U+FFFD. Errors are EventStoreError::kInvalidStoreName.
//
// Pure; any thread.

#include <string_view>

#include "base/result.h"

namespace pelr::store {

Result<void> validate_store_name(std::string_view name);

}  // namespace pelr::store
