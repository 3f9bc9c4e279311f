// Fuzz target for the JSON reader: any input either fails with a placed
// syntax error or parses; a parsed value writes to text that parses back to
// the same value and writes the same text again (compact and pretty alike).
// The same input also goes through the two-phase tagged reader, whose
// successes must round-trip too.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json/json.h"

namespace {

struct Note {
  std::string text;
  std::optional<std::uint32_t> page;
  std::vector<pelr::json::Value> extra;
  friend bool operator==(const Note&, const Note&) = default;
};
struct Gone {
  friend bool operator==(const Gone&, const Gone&) = default;
};
using Event = std::variant<Note, Gone>;

}  // namespace

template <>
struct pelr::json::Codec<Event> {
  static const TaggedEnum<Event>& shape() {
    static const TaggedEnum<Event> e{
        {.name = "Event", .index_tags = true},
        variant<Note>("note", "Note", field("text", &Note::text), field("page", &Note::page),
                      field_or("extra", &Note::extra, std::vector<Value>())),
        variant<Gone>("gone", "Gone")};
    return e;
  }
};

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void round_trip(const pelr::json::Value& v, pelr::json::Style style) {
  std::string text = pelr::json::write(v, style);
  auto again = pelr::json::parse(text);
  check(again.has_value());
  check(*again == v);
  check(pelr::json::write(*again, style) == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  auto v = pelr::json::parse(text);
  if (v) {
    round_trip(*v, pelr::json::Style::kCompact);
    round_trip(*v, pelr::json::Style::kPretty);
  } else {
    check(v.error().is(pelr::json::JsonError::kSyntax));
    check(pelr::json::has_place(v.error()));
  }

  auto event = pelr::json::read_text<Event>(text);
  if (event) {
    std::string written = pelr::json::write(*event);
    auto again = pelr::json::read_text<Event>(written);
    check(again.has_value());
    check(*again == *event);
    check(pelr::json::write(*again) == written);
  } else {
    check(!event.error().message().empty());
  }
  return 0;
}
