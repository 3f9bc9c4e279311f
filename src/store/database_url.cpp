/*
 * Turns a "sqlite:" URL into a file path and a flag for creating the file. parse_sqlite_url
 * removes the scheme, splits at the first question mark, lets read_mode judge the query and
 * percent_decode the path, then refuses paths the store cannot use. The query is judged first, so
 * a URL wrong in both parts reports the parameter.
 */
#include "store/database_url.h"

#include <optional>

#include "store/errors.h"

namespace pelr::store {

namespace {

std::optional<int> hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

Result<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // The bounds are tested before each digit is read, so a "%" or "%4" at the very end is an
    // error, not a read past the text.
    std::optional<int> high = i + 1 < text.size() ? hex_digit(text[i + 1]) : std::nullopt;
    std::optional<int> low = i + 2 < text.size() ? hex_digit(text[i + 2]) : std::nullopt;
    if (!high || !low) {
      return fail(
          database_error("the database URL has a \"%\" that is not followed by two "
                         "hexadecimal digits"));
    }
    // For "%3F" this is 3 * 16 + 15 = 63, the question mark. Output is not decoded again: "%2541"
    // gives "%41".
    out += static_cast<char>(*high * 16 + *low);
    i += 2;
  }
  return out;
}

// The last mode wins, so "mode=rwc&mode=rw" does not create. A trailing "&" is accepted, but an
// empty parameter before another one is refused.
Result<bool> read_mode(std::string_view query) {
  bool create = false;
  while (!query.empty()) {
    std::size_t amp = query.find('&');
    std::string_view parameter = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (parameter == "mode=rwc") {
      create = true;
    } else if (parameter == "mode=rw") {
      create = false;
    } else {
      return fail(database_error("the database URL parameter \"" + std::string(parameter) +
                                 "\" is not supported (only mode=rwc and mode=rw are)"));
    }
  }
  return create;
}

}  // namespace

Result<SqliteLocation> parse_sqlite_url(std::string_view url) {
  constexpr std::string_view kScheme = "sqlite:";
  if (!url.starts_with(kScheme)) {
    return fail(database_error("the database URL must begin with \"sqlite:\""));
  }
  std::string_view rest = url.substr(kScheme.size());
  if (rest.starts_with("//")) rest.remove_prefix(2);
  std::size_t question = rest.find('?');
  Result<bool> create = read_mode(question == std::string_view::npos ? std::string_view()
                                                                     : rest.substr(question + 1));
  if (!create) return fail(create.error());
  // Decoding comes after the split, so an encoded question mark stays in the path. The checks
  // below see the decoded text and therefore also catch "%00".
  Result<std::string> path = percent_decode(rest.substr(0, question));
  if (!path) return fail(path.error());
  if (path->empty()) return fail(database_error("the database URL names no file"));
  // The file is opened by a C string, which would end at the NUL.
  if (path->find('\0') != std::string::npos) {
    return fail(database_error("the database URL's path holds a NUL character"));
  }
  // Every pooled connection would get a database of its own.
  if (*path == ":memory:") {
    return fail(database_error("the event store cannot be kept in an in-memory database"));
  }
  return SqliteLocation{std::move(*path), *create};
}

}  // namespace pelr::store
