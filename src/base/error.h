#pragma once

#include <any>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>

namespace pelr {

// An error as a value. Each area defines an error enum (`enum class StoreErrorKind`)
// whose variants are the failures of its operations; an `Error` carries one such
// variant, the exact message text the user sees, and an optional payload (for
// example a conflict's stream and versions) so callers can branch on the details.
// At the IPC boundary only `message()` crosses.
//
// Thread-compatible value type: copy it freely between threads.
class Error {
 public:
  template <class Kind>
  requires std::is_enum_v<Kind> Error(Kind kind, std::string message)
      : area_(typeid(Kind)), code_(static_cast<long long>(kind)), message_(std::move(message)) {}

  template <class Kind, class Payload>
  requires std::is_enum_v<Kind> Error(Kind kind, std::string message, Payload payload)
      : area_(typeid(Kind)),
        code_(static_cast<long long>(kind)),
        message_(std::move(message)),
        payload_(std::move(payload)) {}

  const std::string& message() const { return message_; }

  // True when this error is the variant `kind` of the area `Kind`.
  template <class Kind>
  requires std::is_enum_v<Kind>
  bool is(Kind kind) const {
    return area_ == typeid(Kind) && code_ == static_cast<long long>(kind);
  }

  // True when this error belongs to the area whose enum is `Kind`.
  template <class Kind>
  requires std::is_enum_v<Kind>
  bool in_area() const { return area_ == typeid(Kind); }

  // The variant, if this error belongs to `Kind`'s area.
  template <class Kind>
  requires std::is_enum_v<Kind> std::optional<Kind> kind()
  const {
    if (area_ != typeid(Kind)) return std::nullopt;
    return static_cast<Kind>(code_);
  }

  // The payload, if one of type `Payload` was attached; null otherwise.
  template <class Payload>
  const Payload* payload() const {
    return std::any_cast<Payload>(&payload_);
  }

  // The same error with its message prefixed, for callers that add context
  // ("while reading x: ...") without losing the variant.
  Error with_prefix(std::string_view prefix) const {
    Error copy = *this;
    copy.message_ = std::string(prefix) + message_;
    return copy;
  }

  // The same error with another text, for callers that must take something
  // out of the message (a secret a server quoted back) without losing the
  // variant.
  Error with_message(std::string message) const {
    Error copy = *this;
    copy.message_ = std::move(message);
    return copy;
  }

 private:
  std::type_index area_;
  long long code_;
  std::string message_;
  std::any payload_;
};

}  // namespace pelr
