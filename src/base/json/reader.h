#pragma once

// Reading JSON text into a `Value` (the first phase of every read).
//
//   Result<json::Value> v = json::parse(R"({"a":[1,-2,3.5]})");
//   json::parse("{} x").error().message()   // "trailing characters at line 1 column 4"
//
// The reader is strict and its messages are part of what users see (they end
// up in start-up failure reports and IPC errors):
//   - exactly one value, JSON whitespace (space, tab, LF, CR) around it;
//     anything else after it fails with "trailing characters";
//   - arrays and objects nest at most `kMaxDepth` (127) levels, the outermost
//     counting as the first; the 128th fails with "recursion limit exceeded";
//   - the text must be UTF-8 ("invalid unicode code point"), an escaped lone
//     surrogate is refused ("lone leading surrogate in hex escape"), raw
//     control characters in strings are refused;
//   - integers are kept exact (see value.h); a float beyond the double range
//     fails with "number out of range";
//   - objects keep every member in order, duplicates included.
// Every error is a `JsonError::kSyntax` whose message ends with
// " at line {} column {}" (both from 1, the column in bytes).
//
// Pure function of its input; callable from any thread.

#include <cstddef>
#include <string_view>

#include "base/json/value.h"
#include "base/result.h"

namespace pelr::json {

// The error area of the JSON layer.
enum class JsonError {
  kSyntax,  // the text is not one well-formed JSON value (syntax, nesting, UTF-8, trailing)
  kData,    // well-formed JSON that does not read as the type asked for
};

inline constexpr int kMaxDepth = 127;

[[nodiscard]] Result<Value> parse(std::string_view text);

}  // namespace pelr::json
