#pragma once

// The texts of data errors: what readers say when well-formed JSON does not
// read as the type asked for. Record, enum and tagged readers (record.h,
// enum.h, tagged.h) build their errors here; hand-written readers should too,
// so every reader in the system speaks alike.
//
//   invalid_type(Value(42), "a string")        invalid type: integer `42`, expected a string
//   invalid_value(Value(-1), "u32")            invalid value: integer `-1`, expected u32
//   invalid_length(0, "struct X with 2 elements")   invalid length 0, expected struct X with 2
//   elements missing_field("title")                     missing field `title`
//   duplicate_field("type")                    duplicate field `type`
//   unknown_variant("Closed", {"open", "closed"})
//                                              unknown variant `Closed`, expected `open` or
//                                              `closed`
//
// How a found value is described (describe()):
//   null -> null                 true -> boolean `true`
//   5, -5 -> integer `5`, integer `-5`
//   5.0, 1e300 -> floating point `5.0`, floating point `1e300`
//   "x" -> string "x" (escaped like base::debug_quote)
//   [..] -> sequence             {..} -> map
//
// Every builder returns a `JsonError::kData` error without a place;
// `at(error, position)` appends " at line {} column {}" for readers that
// report places. Pure; callable from any thread.

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"

namespace pelr::json {

std::string describe(const Value& found);

// The accepted names, each in backquotes: "`a`"; "`a` or `b`";
// "one of `a`, `b`, `c`"; "there are no variants" for none.
std::string expected_list(std::span<const std::string_view> names);

// A found thing described by hand, where no Value stands for it:
// invalid_value(Found{"map"}, "map with a single key").
struct Found {
  std::string_view description;
};

Error invalid_type(const Value& found, std::string_view expected);
Error invalid_type(Found found, std::string_view expected);
Error invalid_value(const Value& found, std::string_view expected);
Error invalid_value(Found found, std::string_view expected);
Error invalid_length(std::size_t length, std::string_view expected);
Error missing_field(std::string_view field);
Error duplicate_field(std::string_view field);
Error unknown_variant(std::string_view found, std::span<const std::string_view> expected);
Error unknown_variant(std::string_view found, std::initializer_list<std::string_view> expected);

// Any other data error, text as given.
Error data_error(std::string message);

// `error` with " at line {} column {}" appended, when `where` is known and
// the message has no place yet; otherwise `error` unchanged.
Error at(Error error, Position where);
bool has_place(const Error& error);

}  // namespace pelr::json
