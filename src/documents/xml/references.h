#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelr::documents::xml {

// The character a reference stands for, given what stands between '&' and ';':
// "#x" (lower-case x only) and hexadecimal digits, or "#" and decimal digits,
// give that code when it parses as an unsigned 32-bit number and is a Unicode
// scalar value other than 0; "quot", "apos", "amp", "lt" and "gt" give their
// characters. Anything else stands for nothing.
std::optional<char32_t> resolve_reference(std::string_view name);

// The value of the first attribute in `attributes` (a start tag's raw
// attribute text) whose local name is `local`, with its references resolved.
// An attribute whose value is not UTF-8 or holds a reference that stands for
// nothing is passed over and the search goes on.
std::optional<std::string> attribute_value(std::string_view attributes, std::string_view local);

}  // namespace pelr::documents::xml
