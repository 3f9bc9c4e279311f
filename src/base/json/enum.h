#pragma once

// `Enum<E>`: a value enum read from and written as its code text.
//
//   enum class CorpusMode { kPellarionCorpus, kBringYourOwn, kNone };
//
//   const json::Enum<CorpusMode>& json::Codec<CorpusMode>::shape() {
//     static const json::Enum<CorpusMode> e{{"pellarionCorpus", CorpusMode::kPellarionCorpus},
//                                           {"bringYourOwn", CorpusMode::kBringYourOwn},
//                                           {"none", CorpusMode::kNone}};
//     return e;
//   }
//
// An older name that is still read but never written is listed with
// `.written = false`, in the place the error list should show it:
//   {"byok", ModelTier::kDesktopByok, false}, {"desktopByok", ModelTier::kDesktopByok}, ...
//
// Writing: the value's first written name, as a JSON string.
// Reading (`read`):
//   - a string equal byte for byte to a name; any other string fails with
//     "unknown variant `{}`, expected {list of every name, in order}";
//   - an object with exactly one member whose key is a name and whose value is
//     null (Dialect::kStored also takes {}); another member value fails with
//     "invalid type: {found}, expected unit"; zero or several members fail
//     with "invalid value: map, expected map with a single key";
//   - anything else fails with "invalid type: {found}, expected string or map".
// `parse(text)` is the string rule alone, for SQL columns and other plain
// texts.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/codec.h"

namespace pelr::json {

template <class E>
struct EnumName {
  std::string_view text;
  E value;
  bool written = true;
};

namespace detail {
// The shared part of every Enum: finds a name's index or fails.
class NameTable {
 public:
  explicit NameTable(std::vector<std::string> names);
  // The index of `text` among the names, or the "unknown variant" error.
  Result<std::size_t> find(std::string_view text) const;
  // The name index that a value (one-key map or string) selects, per the
  // rules above.
  Result<std::size_t> read(const Value& v, const ReadContext& c) const;

 private:
  std::vector<std::string> names_;
  std::vector<std::string_view> views_;
};
}  // namespace detail

template <class E>
class Enum {
 public:
  Enum(std::initializer_list<EnumName<E>> names) : table_(texts(names)) {
    for (const EnumName<E>& n : names)
      entries_.push_back({std::string(n.text), n.value, n.written});
  }

  Result<E> parse(std::string_view text) const {
    auto i = table_.find(text);
    if (!i) return std::unexpected(std::move(i.error()));
    return entries_[*i].value;
  }

  // The written name of `value` (empty if the enum lists none, a programming
  // error).
  std::string_view name(E value) const {
    for (const Entry& e : entries_) {
      if (e.written && e.value == value) return e.text;
    }
    return {};
  }

  Result<E> read(const Value& v, const ReadContext& c) const {
    auto i = table_.read(v, c);
    if (!i) return std::unexpected(std::move(i.error()));
    return entries_[*i].value;
  }

  void write(Writer& w, E value) const { w.string(name(value)); }

 private:
  struct Entry {
    std::string text;
    E value;
    bool written;
  };
  static std::vector<std::string> texts(std::initializer_list<EnumName<E>> names) {
    std::vector<std::string> out;
    for (const EnumName<E>& n : names) out.emplace_back(n.text);
    return out;
  }

  detail::NameTable table_;
  std::vector<Entry> entries_;
};

}  // namespace pelr::json
