/*
 * Words the data errors and adds places to them. Builders given a Value turn it into a phrase with
 * describe() and go on to their Found overload; the builders all end in data_error(), which sets
 * no Position. at() adds the place later, and has_place() reads the payload to see whether one is
 * there.
 */
#include "base/json/errors.h"

#include <fmt/format.h>

#include "base/debug_quote.h"
#include "base/input_excerpt.h"
#include "base/json/reader.h"
#include "base/json/writer.h"

namespace pelr::json {

std::string describe(const Value& found) {
  switch (found.kind()) {
    case Kind::kNull:
      return "null";
    case Kind::kBool:
      return fmt::format("boolean `{}`", *found.as_bool() ? "true" : "false");
    case Kind::kUnsigned:
      return fmt::format("integer `{}`", *found.as_u64());
    case Kind::kSigned:
      return fmt::format("integer `{}`", *found.as_i64());
    case Kind::kFloat:
      return fmt::format("floating point `{}`", format_double(*found.as_f64()));
    case Kind::kString: {
      std::string_view text = *found.as_string();
      // A head shorter than the text means that it was cut. The ellipsis goes outside the quoted
      // part, so it cannot be read as part of the string.
      std::string_view head = base::input_head(text);
      return "string " + base::debug_quote(head) + (head.size() < text.size() ? "…" : "");
    }
    case Kind::kArray:
      return "sequence";
    case Kind::kObject:
      return "map";
  }
  // The switch has no default, so a compiler can warn when a new Kind is not handled; this return
  // covers a value outside the enumerators.
  return {};
}

std::string expected_list(std::span<const std::string_view> names) {
  switch (names.size()) {
    case 0:
      return "there are no variants";
    case 1:
      return fmt::format("`{}`", names[0]);
    case 2:
      return fmt::format("`{}` or `{}`", names[0], names[1]);
    default: {
      std::string out = "one of ";
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += ", ";
        out += fmt::format("`{}`", names[i]);
      }
      return out;
    }
  }
}

Error data_error(std::string message) {
  return Error(JsonError::kData, std::move(message));
}

Error invalid_type(Found found, std::string_view expected) {
  return data_error(fmt::format("invalid type: {}, expected {}", found.description, expected));
}

Error invalid_type(const Value& found, std::string_view expected) {
  // Found only views its text. The string from describe() lives until the end of this full
  // expression, long enough for the call to format it.
  return invalid_type(Found{describe(found)}, expected);
}

Error invalid_value(Found found, std::string_view expected) {
  return data_error(fmt::format("invalid value: {}, expected {}", found.description, expected));
}

Error invalid_value(const Value& found, std::string_view expected) {
  return invalid_value(Found{describe(found)}, expected);
}

Error invalid_length(std::size_t length, std::string_view expected) {
  return data_error(fmt::format("invalid length {}, expected {}", length, expected));
}

Error missing_field(std::string_view field) {
  return data_error(fmt::format("missing field `{}`", field));
}

Error duplicate_field(std::string_view field) {
  return data_error(fmt::format("duplicate field `{}`", field));
}

Error unknown_variant(std::string_view found, std::span<const std::string_view> expected) {
  // An empty list has its own wording, because the general form would read "expected there are no
  // variants".
  if (expected.empty()) {
    return data_error(
        fmt::format("unknown variant `{}`, there are no variants", base::input_excerpt(found)));
  }
  return data_error(fmt::format("unknown variant `{}`, expected {}", base::input_excerpt(found),
                                expected_list(expected)));
}

Error unknown_variant(std::string_view found, std::initializer_list<std::string_view> expected) {
  return unknown_variant(found,
                         std::span<const std::string_view>(expected.begin(), expected.size()));
}

bool has_place(const Error& error) {
  return error.payload<Position>() != nullptr;
}

Error at(Error error, Position where) {
  // An error that already has a place passes through unchanged, so the first place given wins and
  // outer readers may call at() again on the same error.
  if (!where.known() || has_place(error)) return error;
  // The error is built anew with its JsonError kind kept; one whose kind belongs to another area
  // becomes kData.
  auto kind = error.kind<JsonError>().value_or(JsonError::kData);
  return Error(kind,
               fmt::format("{} at line {} column {}", error.message(), where.line, where.column),
               where);
}

}  // namespace pelr::json
